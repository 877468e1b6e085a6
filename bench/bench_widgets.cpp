// Redrawing a band strip's worth of value widgets: 32 knobs from the knob strip and 96 value fields (two
// number-and-unit rows and one boxed row per band) into a frame-sized surface, as the editor's idle does
// when every band changes at once. Read the figures as ratios between builds.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CViewContainer.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQKnob.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/Menus.h"
#include "ui/framework/TypeButton.h"

namespace {

using namespace VSTGUI;

struct BandStrips {
  BandStrips() : parent(new CViewContainer(CRect(0, 0, 760, 472), nullptr, backdrop)) {
    for (int32_t band = 0; band < 32; ++band) {
      const CCoord x = 5 + band * 23;
      auto* knob = new CEQKnob(CRect(x, 10, x + 30, 40), nullptr, band, kBandHoverBase, band, knobs);
      knob->setValue(float(band) / 31.f);
      parent->addView(knob);
      views.push_back(knob);
      for (int32_t row = 0; row < 3; ++row) {
        auto* field =
            new CEQText(CRect(x, 50 + 14 * row, x + 22, 61 + 14 * row), nullptr, 100 + band, font, nullptr,
                        kBandHoverBase, band, row == 2 ? kDisplayBoxed : kDisplayNumberUnit);
        field->setText(row == 0 ? "12.5 kHz" : row == 1 ? "-3.50 dB" : "0.71");
        parent->addView(field);
        views.push_back(field);
      }
    }
  }
  ~BandStrips() {
    parent->forget();
    knobs->forget();
    font->forget();
    backdrop->forget();
  }

  CDIB* knobs = new CDIB(kKnobStripResource);
  CDIB* font = new CDIB(101);
  CDIB* backdrop = new CDIB(760, 472, 0);
  CViewContainer* parent;
  std::vector<CView*> views;
};

void BM_RedrawBandStripWidgets(benchmark::State& state) {
  BandStrips strips;
  CBitmap surface(760, 472);
  CDrawContext context(&surface);
  for (auto _ : state) {
    for (CView* v : strips.views) v->draw(&context);
    benchmark::DoNotOptimize(surface.getBits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(strips.views.size()));
}
BENCHMARK(BM_RedrawBandStripWidgets)->Unit(benchmark::kMicrosecond);

// The strips' type buttons (tinted key and icon, with their bypass buttons) and their subtype menus (the
// title cut to fit with the strip font over the strip background), 32 of each.
struct TypeRow {
  TypeRow() : parent(new CViewContainer(CRect(0, 0, 760, 472), nullptr, backdrop)) {
    for (int32_t band = 0; band < 32; ++band) {
      const CCoord x = 5 + band * 23;
      auto* button = new CTypeButton(CRect(x, 100, x + 31, 132), nullptr, band, 32 + band, 64 + band, icons,
                                     shape, nullptr, true, 700 + band);
      parent->addView(button);
      button->setColour(0x3050C0 + band * 0x040201);
      button->setValue(float(band % 6) / 6.f);
      // The container is not in a frame, so its children are not attached: no bypass buttons here.
      if (CBypassButton* bypass = button->getBypassButton()) bypass->setValue(band % 4 == 0 ? 0.5f : 1.f);
      views.push_back(button);
      auto* menu = new nPFMenu(CRect(x, 140, x + 22, 151), nullptr, 32 + band, font, menuBack, 700 + band);
      for (const char* t : {"Butterworth", "Bessel", "Linkwitz-Riley"}) menu->addEntry(t);
      menu->setCurrent(band % 3);
      menu->setTintEnabled(true);
      menu->setActive(band % 2 == 0);
      parent->addView(menu);
      views.push_back(menu);
    }
  }
  ~TypeRow() {
    parent->forget();
    icons->forget();
    shape->forget();
    font->forget();
    menuBack->forget();
    backdrop->forget();
  }

  CDIB* icons = new CDIB(402);
  CDIB* shape = new CDIB(401);
  CDIB* font = new CDIB(102);
  CDIB* menuBack = new CDIB(22, 11, 1);
  CDIB* backdrop = new CDIB(760, 472, 0);
  CViewContainer* parent;
  std::vector<CView*> views;
};

void BM_RedrawTypeButtonsAndStripMenus(benchmark::State& state) {
  TypeRow row;
  CBitmap surface(760, 472);
  CDrawContext context(&surface);
  for (auto _ : state) {
    for (CView* v : row.views) v->draw(&context);
    benchmark::DoNotOptimize(surface.getBits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(row.views.size()));
}
BENCHMARK(BM_RedrawTypeButtonsAndStripMenus)->Unit(benchmark::kMicrosecond);

}  // namespace
