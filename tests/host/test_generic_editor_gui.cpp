// The generic editor as an effect's editor through the AAX GUI adapter, in process: a test factory
// (the plug-in registers the equaliser's editor) gives a real effect the generic grid; opening it in a
// host's view container presents the grid, each name centred by the glyph widths of the font strip, each
// dial at its value, and automation that a host thread delivers shows at the next timer call.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "GenericGridPixels.h"
#include "core/Parameters.h"
#include "core/Plug.h"
#include "host/aax/AAXWrap_GUI.h"
#include "host/aax/AAXWrap_Parameters.h"
#include "host/aax/EffectFactory.h"
#include "platform/aax/host/AAXHostServices.h"
#include "platform/gui/PlatformWindow.h"
#include "support/InterimEditor.h"
#include "support/TestSupport.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/ResourceCache.h"

// The description's procedure 0 makes the real effect, with the generic editor of the test factory.
std::unique_ptr<PlugBaseJSON> createHalvorstineEffect(HostCallback host) {
  registerInterimEditor();
  return std::make_unique<Plug>(host);
}

namespace {

using aaxhost::HostViewContainer;
using aaxhost::UnknownPtr;

using gridpixels::Presented;

TEST(GenericEditorGui, TheGuiAdapterShowsTheGridAndAutomationReachesIt) {
  testsupport::ScopedTempHome home;
  aaxhost::HostController controller(48000.0f, AAX_StemFormat_Stereo, AAX_StemFormat_Stereo);
  aaxhost::AutomationRecorder automation;
  auto parameters = UnknownPtr<AAXWrap_Parameters>::adopt(new AAXWrap_Parameters());
  controller.setEffectParameters(parameters.get());
  controller.setAutomationDelegate(&automation);
  ASSERT_EQ(parameters->Initialize(&controller), AAX_SUCCESS);
  {
    auto gui = UnknownPtr<AAX_IEffectGUI>::adopt(createEffectGUI());
    ASSERT_EQ(gui->Initialize(&controller), AAX_SUCCESS);
    AAX_Size size;
    ASSERT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_EQ(size.width, 760);
    EXPECT_EQ(size.height, 472);

    Presented presented;
    VSTGUI::PlatformParent parent;
    parent.present = &Presented::receive;
    parent.presentUser = &presented;
    auto container = UnknownPtr<HostViewContainer>::adopt(
        new HostViewContainer(AAX_EViewContainerType::NativeWindow, &parent));
    ASSERT_EQ(gui->SetViewContainer(container.get()), AAX_SUCCESS);
    EXPECT_EQ(presented.count, 0) << "nothing is shown before the host's timer";
    ASSERT_EQ(gui->TimerWakeup(), AAX_SUCCESS);
    ASSERT_EQ(presented.count, 1);
    const gridpixels::Picture& picture = presented.last;
    ASSERT_EQ(picture.width, 760);
    ASSERT_EQ(picture.height, 472);

    // Each name is centred in its rectangle by the glyph widths the strip itself gives: the ink starts at
    // (width - advance) / 2 and ends where the last glyph does (the advance ends in one spacing).
    const BitmapFont font(getBitmap(101));
    ASSERT_GT(font.getGlyphCount(), 0);
    const std::pair<int, const char*> names[] = {{0, "Bypass"}, {1, "Gain"}, {2, "Scale"},
                                                 {3, "Shift"},  {4, "Mode"}, {6, "AB"}};
    for (const auto& [index, name] : names) {
      SCOPED_TRACE(name);
      const VSTGUI::CRect rect = gridpixels::nameRect(index);
      const int advance = font.getStringWidth(name);
      const int start = rect.left + (rect.width() - advance) / 2;
      int first = -1, last = -1;
      for (int x = rect.left - 5; x < rect.right + 5; ++x)
        for (int y = rect.top; y < rect.bottom; ++y)
          if (picture.lit(x, y)) {
            if (first < 0) first = x;
            last = x;
          }
      EXPECT_EQ(first, start);
      EXPECT_EQ(last, start + advance - font.getSpacing() - 1);
    }
    // The gain's default is 0.5: its dial points straight up, the ring open at the bottom; the scale's
    // default (0.75) does not.
    EXPECT_EQ(gridpixels::straightUpProblem(picture, kGain), "");
    EXPECT_NE(gridpixels::straightUpProblem(picture, kScale), "") << "the scale starts at 0.75";

    // A host thread delivers automation: the editor only notes it; the next timer call shows it.
    AAX_CString id;
    ASSERT_EQ(parameters->GetParameterIDFromIndex(kScale, &id), AAX_SUCCESS);
    std::thread host(
        [&] { parameters->UpdateParameterNormalizedValue(id.Get(), 0.5, AAX_EUpdateSource::Parameter); });
    host.join();
    EXPECT_EQ(presented.count, 1);
    ASSERT_EQ(gui->TimerWakeup(), AAX_SUCCESS);
    EXPECT_EQ(presented.count, 2);
    EXPECT_EQ(gridpixels::straightUpProblem(presented.last, kScale), "");
    EXPECT_EQ(gui->SetViewContainer(nullptr), AAX_SUCCESS);
  }
  parameters->Uninitialize();
}

}  // namespace
