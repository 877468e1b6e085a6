#pragma once
// The grid of channels against routing groups on the setup window's surround page: one row per channel,
// one column per group and a last column for the mid/side state of channel pairs (each pair's cell spans
// its two rows). A click toggles a cell; a click on a group's header opens a text field for its name. It
// shows and does nothing for fewer than three channels.
//
// Unlike the other views it draws straight into the kit's drawing context. The group masks, pair mask and
// group names are the effect's; the matrix reads them at each draw and writes them through the effect.
//
// User-interface thread only. The effect hands the masks to the audio thread itself.
#include <cstdint>

#include "platform/gui/CControl.h"

namespace VSTGUI {
class CTextEdit;
}
class Plug;
struct stbtt_fontinfo;

// The cells of an n-channel matrix on a view `width` x `height`: n + 2 columns (names, groups 1..n,
// "M/S") and n + 1 rows (headers, channels).
struct MatrixCells {
  float width = 0.0f;
  float height = 0.0f;
};
MatrixCells matrixCellsOf(int32_t channels, double width, double height);
// The cell under a point relative to the view's top-left corner: column -1 and row -1 are the name
// column and the header row, 0.. the groups (column n the M/S column) and the channels.
struct MatrixCell {
  int32_t column;
  int32_t row;
};
MatrixCell matrixCellAt(const MatrixCells& cells, double x, double y);
// The filled rectangle of a group cell and of a pair's mid/side cell, relative to the view's top-left
// corner of a view `width` wide.
VSTGUI::CRect groupCellRect(const MatrixCells& cells, int32_t group, int32_t channel);
VSTGUI::CRect pairCellRect(const MatrixCells& cells, int32_t pair, double width);

class RoutingMatrix : public VSTGUI::CControl, public VSTGUI::CControlListener {
 public:
  static constexpr float kTextSize = 15.0f;

  RoutingMatrix(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, Plug* effect,
                const stbtt_fontinfo* font);
  // Same effect, font, channel count and cells; a name editor of its own.
  RoutingMatrix(const RoutingMatrix& other);
  ~RoutingMatrix() override;

  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  // The name editor leaves the frame with the matrix.
  bool removed(VSTGUI::CView* parent) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new RoutingMatrix(*this); }
  // The name editor's entry: stores the group name and announces it.
  void valueChanged(VSTGUI::CControl* control) override;

  Plug* getEffect() const { return effect; }
  const stbtt_fontinfo* getFont() const { return font; }
  int32_t getChannelCount() const { return channels; }
  MatrixCells getCells() const { return cells; }
  VSTGUI::CTextEdit* getNameEditor() const { return nameEditor; }

 protected:
  void makeNameEditor();
  void detachNameEditor();
  void openNameEditor(int32_t group);

  // One reference of the matrix's own; the frame holds another while the editor sits in it.
  VSTGUI::CTextEdit* nameEditor = nullptr;
  Plug* effect;
  const stbtt_fontinfo* font;  // the font cache's
  int32_t channels;
  MatrixCells cells;
};
