// The plug-in library's editor as a host sees it: the GUI procedure opens the interim editor (the
// generic grid), and automation that a host thread delivers reaches its controls at the next timer call.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "GenericGridPixels.h"
#include "core/Parameters.h"
#include "platform/aax/host/AAXHostInstance.h"
#include "platform/aax/host/AAXHostLibrary.h"
#include "platform/gui/PlatformWindow.h"

namespace {

constexpr const char* kEffectID = "com.quorvane.Halvorstine.aax";

// The pictures a headless parent was given.
struct Presented {
  gridpixels::Picture last;
  int count = 0;
  static void receive(void* user, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
    auto* self = static_cast<Presented*>(user);
    self->last = gridpixels::fromBGRA(pixels, width, height, stride);
    ++self->count;
  }
};

TEST(GuiLibrary, TheGuiProcedureOpensTheGenericEditorAndAutomationReachesIt) {
  std::string error;
  auto library = aaxhost::Library::load(HALVORSTINE_PLUGIN_PATH, &error);
  ASSERT_TRUE(library) << error;
  auto instance = aaxhost::Instance::create(library, kEffectID, AAX_StemFormat_Stereo, 48000, &error);
  ASSERT_TRUE(instance) << error;
  ASSERT_EQ(instance->createEditor(), AAX_SUCCESS);
  AAX_Size size;
  ASSERT_EQ(instance->editor()->GetViewSize(&size), AAX_SUCCESS);
  EXPECT_EQ(size.width, 760);
  EXPECT_EQ(size.height, 472);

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
  ASSERT_EQ(presented.last.width, 760);
  EXPECT_TRUE(gridpixels::anyLit(presented.last, gridpixels::nameRect(kScale)))
      << "the scale's name is drawn";
  EXPECT_NE(gridpixels::straightUpProblem(presented.last, kScale), "") << "the scale starts at 0.75";

  // A host thread delivers automation: the editor only notes it; the next timer call shows it.
  AAX_CString id;
  ASSERT_EQ(instance->parameters().GetParameterIDFromIndex(kScale, &id), AAX_SUCCESS);
  std::thread host([&] {
    instance->parameters().UpdateParameterNormalizedValue(id.Get(), 0.5, AAX_EUpdateSource::Parameter);
  });
  host.join();
  EXPECT_EQ(presented.count, 1);
  ASSERT_EQ(instance->editorIdle(), AAX_SUCCESS);
  EXPECT_EQ(presented.count, 2);
  EXPECT_EQ(gridpixels::straightUpProblem(presented.last, kScale), "");

  instance->destroyEditor();
  instance.reset();
  EXPECT_TRUE(library->canUnloadNow()) << "the GUI object counted itself out";
}

}  // namespace
