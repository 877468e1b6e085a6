// The plug-in library's editor as a host sees it: the GUI procedure opens the equaliser's editor on its
// layout, and automation that a host thread delivers reaches its controls at the editor's next refresh.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "GenericGridPixels.h"
#include "core/Parameters.h"
#include "platform/aax/host/AAXHostInstance.h"
#include "platform/aax/host/AAXHostLibrary.h"
#include "platform/gui/PlatformWindow.h"
#include "support/TestSupport.h"

namespace {

constexpr const char* kEffectID = "com.quorvane.Halvorstine.aax";

using gridpixels::Presented;

// The bypass switch of the top bar: its image row tells the value shown.
const VSTGUI::CRect kBypassSwitch(594, 3, 628, 22);

bool sameRegion(const gridpixels::Picture& a, const gridpixels::Picture& b, const VSTGUI::CRect& r) {
  for (int y = int(r.top); y < int(r.bottom); ++y)
    for (int x = int(r.left); x < int(r.right); ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

TEST(GuiLibrary, TheGuiProcedureOpensTheEqualisersEditorAndAutomationReachesIt) {
  // A home with a default bank: not a first run, so the editor opens on its main page, not the wizard.
  testsupport::ScopedTempHome home;
  const std::filesystem::path product = home.dataHome() / "Quorvane" / "Halvorstine";
  std::filesystem::create_directories(product);
  std::filesystem::copy_file(HALVORSTINE_SOURCE_DIR "/resources/presets/Factory Bank.hvp",
                             product / "Default Bank.hvp");
  std::string error;
  auto library = aaxhost::Library::load(HALVORSTINE_PLUGIN_PATH, &error);
  ASSERT_TRUE(library) << error;
  auto instance = aaxhost::Instance::create(library, kEffectID, AAX_StemFormat_Stereo, 48000, &error);
  ASSERT_TRUE(instance) << error;
  ASSERT_EQ(instance->createEditor(), AAX_SUCCESS);

  Presented presented;
  VSTGUI::PlatformParent parent;
  parent.present = &Presented::receive;
  parent.presentUser = &presented;
  auto container = aaxhost::UnknownPtr<aaxhost::HostViewContainer>::adopt(
      new aaxhost::HostViewContainer(AAX_EViewContainerType::NativeWindow, &parent));
  ASSERT_EQ(instance->setEditorContainer(container.get()), AAX_SUCCESS);
  EXPECT_EQ(presented.count, 0) << "nothing is shown before the host's timer";
  ASSERT_EQ(instance->editorIdle(), AAX_SUCCESS);
  ASSERT_EQ(presented.count, 1);
  AAX_Size size;
  ASSERT_EQ(instance->editor()->GetViewSize(&size), AAX_SUCCESS);
  EXPECT_EQ(presented.last.width, int(size.width));
  EXPECT_EQ(presented.last.height, int(size.height));
  // The layout's top bar: its tile's first row (a light line) runs across, the bar ends in a dark row.
  const uint32_t topRow = presented.last.at(300, 0), foot = presented.last.at(300, 24);
  EXPECT_GT(topRow & 0xFF, foot & 0xFF) << std::hex << topRow << " over " << foot;
  const gridpixels::Picture before = presented.last;

  // A host thread delivers automation: the editor only notes it; the next refresh shows it.
  AAX_CString id;
  ASSERT_EQ(instance->parameters().GetParameterIDFromIndex(kBypass, &id), AAX_SUCCESS);
  std::thread host([&] {
    instance->parameters().UpdateParameterNormalizedValue(id.Get(), 1.0, AAX_EUpdateSource::Parameter);
  });
  host.join();
  EXPECT_TRUE(sameRegion(before, presented.last, kBypassSwitch)) << "nothing drawn before the timer";
  // The editor refreshes its controls at its refresh rate (30 per second by default).
  for (int i = 0; i < 20 && sameRegion(before, presented.last, kBypassSwitch); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(instance->editorIdle(), AAX_SUCCESS);
  }
  EXPECT_FALSE(sameRegion(before, presented.last, kBypassSwitch)) << "the bypass switch shows it";

  instance->destroyEditor();
  instance.reset();
  EXPECT_TRUE(library->canUnloadNow()) << "the GUI object counted itself out";
}

}  // namespace
