// The analyser's button: its two-image face, the left click that toggles with inside/outside tracking, and
// the right-click menus (primary signal, display type, secondary signal only for "Analyser") whose choices
// set the graph and are reported once under kGUIAnalyserUpdated with the button's tag restored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "ui/framework/ResourceCache.h"
#include "ui/views/AnalyserButton.h"
#include "ui/views/EQGraph.h"

using namespace VSTGUI;
using testsupport::EditorHarness;
using testsupport::KitHarness;
using Kind = testsupport::RecordingListener::Kind;

namespace {

// These tests drive one analyser button with scripted mouse events and check what reaches the
// listener, the graph and the screen. The fixture puts the button in a frame, joins it to a graph
// that stays outside the frame, and empties the listener's records before each test body starts.
// Each test then clicks or sets a value, pumps the frame where drawing or a menu answer is
// pending, and reads the result. The 76 x 19 rectangle here contains the press point (20, 15),
// while the drags to (120, 80) and (200, 100) leave it.
const CRect kButton(10, 10, 86, 29);

class AnalyserButtonTest : public ::testing::Test {
 protected:
  // The name given to the second instance is the title the menus show for it. The records are
  // cleared last, so that nothing sent during setup counts in a test.
  void SetUp() override {
    other.setInstanceName("Bass");
    kit = &harness.viewFrame(300, 200);
    graph = new EQGraph(CRect(0, 40, 300, 200), kGUIEQGraph, nullptr, &fx, getBitmap(101), nullptr);
    button = kit->add(new nAnalyserButton(kButton, &kit->listener(), kGUIAnalyser, getBitmap(800), &fx));
    button->setGraph(graph);
    kit->pump();
    kit->clearRecords();
  }
  // The graph was never added to the frame, so the fixture gives up its own reference here.
  void TearDown() override { graph->forget(); }
  // Opens the menus with a right click and answers them with `path` (empty: cancel).
  void choose(const std::vector<int32_t>& path) {
    // The answer has to be scripted before the click, because the click is what opens the menu.
    // Each number in the path is an entry index, one per menu level.
    kit->scriptMenu(path);
    kit->click(20, 15, kRButton);
    kit->pump();
  }
  std::vector<int32_t> changedTags() const {
    std::vector<int32_t> tags;
    for (const auto& e : kit->listener().changes()) tags.push_back(e.tag);
    return tags;
  }

  // The harness must stay declared before the two references, since members are initialised in
  // declaration order and both effects come from it.
  EditorHarness harness{EditorHarness::viewHooksOptions()};
  testsupport::HarnessEffect& fx = harness.addEffect(2);
  testsupport::HarnessEffect& other = harness.addEffect(2);
  KitHarness* kit = nullptr;
  EQGraph* graph = nullptr;
  nAnalyserButton* button = nullptr;
};

TEST_F(AnalyserButtonTest, PressDragOutAndBackReleaseToggles) {
  kit->down(20, 15);
  kit->move(120, 80, kLButton);
  kit->move(30, 20, kLButton);
  kit->up(30, 20);
  // The press gives 1, leaving gives 0 and coming back gives 1 again. The release only ends the
  // gesture and adds no value.
  EXPECT_EQ(kit->listener().summary(), "begin 504 504=1 504=0 504=1 end 504");
  EXPECT_EQ(button->getValue(), 1.0f);
  // From on, a click inside turns it off; one released outside leaves it on.
  kit->clearRecords();
  kit->click(20, 15);
  EXPECT_EQ(kit->listener().values(), std::vector<float>{0.0f});
  kit->clearRecords();
  kit->down(20, 15);
  kit->move(200, 100, kLButton);
  kit->up(200, 100);
  // The click before left the value at 0, so the press reports 1 and leaving the button takes it
  // back to 0.
  EXPECT_EQ(kit->listener().values(), (std::vector<float>{1.0f, 0.0f}));
  EXPECT_EQ(button->getValue(), 0.0f);
  EXPECT_TRUE(harness.gesturesBalanced());
  // Other buttons are not handled.
  CPoint inside(20, 15);
  EXPECT_EQ(button->onMouseDown(inside, kMButton), kMouseEventNotHandled);
}

TEST_F(AnalyserButtonTest, TheFaceIsTheUpperImageWhileOffAndTheLowerWhileOn) {
  CBitmap* strip = testsupport::makeStripBitmap(76, 19, {0x203040, 0xC0D0E0});
  const CRect place(100, 10, 176, 29);
  auto* own = kit->add(new nAnalyserButton(place, &kit->listener(), kGUIAnalyser, strip, &fx));
  // The button still draws from the strip below, so only the test's own reference ends here.
  strip->forget();
  // The second 0 checks that the face also returns to the upper image after having been on.
  for (float value : {0.0f, 1.0f, 0.0f}) {
    own->setValue(value);
    own->invalid();
    kit->pump();
    const uint32_t expected = testsupport::opaque(value != 0.0f ? 0xC0D0E0 : 0x203040);
    EXPECT_EQ(kit->pixel(place.left, place.top), expected) << value;
    // The right and bottom edges lie outside the rectangle, so the last pixel is one less in each
    // direction.
    EXPECT_EQ(kit->pixel(place.right - 1, place.bottom - 1), expected) << value;
  }
  // The product's own strip: the two states differ.
  button->setValue(0.0f);
  button->invalid();
  kit->pump();
  const std::vector<uint32_t> off = kit->pixels(kButton);
  button->setValue(1.0f);
  button->invalid();
  kit->pump();
  EXPECT_NE(kit->pixels(kButton), off);
}

TEST_F(AnalyserButtonTest, MenuChoicesSetTheGraphAndReportOnceWithTheTagRestored) {
  // Starting from on lets the check in the loop notice a menu choice that resets the value.
  button->setValue(1.0f);
  // The rows build on each other, so their order matters: values a row does not choose are carried
  // over from the row before. In {2, 5, 1}, 2 opens the secondary menu, 5 the other instance and 1
  // its second channel, giving 256 + 1 = 257. That row must run while the type is 0, as the
  // secondary menu is missing for type 2.
  const struct {
    std::vector<int32_t> path;
    int32_t primary, type, secondary;
  } rows[] = {
      {{0, 3}, 3, 0, 1},       // the pre-equaliser entry of the second channel
      {{2, 5, 1}, 3, 0, 257},  // the second channel of the first other instance
      {{0, 5, 0}, 256, 0, 257}, {{0, 1}, 1, 0, 257}, {{1, 3}, 1, 3, 257},  // "Spectrograph"
      {{1, 0}, 1, 0, 257},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::PrintToString(r.path));
    kit->clearRecords();
    choose(r.path);
    EXPECT_EQ(graph->getPrimarySource(), r.primary);
    EXPECT_EQ(graph->getAnalyserType(), r.type);
    EXPECT_EQ(graph->getSecondarySource(), r.secondary);
    // Comparing the whole list also rules out a second report or one under the button's own tag.
    EXPECT_EQ(changedTags(), std::vector<int32_t>{kGUIAnalyserUpdated});
    EXPECT_EQ(button->getTag(), kGUIAnalyser);
    EXPECT_EQ(button->getValue(), 1.0f);
  }
  EXPECT_EQ(graph->getPrimaryInstance(), &fx);
  EXPECT_EQ(graph->getSecondaryInstance(), &other);
  // A cancelled menu changes and reports nothing.
  kit->clearRecords();
  choose({});
  EXPECT_TRUE(changedTags().empty());
  EXPECT_TRUE(harness.gesturesBalanced());
}

TEST_F(AnalyserButtonTest, TheMenusShowTheCurrentChoicesAndTheSecondaryOnlyForTheAnalyserType) {
  graph->setPrimarySource(3);
  graph->setSecondarySource(257);
  // No answer is scripted here, so the menu stays open for inspection until it is cancelled.
  kit->click(20, 15, kRButton);
  ASSERT_NE(kit->popup(), nullptr);
  ASSERT_EQ(button->getNbEntries(), 3);
  EXPECT_STREQ(button->getEntry(0)->getTitle(), "Primary Signal");
  EXPECT_STREQ(button->getEntry(1)->getTitle(), "Display Type");
  EXPECT_STREQ(button->getEntry(2)->getTitle(), "Secondary Signal");
  COptionMenu* primary = button->getSubMenu(0);
  ASSERT_NE(primary, nullptr);
  std::vector<std::string> titles;
  for (int32_t i = 0; i < primary->getNbEntries(); ++i) titles.push_back(primary->getEntry(i)->getTitle());
  const std::string left = fx.getChannelName(0), right = fx.getChannelName(1);
  // The separator takes index 4, which puts the other instance at 5. The four entries before it
  // have the same indexes as their source codes, so source 3 is checked at entry 3.
  EXPECT_EQ(titles, (std::vector<std::string>{left, right, left + " (pre)", right + " (pre)", "-", "Bass"}));
  EXPECT_TRUE(primary->getEntry(4)->isSeparator());
  EXPECT_EQ(primary->getCurrentIndex(), 3);
  EXPECT_TRUE(primary->isCheckEntry(3));
  EXPECT_EQ(primary->getSubMenu(5)->getTag(), 1 + 256);
  COptionMenu* types = button->getSubMenu(1);
  EXPECT_EQ(types->getNbEntries(), 6);
  EXPECT_STREQ(types->getEntry(5)->getTitle(), "Brightness/Analyser");
  EXPECT_EQ(types->getCurrentIndex(), 0);
  COptionMenu* secondary = button->getSubMenu(2);
  // Source 257 is shown on two levels: the instance's entry 5 is checked here, and channel 257 -
  // 256 = 1 in its submenu.
  EXPECT_EQ(secondary->getCurrentIndex(), 5);
  EXPECT_TRUE(secondary->isCheckEntry(5));
  EXPECT_EQ(secondary->getSubMenu(5)->getTag(), 3 + 256);
  EXPECT_EQ(secondary->getSubMenu(5)->getCurrentIndex(), 1);
  EXPECT_TRUE(secondary->getSubMenu(5)->isCheckEntry(1));
  kit->cancelMenu();

  graph->setAnalyserType(2);
  // The menu has to be opened again, because its entries follow the graph's type at the time of
  // the click.
  kit->click(20, 15, kRButton);
  ASSERT_NE(kit->popup(), nullptr);
  EXPECT_EQ(button->getNbEntries(), 2);
  EXPECT_EQ(button->getSubMenu(1)->getCurrentIndex(), 2);
  kit->cancelMenu();
  // The control-key flag opens them as well.
  kit->click(20, 15, kLButton | kControl);
  EXPECT_NE(kit->popup(), nullptr);
  kit->cancelMenu();
  EXPECT_TRUE(harness.gesturesBalanced());
}

}  // namespace
