#pragma once
// The meter section beside the graph or the strips. STAND-IN: until the meters' own issue lands it keeps
// the LayoutFlags word the editor writes, builds no meter groups and draws a labelled box; its width is
// the section's own. A null effect (no channels) or editor is fine.
//
// User-interface thread only.
#include <cstdint>

#include "ui/framework/Pages.h"

class Plug;
class VGEditor;

// The meter section's width for a LayoutFlags word and a channel count: 66 per channel meter, then the
// master group (133 large, 66 small), the large group overlapping the channel meters by 3. The editor's
// size and layout rest on it. Pure arithmetic; any thread.
int32_t meterSectionWidth(uint32_t layoutFlags, int32_t channels);

class meterSection : public nPage {
 public:
  // An nPage with the tag kGUIMeterSection, page 0, no background, transparency on.
  meterSection(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, Plug* effect, VGEditor* editor,
               uint32_t layoutFlags);

  void drawBackgroundRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;

  void setLayoutFlags(uint32_t flags) { layoutFlags = flags; }
  uint32_t getLayoutFlags() const { return layoutFlags; }
  // The section's width for its flags and the effect's channel count.
  int32_t getWidth();
  void rebuild();

  // What the stand-in was given.
  Plug* getEffect() const { return effect; }
  VGEditor* getEditor() const { return editor; }
  int32_t rebuildCalls() const { return rebuilds; }

 protected:
  Plug* effect;
  VGEditor* editor;
  uint32_t layoutFlags;
  int32_t rebuilds = 0;
};
