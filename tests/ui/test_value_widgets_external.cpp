// The value widgets against outside references: knob frames against ImageMagick's crop of the skin's knob
// strip, and redrawing a band strip's worth of widgets without a single allocation.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "support/KitHarness.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQKnob.h"
#include "ui/framework/CEQText.h"

// ---- Allocation watch: every allocation of this program is counted while the widgets draw. ------------
// The replacements pair malloc with free themselves; the compiler cannot see that through operator new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Switched on only around the draws being measured, so what the test framework and the set-up
// allocate stays out of the count.
bool gCounting = false;
int gAllocations = 0;

// Takes its memory straight from the C heap, so it cannot re-enter the operators below. Failure
// comes back as null: the throwing forms turn that into bad_alloc, the nothrow forms hand it on.
void* countedAllocation(std::size_t size, std::size_t alignment = 0) {
  if (gCounting) ++gAllocations;
  // malloc(0) may return null, which the throwing forms would take for a failure.
  if (size == 0) size = 1;
  // aligned_alloc wants a size that is a multiple of the alignment: 40 bytes at alignment 32
  // become (40 + 31) / 32 * 32 = 64. The default alignment of 0 takes the malloc branch.
  return alignment > alignof(std::max_align_t)
             ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
             : std::malloc(size);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = countedAllocation(size)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, so an array is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
void* operator new(std::size_t size, std::align_val_t a) {
  if (void* p = countedAllocation(size, static_cast<std::size_t>(a))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) { return operator new(size, a); }
// free takes blocks from malloc and aligned_alloc alike, and null, so no delete form needs to know
// how its block was made.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

using namespace VSTGUI;
using testsupport::KitHarness;

namespace {

// Runs a command line; answers its exit status and what it wrote (both streams).
int run(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  // The output is read to its end first; closing earlier could kill a command that is still
  // writing. A command ended by a signal answers -1.
  const int status = pclose(pipe);
  if (output != nullptr) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(KnobFrames, MatchImageMagicksCropOfTheStrip) {
  if (run("command -v compare && command -v convert") != 0)
    GTEST_SKIP() << "ImageMagick's convert and compare are not installed";
  CDIB strip(kKnobStripResource);
  // 360 frames of 30 rows each, so frame n starts at row 30 * n; the crop below relies on this.
  ASSERT_EQ(strip.height(), 30 * 360);
  // The strip as the kit decoded it (premultiplied), written opaque: exactly what it shows over black.
  const std::filesystem::path folder = testsupport::testTmpDir() / "knob-frames";
  std::filesystem::create_directories(folder);
  const std::filesystem::path stripPng = folder / "strip-700.png";
  ASSERT_TRUE(writePng(stripPng.c_str(), strip.getBits(), strip.width(), strip.height(), strip.getStride()));
  struct Case {
    float value;
    int32_t frame;
  };
  // The frames fit 225 + 270 * value, rounded and wrapped at 360: 0.25 gives 292.5, so 293; 0.5
  // gives 360, so 0; 1 gives 495, so 135. 1.5 shows the same frame as 1.
  const Case cases[] = {{0.f, 225}, {0.25f, 293}, {0.5f, 0}, {1.f, 135}, {1.5f, 135}};
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value));
    KitHarness kit(30, 30);
    auto* knob = kit.add(new CEQKnob(CRect(0, 0, 30, 30), &kit.listener(), 1, kBandHoverBase, 0, &strip));
    knob->setValue(c.value);
    knob->setDirty(true);
    kit.pump();
    // The value is part of the name because 1 and 1.5 share frame 135.
    const std::string stem =
        "knob-frames/value-" + std::to_string(c.frame) + "-" + std::to_string(int(c.value * 100));
    const std::filesystem::path drawn = kit.writePng(stem + ".png");
    ASSERT_FALSE(drawn.empty());
    const std::filesystem::path expected = folder / ("frame-" + std::to_string(c.frame) + ".png");
    std::string out;
    // Frame 293 is cut at row 8790. +repage drops the offset that the crop would otherwise keep,
    // and PNG24 writes no alpha.
    const std::string crop = "convert " + stripPng.string() + " -crop 30x30+0+" +
                             std::to_string(c.frame * 30) +
                             " +repage -depth 8 -type TrueColor PNG24:" + expected.string();
    ASSERT_EQ(run(crop, &out), 0) << crop << "\n" << out;
    // compare prints its metric on stderr, which run() folds into the output, and exits with 1
    // when the images differ; null: discards the difference image.
    ASSERT_EQ(run("compare -metric AE " + drawn.string() + " " + expected.string() + " null:", &out), 0)
        << out;
    EXPECT_EQ(out, "0");
  }
}

TEST(BandStripRedraw, ThirtyTwoKnobsAndNinetySixFieldsAllocateNothing) {
  KitHarness kit(760, 472);
  CDIB* knobs = new CDIB(kKnobStripResource);
  CDIB* font = new CDIB(101);
  std::vector<CView*> views;
  for (int32_t band = 0; band < 32; ++band) {
    // Knobs are 30 wide at a step of 23, so neighbours overlap; the last one ends at 748, inside
    // the 760 of the frame.
    const CCoord x = 5 + band * 23;
    views.push_back(
        kit.add(new CEQKnob(CRect(x, 10, x + 30, 40), &kit.listener(), band, kBandHoverBase, band, knobs)));
    for (int32_t row = 0; row < 3; ++row) {
      auto* field = kit.add(new CEQText(CRect(x, 50 + 14 * row, x + 22, 61 + 14 * row), &kit.listener(),
                                        100 + band, font, nullptr, kBandHoverBase, band,
                                        row == 2 ? kDisplayBoxed : kDisplayNumberUnit));
      field->setText(row == 0 ? "12.5 kHz" : row == 1 ? "-3.50 dB" : "0.71");
      views.push_back(field);
    }
  }
  kit.pump();  // the first picture fills the backgrounds
  CBitmap surface(760, 472);
  CDrawContext context(&surface);
  // An uncounted pass on this same context, so that one-time set-up is over before counting
  // starts.
  for (CView* v : views) v->draw(&context);
  gCounting = true;
  ::operator delete(::operator new(8));  // the watch itself sees allocations (a call is never elided)
  gCounting = false;
  // Without this, a zero below could merely mean that the replaced operators were not in use.
  ASSERT_EQ(gAllocations, 1);
  gAllocations = 0;
  gCounting = true;
  for (int pass = 0; pass < 3; ++pass)
    for (CView* v : views) v->draw(&context);
  // Off before the check, which may allocate itself.
  gCounting = false;
  // Covers 3 passes over 128 views, 384 draws in all.
  EXPECT_EQ(gAllocations, 0);
  // The views go before the test gives up its own hold on the two pictures they draw from.
  kit.frame().removeAll();
  knobs->forget();
  font->forget();
}

}  // namespace
