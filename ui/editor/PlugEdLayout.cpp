// The layout engine: the editor's size, the sections placed for the UI size and the LayoutFlags word,
// the views the editor keeps, the value cache filled; the band colours and the stereo menu.
#include "ui/editor/PlugEdLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CTextEdit.h"
#include "ui/editor/PlugEd.h"
#include "ui/framework/BandColour.h"
#include "ui/framework/Buttons.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/Containers.h"
#include "ui/framework/LayoutFlags.h"
#include "ui/framework/Menus.h"
#include "ui/views/AnalyserButton.h"
#include "ui/views/BandStrips.h"
#include "ui/views/EQGraph.h"
#include "ui/views/IRGraph.h"
#include "ui/views/Keyboard.h"
#include "ui/views/MeterSection.h"
#include "ui/views/Meters.h"
#include "ui/views/PhaseGraph.h"

using namespace VSTGUI;

namespace {

constexpr int32_t kBaseWidths[5] = {555, 650, 750, 1100, 1300};
// The wizard's fixed size, and the least size of an editor with the setup window open.
constexpr int32_t kWizardWidth = 632;
constexpr int32_t kWizardHeight = 428;
constexpr int32_t kTopBar = 25;
constexpr int32_t kKeyboardHeight = 40;
constexpr int32_t kStripArea = 280;
// "Band Colours" By Number in the graph's edit word.
constexpr uint32_t kEditBandColoursByNumber = 1u << 4;
// The graph's scroll bar in its display word.
constexpr uint32_t kDisplayScrollBar = 1u << 20;

// Never a negative width or height: at the smallest sizes some edges computed from the width cross.
CRect ordered(CRect r) {
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// The view a registered control stands for: the page behind a page's wrapper, else the control.
CView* viewOf(CControl* control) {
  if (auto* wrapper = dynamic_cast<iControlWrapper*>(control))
    return dynamic_cast<CView*>(wrapper->getWrapped());
  return control;
}

void place(CView* view, const CRect& rect, bool mouseArea = true) {
  view->setViewSize(ordered(rect), true);
  if (mouseArea) view->setMouseableArea(ordered(rect));
}

}  // namespace

int32_t baseEditorWidth(int32_t uiSize) { return kBaseWidths[std::clamp(uiSize, 0, 4)]; }

EditorLayoutMetrics editorLayoutMetrics(const EditorLayoutInput& in) {
  using namespace LayoutFlags;
  const uint32_t f = in.layoutFlags;
  const bool graph = f & kGraph;
  const bool strips = f & kStrips;
  const bool meters = f & kAnyMeters;
  const bool keyboard = f & kKeyboard;
  const bool byGraph = f & kMetersByGraph;
  // Meters meant for the graph go beside the strips when there is no graph to stand by.
  const bool byShownGraph = byGraph && graph;

  EditorLayoutMetrics m;
  m.meterWidth = in.meterWidth;
  m.stripsHeight = bandStripsHeight(f);
  const int32_t S = m.stripsHeight;
  const int32_t M = m.meterWidth;
  m.stripArea = S > kStripArea - 1 || !meters || byShownGraph ? S : kStripArea;
  const int32_t A = m.stripArea;
  m.metersByGraph = graph && (!strips || byGraph);

  const int32_t base = baseEditorWidth(in.uiSize);
  if (in.wizardOpen) {
    m.width = kWizardWidth;
    m.height = kWizardHeight;
  } else {
    m.width = base + (meters && m.metersByGraph ? M : 0);
    // The graph is 9/16 of the base width; the strips take their area below it (or below the top bar).
    m.height = static_cast<int32_t>(std::trunc(base * 9 * 0.0625));
    if (strips) m.height = (graph ? m.height : kTopBar) + A;
    if (keyboard) m.height += kKeyboardHeight;
    if (in.setupOpen) {
      m.width = std::max(m.width, kWizardWidth);
      m.height = std::max(m.height, kWizardHeight);
    }
  }

  const int32_t W = m.width;
  int32_t K = keyboard ? kKeyboardHeight : 0;
  if (graph) {
    m.graphHeight = m.height - kTopBar;
    m.graphWidth = W - (meters && m.metersByGraph ? M : 0);
    if (keyboard) {
      m.graphHeight -= K;
      m.keyboardWidth = m.graphWidth;
    }
  }
  if (strips) {
    if (graph) m.graphHeight -= A;
    m.stripsWidth = W - (M > 0 && !byShownGraph ? M + 1 : 0);
    if (keyboard && !graph) m.keyboardWidth = m.stripsWidth;
  }
  // The wizard's fixed size can be smaller than the sections.
  m.graphHeight = std::max(m.graphHeight, 0);
  m.graphWidth = std::max(m.graphWidth, 0);
  m.stripsWidth = std::max(m.stripsWidth, 0);
  m.keyboardWidth = std::max(m.keyboardWidth, 0);
  if (m.keyboardWidth == 0) K = 0;
  m.keyboard = K;
  return m;
}

int32_t scaleTrayTopFor(const EditorLayoutMetrics& m, bool graphShown, bool graphScrollBar,
                        int32_t trayHeight) {
  const int32_t room = graphShown ? m.graphHeight - (graphScrollBar ? 35 : 16) : m.stripArea;
  return (room - trayHeight) / 2 + kTopBar;
}

double bandHue(int32_t band, bool byNumber, double frequency, double sampleRate) {
  const double hue =
      byNumber ? 45.0 * band : 360.0 * std::log(frequency / 10.0) / std::log(sampleRate * 0.5 / 10.0);
  return std::fmod(hue + 270.0, 360.0);
}

// ---- PlugEd -----------------------------------------------------------------------------------------

int32_t PlugEd::bandColour(int32_t band) {
  const bool byNumber = graphEditFlags & kEditBandColoursByNumber;
  const double frequency = plug_.getParameterValue(bandParam(band, kBandFrequency));
  return hsvToRgb(bandHue(band, byNumber, frequency, plug_.getSampleRate()), 1.0, 1.0);
}

namespace {

// The layout's sizes for the editor's preferences and state as they stand.
EditorLayoutMetrics metricsOf(PlugEd& ed) {
  EditorLayoutInput input;
  input.layoutFlags = ed.layoutFlags;
  input.uiSize = ed.requestedUISize;
  input.meterWidth = ed.meterSectionView != nullptr ? ed.meterSectionView->getWidth() : 0;
  input.wizardOpen = ed.wizardOpen;
  input.setupOpen = ed.setupOpen;
  return editorLayoutMetrics(input);
}

}  // namespace

void PlugEd::computeEditorSize() {
  if (meterSectionView != nullptr) meterSectionView->setLayoutFlags(layoutFlags);
  const EditorLayoutMetrics m = metricsOf(*this);
  rect.left = 0;
  rect.top = 0;
  rect.right = static_cast<int16_t>(m.width);
  rect.bottom = static_cast<int16_t>(m.height);
}

void PlugEd::layoutEditor() {
  using namespace LayoutFlags;
  CFrame* frame = getFrame();
  if (frame == nullptr) return;
  const uint32_t f = layoutFlags;
  const bool graphShown = f & kGraph;
  const bool stripsShown = f & kStrips;
  const bool metersShown = f & kAnyMeters;
  const bool oneInput = plug_.getNumInputs() == 1;
  const int32_t outputs = plug_.getNumOutputs();

  // Each registered control with the tag, as the view it stands for.
  auto forEachView = [this](int32_t tag, auto&& apply) {
    for (int32_t i = findControl(tag, -1); i >= 0; i = findControl(tag, i))
      if (CControl* control = getControl(i))
        if (CView* view = viewOf(control)) apply(control, view, view->getViewSize());
  };

  // 1
  CControl* root = getControl(0);
  if (root != nullptr && viewOf(root) != nullptr) {
    // 2
    computeEditorSize();
    const EditorLayoutMetrics m = metricsOf(*this);
    const int32_t W = m.width;
    const int32_t H = m.height;
    const int32_t A = m.stripArea;
    const int32_t K = m.keyboard;
    const int32_t gh = m.graphHeight;

    // 3
    frame->setSize(W, H);
    frameCallback(kFrameEventSizeChanged, 0);
    editorWidth = W;
    for (CView* view : {static_cast<CView*>(frame), viewOf(root)}) {
      const CRect r = view->getViewSize();
      place(view, CRect(r.left, r.top, r.left + W, r.top + H));
    }

    // 4
    forEachView(kGUIBox1, [&](CControl*, CView* view, CRect r) {
      r.right = r.left + W - (oneInput ? 525 : 560);
      place(view, r);
    });
    // The one-channel offsets are taken from the built rectangles: a relayout must not add them again.
    auto built = [this](CView* view, const CRect& current) {
      for (const auto& [key, r] : builtRects_)
        if (key == view) return r;
      builtRects_.emplace_back(view, current);
      return current;
    };
    forEachView(kGUIBox2, [&](CControl*, CView* view, CRect current) {
      CRect r = built(view, current);
      r.offset(W - r.right, 0);
      if (oneInput) r.left += 35;
      place(view, r);
    });
    forEachView(kGUIBox5, [&](CControl*, CView* view, CRect current) {
      CRect r = built(view, current);
      place(view, oneInput ? r.offset(-35, 0) : r);
    });
    forEachView(kGUIEQGraph, [&](CControl*, CView* view, CRect) {
      place(view, CRect(0, kTopBar, m.graphWidth, kTopBar + gh));
    });
    forEachView(kGUIKeyboard, [&](CControl*, CView* view, CRect) {
      place(view, CRect(0, kTopBar + gh, m.keyboardWidth, kTopBar + gh + K));
    });
    forEachView(kGUIBox3, [&](CControl*, CView* view, CRect r) {
      r.right = r.left + W;
      place(view, r, false);
    });
    forEachView(kGUIPresetBox, [&](CControl*, CView* view, CRect r) {
      const CCoord width = r.getWidth();
      const CCoord left = static_cast<CCoord>(static_cast<int32_t>(W - width) / 2);
      place(view, CRect(left, presetBoxY, left + width, presetBoxY + r.getHeight()));
    });
    forEachView(kGUIScaleTray, [&](CControl*, CView* view, CRect r) {
      const int32_t height = static_cast<int32_t>(r.getHeight());
      scaleTrayTop = scaleTrayTopFor(m, graphShown, graphDisplayFlags & kDisplayScrollBar, height);
      place(view, CRect(scaleTrayX, scaleTrayTop, scaleTrayX + r.getWidth(), scaleTrayTop + height));
    });
    if (meterSectionView != nullptr) {
      CRect r = meterSectionView->getViewSize();
      r.offset(W - r.right, 0);
      const bool besideStrips = graphShown && stripsShown && !m.metersByGraph;
      const int32_t height = m.metersByGraph ? K + 3 + gh : (stripsShown && !graphShown ? K + A : A);
      r.top = besideStrips ? H - A : kTopBar;
      r.bottom = r.top + height;
      place(meterSectionView, r);
      // Looked up here too: on the first layout of an opening the graph is not known yet.
      if (auto* graph = dynamic_cast<EQGraph*>(getControl(findControl(kGUIEQGraph, -1))))
        graph->setZoomBarMargin(metersShown && m.metersByGraph);
      metersDirty = true;
    }
    if (bandStripsView != nullptr) {
      CRect r = bandStripsView->getViewSize();
      r.top = H - A;
      r.right = r.left + m.stripsWidth;
      r.bottom = r.top + m.stripsHeight;
      place(bandStripsView, r);
    }
    forEachView(kGUISetup, [&](CControl* control, CView* view, CRect r) {
      if (dynamic_cast<iControlWrapper*>(control) != nullptr) {
        const CCoord width = r.getWidth();
        const CCoord left = static_cast<CCoord>(static_cast<int32_t>(W - width) / 2);
        place(view, CRect(left, kTopBar, left + width, H));
      } else if (dynamic_cast<nDarken*>(control) != nullptr) {
        r.right = W;
        r.bottom = H;
        place(view, r, false);
      }
    });
    forEachView(kGUISetupPage, [&](CControl*, CView* view, CRect r) {
      r.bottom = r.top - 82 + H;
      place(view, r);
    });

    // 5
    if (auto* text = dynamic_cast<nTextDisplay*>(getControl(findControl(kGUIChannelCount, -1)))) {
      char line[64];
      std::snprintf(line, sizeof line, "This instance has %d channel%s.", outputs, outputs > 1 ? "s" : "");
      text->setText(line);
      text->setDirty(true);
    }

    // 6
    bool analyser = false;
    int32_t type = 0;
    int32_t primary = 0;
    int32_t secondary = 0;
    {
      std::lock_guard<std::mutex> guard(stateMutex_);
      analyser = analyserState;
      type = analyserType;
      primary = analyserSourceChn1;
      secondary = analyserSourceChn2;
    }
    eqGraph = dynamic_cast<EQGraph*>(getControl(findControl(kGUIEQGraph, -1)));
    if (eqGraph != nullptr) {
      eqGraph->setAnalyserOn(analyser);
      eqGraph->setAnalyserDecay(analyserDecay);
      eqGraph->setDisplayFlags(graphDisplayFlags);
      eqGraph->setEditFlags(graphEditFlags);
      eqGraph->setRangeIndex(graphRange);
      eqGraph->setAnalyserType(type);
      eqGraph->setPrimarySource(primary);
      eqGraph->setSecondarySource(secondary);
      eqGraph->setGroupA(0);
      if (!oneInput) eqGraph->setGroupB(1);
    }
    setParameter(kGUIScaleTray, (f & kScaleTray) ? 0.0f : 1.0f);
    if (bandStripsView != nullptr) bandStripsView->setBandOrder(bandOrder.data(), bandOrderCount);
    keyboard = dynamic_cast<nKeyboard*>(getControl(findControl(kGUIKeyboard, -1)));
    if (eqGraph != nullptr) eqGraph->setKeyboard(keyboard);
    phaseGraph = dynamic_cast<PhaseGraph*>(getControl(findControl(kGUIPhaseGraph, -1)));
    irGraph = dynamic_cast<IRGraph*>(getControl(findControl(kGUIIRGraph, -1)));
    if (auto* name = dynamic_cast<CEQText*>(getControl(findControl(kGUIInstanceName, -1))))
      name->setText(plug_.getInstanceName().c_str());
    vuMeter = dynamic_cast<nVU*>(getControl(findControl(kGUIVU, -1)));
    if (vuMeter != nullptr) vuMeter->setMeterMode(meterMode);
    if (auto* button = dynamic_cast<nAnalyserButton*>(getControl(findControl(kGUIAnalyser, -1))))
      button->setGraph(eqGraph);
    meterReadout = dynamic_cast<CTextEdit*>(getControl(findControl(kGUIMeterReadout, -1)));
    presetMenu = dynamic_cast<CPresetMenu*>(getControl(findControl(kGUIPresetMenu, -1)));
    if (presetMenu != nullptr) {
      presetMenu->setTransparency(true);
      refreshProgramNames(presetMenu);
    }
    const int32_t loadMask = plug_.getPresetLoadMask();
    setParameter(kGUIPresetEQ, (loadMask & 1) ? 1.0f : 0.0f);
    setParameter(kGUIPresetDSP, (loadMask & 2) ? 1.0f : 0.0f);
    setParameter(kGUIPresetUI, (loadMask & 4) ? 1.0f : 0.0f);
    stereoMenu = dynamic_cast<SGroupMenu*>(getControl(findControl(kGUIStereoMode, -1)));
    updateStereoMenu();
  }

  // 7
  for (int32_t i = 0; i < getControlCount(); ++i)
    if (CControl* control = getControl(i)) {
      const int32_t tag = control->getTag();
      control->setDefaultValue(tag >= 0 && tag < kNumParams ? plug_.getParameterDefault(tag) : 0.0f);
    }

  // 8
  for (int32_t p = 0; p < kNumParams; ++p) setParameter(p, plug_.getParameter(p));
  setParameter(kGUIProcessMode, plug_.getParameterValue(kMode));
  bool meterPrePost = false;
  bool analyserOn = false;
  {
    std::lock_guard<std::mutex> guard(stateMutex_);
    meterPrePost = prePost;
    analyserOn = analyserState;
  }
  setParameter(kGUIMeterPrePost, meterPrePost ? 1.0f : 0.0f);
  setParameter(kGUIUseMS1, static_cast<float>(1 - (plug_.syncMidSidePairs() & 1)));
  setParameter(kGUIAnalyser, analyserOn ? 1.0f : 0.0f);
  setParameter(kGUIPresetMenu, static_cast<float>(plug_.getProgram()));
  setParameter(kGUIWizardOpen, wizardOpen ? 1.0f : 0.0f);
  setParameter(kGUIABMenu, static_cast<float>(plug_.getCurrentABSlot()));
  for (int32_t b = 0; b < kMaxBands; ++b) setParameter(kGUISelectedBand + b, 0.0f);
  setParameter(kGUISurround, outputs == 1 ? 0.0f : outputs == 2 ? 2.0f : 1.0f);

  // 9
  updateUndoButtons();
  frame->invalid();
  plug_.applyGlobalSettings();
  appliedLayoutFlags = layoutFlags;
}

void PlugEd::updateStereoMenu() {
  if (stereoMenu == nullptr) return;
  if (plug_.getNumOutputs() == 2) {
    stereoMenu->setAlternateState(plug_.syncMidSidePairs() & 1);
    stereoMenu->setDirty(true);
  }
  std::vector<std::string> names;
  for (int32_t g = 0; g < plug_.getGroupNameCount(); ++g) names.push_back(plug_.getGroupName(g));
  stereoMenu->setItems(names);
}
