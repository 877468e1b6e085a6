// The seams editor tests stand on: a test's own resources (replaced or hidden for a scope, nested) and the
// wall clock of the platform services.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/PlatformServices.h"
#include "platform/win/Resources.h"
#include "support/EditorHarness.h"
#include "ui/framework/VGEditor.h"

using namespace VSTGUI;
using testsupport::EditorHarness;

namespace {

// What a look-up answers: nothing, or the bytes.
std::optional<std::string> lookUp(const char* name, const char* type) {
  const ResourceEntry* entry = findResource(name, type);
  // A missing or hidden resource gives no value, while an empty one gives an empty string, so the
  // cases below can tell them apart.
  if (entry == nullptr) return std::nullopt;
  // Built with the explicit size, so zero bytes inside a resource do not cut it short.
  return std::string(static_cast<const char*>(loadResource(entry)), sizeofResource(entry));
}

// One row of the table: the seam is made under one spelling of name and type and looked up under
// another, which may differ in letter case or in a leading "#".
struct SeamCase {
  const char* label;
  const char* seamName;  // as the seam is made
  const char* seamType;
  std::optional<std::string> bytes;  // none: hidden
  const char* lookUpName;            // as the product looks it up
  const char* lookUpType;
};

TEST(ResourceSeam, ReplacesOrHidesOneResourceForItsScope) {
  const std::vector<SeamCase> cases = {
      {"a test layout", "ui", "xml", "<ui/>", "ui", "xml"},
      {"hidden ui settings", "uisettings", "json", std::nullopt, "uisettings", "json"},
      {"hidden defaults", "defaults", "json", std::nullopt, "defaults", "json"},
      {"replaced defaults", "defaults", "json", "{}", "DEFAULTS", "Json"},
      {"no bytes at all", "defaults", "json", "", "defaults", "json"},
      {"numbered by name", "101", "PNG", std::nullopt, "#101", "png"},
      {"numbered with #", "#102", "png", "not a png", "102", "PNG"},
  };
  for (const SeamCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Taken afresh for each row, so the check after the scope holds whether or not the resource
    // existed before.
    const std::optional<std::string> before = lookUp(c.lookUpName, c.lookUpType);
    {
      // The row decides between replacing and hiding, which are different constructor calls, so
      // the seam is held by pointer. It ends with this block, before the final look-up.
      std::unique_ptr<ScopedResourceOverride> seam =
          c.bytes ? std::make_unique<ScopedResourceOverride>(c.seamName, c.seamType, *c.bytes)
                  : std::make_unique<ScopedResourceOverride>(c.seamName, c.seamType, kHiddenResource);
      EXPECT_EQ(lookUp(c.lookUpName, c.lookUpType), c.bytes);
      if (const ResourceEntry* entry = findResource(c.lookUpName, c.lookUpType)) {
        // The byte just past the size must be zero, so the data can also be read as a C string.
        // For "<ui/>" that is offset 5, and for the empty replacement offset 0. Hidden rows find
        // no entry and skip this.
        EXPECT_EQ(static_cast<const char*>(loadResource(entry))[sizeofResource(entry)], '\0');
      }
      // Another resource is left alone.
      EXPECT_EQ(lookUp("KITFONTLICENSE", "txt").has_value(), true);
    }
    EXPECT_EQ(lookUp(c.lookUpName, c.lookUpType), before);
  }
}

TEST(ResourceSeam, NestedSeamsUnwindInTurn) {
  const std::optional<std::string> original = lookUp("defaults", "json");
  // The embedded resource must exist, or finding nothing under the hiding seam would prove
  // nothing.
  ASSERT_TRUE(original.has_value());
  {
    ScopedResourceOverride outer("defaults", "json", std::string("outer"));
    {
      // Hides the outer replacement as well as the embedded resource, so the look-up does not fall
      // through to either.
      ScopedResourceOverride inner("defaults", "json", kHiddenResource);
      EXPECT_EQ(lookUp("defaults", "json"), std::nullopt);
      {
        ScopedResourceOverride innermost("defaults", "json", std::string("innermost"));
        EXPECT_EQ(lookUp("defaults", "json"), "innermost");
      }
      // With the innermost seam gone the hiding one is in force again, not the outer text.
      EXPECT_EQ(lookUp("defaults", "json"), std::nullopt);
    }
    EXPECT_EQ(lookUp("defaults", "json"), "outer");
  }
  EXPECT_EQ(lookUp("defaults", "json"), original);
}

// Builds the layout resource "ui" when opened.
class LayoutEditor : public VGEditor {
 public:
  using VGEditor::VGEditor;
  // The layout is looked up by name at opening, so the seam in force at that moment decides which
  // controls are built.
  bool open(void* parent) override { return openLayout(parent, "ui"); }
};

TEST(ResourceSeam, AnEditorBuildsTheReplacedLayoutAndTheEmbeddedOneAfterwards) {
  EditorHarness::Options options;
  options.editor = [](Plug& effect) -> std::unique_ptr<AEffEditor> {
    return std::make_unique<LayoutEditor>(&effect);
  };
  EditorHarness harness(options);
  harness.addEffect();
  ASSERT_TRUE(harness.open());
  // Kept as a reference count, so the test does not depend on how many controls the embedded
  // layout has.
  const int32_t embedded = harness.vgEditor()->getControlCount();
  {
    ScopedResourceOverride layout("ui", "xml",
                                  std::string("<ui><COnOffButton tag=kGain x=0 y=0 width=10 height=10/>"
                                              "<COnOffButton tag=kScale x=20 y=0 width=10 height=10/></ui>"));
    // Opening the same editor again replaces its controls: the count is 2, not 2 on top of the
    // embedded ones.
    ASSERT_TRUE(harness.open());
    EXPECT_EQ(harness.vgEditor()->getControlCount(), 2);
    EXPECT_NE(harness.control(kScale), nullptr);
    // An empty replacement reads as no layout.
    ScopedResourceOverride empty("ui", "xml", std::string());
    ASSERT_TRUE(harness.open());
    EXPECT_EQ(harness.vgEditor()->getControlCount(), 0);
  }
  // Both seams ended with the block, so this opening builds from the embedded layout again.
  ASSERT_TRUE(harness.open());
  EXPECT_EQ(harness.vgEditor()->getControlCount(), embedded);
}

TEST(WallClock, TheFakesSecondsArriveThroughThePlatformServices) {
  FakePlatformServices fake;
  // Declared after the fake it points to, so it is destroyed first and the services never refer to
  // a dead object.
  ScopedPlatformServices scoped(&fake);
  // The last value is above 2147483647, so it would not survive a pass through a signed 32-bit
  // integer.
  for (const int64_t seconds : {int64_t{0}, int64_t{1'700'000'123}, int64_t{4'102'444'800}}) {
    fake.wallClockSeconds = seconds;
    EXPECT_EQ(platformServices().getWallClockSeconds(), seconds);
  }
}

// No fake is installed here. The reading is held between two calls of time() rather than compared
// with one, because the second may turn over between them.
TEST(WallClock, TheSystemsSecondsFollowTheCLibrarysTime) {
  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  const int64_t now = platformServices().getWallClockSeconds();
  const int64_t after = static_cast<int64_t>(std::time(nullptr));
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

}  // namespace
