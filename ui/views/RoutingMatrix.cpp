#include "ui/views/RoutingMatrix.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CTextEdit.h"
#include "ui/framework/TextDrawing.h"

using namespace VSTGUI;

namespace {

constexpr int32_t kWhite = 0xFFFFFF;
// Groups are the effect's eight at most, whatever the channel count says.
constexpr int32_t kGroupLimit = 8;

}  // namespace

// Cell arithmetic

MatrixCells matrixCellsOf(int32_t channels, double width, double height) {
  if (channels < 0) channels = 0;
  return {float(width / (channels + 2)), float((height - 1) / (channels + 1))};
}

MatrixCell matrixCellAt(const MatrixCells& cells, double x, double y) {
  if (!(cells.width > 0.0f) || !(cells.height > 0.0f)) return {-2, -2};
  const double column = std::floor(x / cells.width - 1.0), row = std::floor(y / cells.height - 1.0);
  // Far outside the view the cell is simply none of them.
  if (!(std::fabs(column) < 1e6) || !(std::fabs(row) < 1e6)) return {-2, -2};
  return {int32_t(column), int32_t(row)};
}

CRect groupCellRect(const MatrixCells& c, int32_t group, int32_t channel) {
  return CRect(int32_t((group + 1) * c.width) + 2, int32_t((channel + 1) * c.height + 1) + 2,
               int32_t((group + 2) * c.width - 1) - 2, int32_t((channel + 2) * c.height) - 2);
}

CRect pairCellRect(const MatrixCells& c, int32_t pair, double width) {
  const int32_t first = 2 * pair + 1;
  return CRect(width - c.width + 2, int32_t(first * c.height) + 3, width - 3,
               int32_t((first + 2) * c.height) - 2);
}

// The view

RoutingMatrix::RoutingMatrix(const CRect& size, CControlListener* listener, int32_t tag, Plug* effect,
                             const stbtt_fontinfo* font)
    : CControl(size, listener, tag),
      effect(effect),
      font(font),
      channels(effect != nullptr ? effect->getNumChannels() : 0),
      cells(matrixCellsOf(channels, size.width(), size.height())) {
  makeNameEditor();
}

RoutingMatrix::RoutingMatrix(const RoutingMatrix& other)
    : CControl(other),
      CControlListener(other),
      effect(other.effect),
      font(other.font),
      channels(other.channels),
      cells(other.cells) {
  makeNameEditor();
}

RoutingMatrix::~RoutingMatrix() {
  detachNameEditor();
  nameEditor->forget();
}

void RoutingMatrix::makeNameEditor() {
  nameEditor = new CTextEdit(CRect(0, 0, 0, 0), this, 0, nullptr, nullptr, kNoDrawStyle);
  // The open field takes the typing and the clicks; the closed editor stays out of the way.
  nameEditor->setMouseEnabled(false);
}

void RoutingMatrix::detachNameEditor() {
  if (nameEditor == nullptr || !nameEditor->isAttached()) return;
  if (auto* parent = dynamic_cast<CViewContainer*>(nameEditor->getParentView()))
    parent->removeView(nameEditor);
}

bool RoutingMatrix::removed(CView* parent) {
  detachNameEditor();
  return CControl::removed(parent);
}

bool RoutingMatrix::isTypeOf(const char* type) const {
  return std::strcmp(type, "RoutingMatrix") == 0 || CControl::isTypeOf(type);
}

void RoutingMatrix::draw(CDrawContext* context) {
  setDirty(false);
  if (channels < 3 || effect == nullptr) return;
  const int32_t n = channels;
  const CCoord left = size.left, top = size.top, right = size.right, bottom = size.bottom;
  const float cw = cells.width, ch = cells.height;

  context->setFrameColor(CColor(255, 255, 255, 255));
  for (int32_t i = 1; i <= n + 2; ++i) {
    const CCoord x = left + i * cw - 1;
    context->drawLine(CPoint(x, top + 1), CPoint(x, bottom - 2));
  }
  for (int32_t i = 1; i <= n + 1; ++i) {
    const CCoord y = top + int32_t(i * ch);
    // Even lines stop short of the M/S column, so each pair's cell spans its two rows.
    context->drawLine(CPoint(left, y), CPoint((i % 2) != 0 ? right : right - (cw + 1), y));
  }
  context->drawLine(CPoint(left + cw, top + 1), CPoint(right, top + 1));
  context->drawLine(CPoint(left, top + ch), CPoint(left, bottom - 2));

  // Texts, each kept to its cell.
  const auto cellText = [&](int32_t column, int32_t row, const char* text) {
    const CRect cell(left + column * cw, top + row * ch, left + (column + 1) * cw, top + (row + 1) * ch);
    context->pushClipRect(cell);
    drawText(context, cell, font, text, kTextSize, true, true, kWhite);
    context->popClipRect();
  };
  for (int32_t c = 0; c < n; ++c)
    if (const char* name = effect->getChannelName(c)) cellText(0, c + 1, name);
  for (int32_t g = 0; g < n && g < kGroupLimit; ++g) {
    const std::string name = effect->getGroupName(g);
    if (name.empty()) break;
    cellText(g + 1, 0, name.c_str());
  }
  cellText(n + 1, 0, "M/S");

  const int32_t pairs = effect->syncMidSidePairs();
  context->setFillColor(CColor(255, 0, 0, 128));
  for (int32_t g = 0; g < n && g < kGroupLimit; ++g) {
    const int32_t mask = effect->getGroupMask(g);
    for (int32_t c = 0; c < n; ++c)
      if ((mask >> c) & 1) {
        CRect r = groupCellRect(cells, g, c);
        r.offset(left, top);
        context->fillRect(r);
      }
  }
  context->setFillColor(CColor(0, 255, 0, 128));
  for (int32_t p = 0; p < n / 2; ++p)
    if ((pairs >> p) & 1) {
      CRect r = pairCellRect(cells, p, size.width());
      r.offset(left, top);
      context->fillRect(r);
    }
}

void RoutingMatrix::openNameEditor(int32_t group) {
  CFrame* frame = getFrame();
  if (frame == nullptr) return;
  if (nameEditor->getParentView() != frame) {
    detachNameEditor();
    // The frame takes a reference of its own.
    nameEditor->remember();
    if (!frame->addView(nameEditor)) {
      nameEditor->forget();
      return;
    }
    nameEditor->setMouseEnabled(false);
  }
  const CRect whole = getFrameRect();
  const CRect header(whole.left + (group + 1) * cells.width, whole.top,
                     whole.left + (group + 2) * cells.width, whole.top + cells.height);
  nameEditor->setTag(group);
  nameEditor->setViewSize(header);
  nameEditor->setMouseableArea(header);
  nameEditor->setText(effect->getGroupName(group).c_str());
  nameEditor->takeFocus();
}

CMouseEventResult RoutingMatrix::onMouseDown(CPoint& where, const CButtonState&) {
  if (channels <= 2 || effect == nullptr) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  // An open name edit is committed (or dropped) as the kit closes it, before anything else.
  if (nameEditor->isEditing()) nameEditor->looseFocus();
  const int32_t n = channels;
  const MatrixCell cell = matrixCellAt(cells, where.h - size.left, where.v - size.top);
  const bool groupColumn = cell.column >= 0 && cell.column < n && cell.column < kGroupLimit;
  const bool channelRow = cell.row >= 0 && cell.row < n;
  bool toggled = false;
  if (cell.row == -1 && groupColumn) {
    openNameEditor(cell.column);
  } else if (groupColumn && channelRow) {
    effect->setGroupMask(cell.column, effect->getGroupMask(cell.column) ^ (1 << cell.row));
    // The mask reaches the bank with the next update, as after any parameter write: make that now.
    effect->updateDsp(false);
    toggled = true;
  } else if (cell.column == n && channelRow) {
    const int32_t pair = cell.row / 2;
    // With an odd channel count the last channel has no partner: its cell is never drawn and does nothing.
    if (2 * pair + 1 < n) {
      effect->setMidSidePairs(effect->syncMidSidePairs() ^ (1 << pair));
      toggled = true;
    }
  }
  if (toggled) {
    if (listener != nullptr) listener->valueChanged(this);
    setDirty(true);
  }
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void RoutingMatrix::valueChanged(CControl* control) {
  if (control != nameEditor || effect == nullptr) return;
  const int32_t index = control->getTag();
  if (index < 0 || index >= effect->getNumChannels()) return;
  effect->setGroupName(index, nameEditor->getText());
  effect->setParameter(kGUIGroupNamesChanged, 1.0f);
  setDirty(true);
}
