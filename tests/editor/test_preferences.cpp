// The global preferences page: the rows laid out from the definitions (and from odd ones), clicks on
// choices, headings and the "Save" box as tables, the default bank it writes (whole or not at all), the
// scroll bar, drag and wheel, its pixels following the settings, and a new instance starting from the saved
// bank. One case keeps the saved bank for the Python check beside this file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/GlobalSettings.h"
#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/editor/Preferences.h"
#include "ui/editor/SetupWindow.h"
#include "ui/framework/ResourceCache.h"

using namespace VSTGUI;
using testsupport::EditorHarness;
using testsupport::HarnessEffect;
using testsupport::KitHarness;
using testsupport::opaque;

namespace {

std::vector<char> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PrefsLayout, RowsFollowTheirSectionsInDefinitionOrder) {
  struct Case {
    const char* what;
    std::vector<int32_t> pages;
    int32_t contentHeight, sections;
    std::vector<int32_t> headings, settings, positions;
  };
  const Case table[] = {
      {"the embedded definitions' pages",
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},
       290,
       2,
       {12, 80},
       {9, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8},
       {24, 46, 92, 114, 136, 158, 180, 202, 224, 246, 268}},
      {"no definitions", {}, 0, 0, {}, {}, {}},
      {"an empty section before a full one", {2}, 94, 3, {12, 36, 60}, {0}, {72}},
      {"pages out of range are listed nowhere", {-1, kMaxPrefsPage + 1, 0}, 46, 1, {12}, {2}, {24}},
      {"the highest page kept",
       {kMaxPrefsPage},
       24 * (kMaxPrefsPage + 1) + 22,
       kMaxPrefsPage + 1,
       {},
       {0},
       {24 * (kMaxPrefsPage + 1)}},
  };
  for (const Case& c : table) {
    const PrefsLayout layout = layoutPrefsRows(c.pages);
    EXPECT_EQ(layout.contentHeight, c.contentHeight) << c.what;
    EXPECT_EQ(layout.sectionCount, c.sections) << c.what;
    if (!c.headings.empty()) {
      EXPECT_EQ(layout.headingPositions, c.headings) << c.what;
    }
    EXPECT_EQ(static_cast<int32_t>(layout.headingPositions.size()), c.sections) << c.what;
    EXPECT_EQ(layout.rowSettings, c.settings) << c.what;
    EXPECT_EQ(layout.rowPositions, c.positions) << c.what;
  }
  EXPECT_STREQ(Preferences::sectionName(0), "Mouse and Meter");
  EXPECT_STREQ(Preferences::sectionName(1), "Misc");
  EXPECT_STREQ(Preferences::sectionName(2), "");
  EXPECT_STREQ(Preferences::sectionName(-1), "");
}

// The page as the embedded layout shows it (345 pixels high) over a real effect, mounted alone.
class PrefsPage : public ::testing::Test {
 protected:
  static constexpr CCoord kLeft = 10, kTop = 20, kWidth = 460, kHeight = 345;

  void SetUp() override {
    effect = &harness.addEffect(2);
    kit = &harness.viewFrame(600, 420);
    kit->frame().setBackgroundColor({40, 60, 80, 255});
    page = kit->add(new Preferences(CRect(kLeft, kTop, kLeft + kWidth, kTop + kHeight), &kit->listener(),
                                    kGUIPrefsChange, effect, getFont("FUTURAB")));
    kit->pump();
  }

  // The frame y of a point `dy` pixels into the row of a setting.
  CCoord rowY(const char* name, CCoord dy = 11) {
    GlobalSettings& settings = globalSettings();
    const auto& rows = page->getRowSettings();
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (std::string(settings.nameAt(rows[r])) == name) return kTop + page->getRowPositions()[r] + dy;
    ADD_FAILURE() << "no row " << name;
    return 0;
  }
  CMouseEventResult clickAt(CCoord x, CCoord y, CButtonState buttons = kLButton) {
    CPoint where(x, y);
    const CMouseEventResult result = page->onMouseDown(where, buttons);
    page->onMouseUp(where, buttons);
    return result;
  }

  EditorHarness harness;
  HarnessEffect* effect = nullptr;
  KitHarness* kit = nullptr;
  Preferences* page = nullptr;
};

TEST_F(PrefsPage, ListsEveryDefinitionUnderItsHeading) {
  GlobalSettings& settings = globalSettings();
  ASSERT_EQ(settings.count(), 11);
  EXPECT_EQ(page->getContentHeight(), 290);
  EXPECT_EQ(page->getSectionCount(), 2);
  EXPECT_EQ(page->getHeadingPositions(), (std::vector<int32_t>{12, 80}));
  std::vector<std::string> names;
  for (int32_t n : page->getRowSettings()) names.push_back(settings.nameAt(n));
  EXPECT_EQ(names, (std::vector<std::string>{"Clip threshold", "ProTools Opt/Shift", "FFT Update throttle",
                                             "AutoListen Gain", "AutoListen Q", "AutoListen Ignores Q",
                                             "AutoListen Disabled", "MIDI Disabled", "Solo Mode",
                                             "A/B Automation", "A/B Toggle"}));
  EXPECT_EQ(page->getRowPositions(),
            (std::vector<int32_t>{24, 46, 92, 114, 136, 158, 180, 202, 224, 246, 268}));
  EXPECT_TRUE(page->isTypeOf("Preferences"));
  EXPECT_TRUE(page->isTypeOf("CControl"));
  EXPECT_TRUE(page->isTypeOf("CView"));
  EXPECT_FALSE(page->isTypeOf("SetupWindow"));
  EXPECT_EQ(page->getTag(), kGUIPrefsChange);
}

TEST_F(PrefsPage, ChoiceClicksAsATable) {
  GlobalSettings& settings = globalSettings();
  struct Case {
    const char* what;
    const char* name;
    CCoord x;  // from the page's left edge
    int before, after;
    bool reported;
  };
  const Case table[] = {
      {"Solo Mode at 150: Select", "Solo Mode", 150, 1, 0, true},
      {"Solo Mode at 219: Select", "Solo Mode", 219, 1, 0, true},
      {"Solo Mode at 220: Mute", "Solo Mode", 220, 0, 1, true},
      {"Solo Mode at 289: Mute", "Solo Mode", 289, 0, 1, true},
      {"Solo Mode at 290: past its two choices", "Solo Mode", 290, 0, 0, false},
      {"Solo Mode at 100: its name", "Solo Mode", 100, 1, 1, false},
      {"Solo Mode at 149: left of the boxes", "Solo Mode", 149, 1, 1, false},
      {"FFT Update throttle at 300: Intensive", "FFT Update throttle", 300, 0, 2, true},
      {"FFT Update throttle at 360: past its three choices", "FFT Update throttle", 360, 1, 1, false},
      {"A/B Toggle at 160: Last 2", "A/B Toggle", 160, 2, 0, true},
      {"Clip threshold at 230: -0.1dB", "Clip threshold", 230, 0, 1, true},
  };
  for (const Case& c : table) {
    settings.set(c.name, c.before);
    kit->listener().clear();
    EXPECT_EQ(clickAt(kLeft + c.x, rowY(c.name)), kMouseEventHandled) << c.what;
    EXPECT_EQ(settings.get(c.name), c.after) << c.what;
    EXPECT_EQ(kit->listener().summary(), c.reported ? std::to_string(kGUIPrefsChange) + "=0" : "") << c.what;
  }
  // Both edges of a row belong to it.
  settings.set("Solo Mode", 1);
  clickAt(kLeft + 160, rowY("Solo Mode", 0));
  EXPECT_EQ(settings.get("Solo Mode"), 0);
  settings.set("Solo Mode", 1);
  clickAt(kLeft + 160, rowY("Solo Mode", 21));
  EXPECT_EQ(settings.get("Solo Mode"), 0);
}

TEST_F(PrefsPage, HeadingsGapsAndOtherButtonsChangeNothing) {
  GlobalSettings& settings = globalSettings();
  std::vector<int> before;
  for (int n = 0; n < settings.count(); ++n) before.push_back(settings.get(settings.nameAt(n)));
  kit->listener().clear();
  const struct {
    const char* what;
    CCoord x, y;
    CButtonState buttons;
    CMouseEventResult result;
  } table[] = {
      {"the first heading", 160, 12, kLButton, kMouseEventHandled},
      {"the second heading", 160, 80, kLButton, kMouseEventHandled},
      {"the top of the second heading band", 300, 68, kLButton, kMouseEventHandled},
      {"below the last row", 160, 290, kLButton, kMouseEventHandled},
      {"the right button on a choice", 160, 224 + 11, kRButton, kMouseEventNotHandled},
      {"the middle button on a choice", 160, 224 + 11, kMButton, kMouseEventNotHandled},
  };
  for (const auto& c : table) EXPECT_EQ(clickAt(kLeft + c.x, kTop + c.y, c.buttons), c.result) << c.what;
  std::vector<int> after;
  for (int n = 0; n < settings.count(); ++n) after.push_back(settings.get(settings.nameAt(n)));
  EXPECT_EQ(after, before);
  EXPECT_TRUE(kit->listener().events.empty());
  EXPECT_FALSE(page->isSaved());
}

TEST_F(PrefsPage, TheSaveBoxAnswersExactlyOverItself) {
  const std::filesystem::path bank = harness.defaultBankPath();
  const struct {
    CCoord x, y;  // relative; y from the page's bottom
    bool hit;
  } table[] = {{180, -26, true},  {239, -9, true},   {239, -26, true}, {180, -9, true}, {179, -20, false},
               {240, -20, false}, {200, -27, false}, {200, -8, false}, {200, -1, false}};
  for (const auto& c : table) {
    std::filesystem::remove(bank);
    Preferences fresh(page->getViewSize(), &kit->listener(), kGUIPrefsChange, effect, getFont("FUTURAB"));
    CPoint where(kLeft + c.x, kTop + kHeight + c.y);
    EXPECT_EQ(fresh.onMouseDown(where, kLButton), kMouseEventHandled);
    EXPECT_EQ(std::filesystem::exists(bank), c.hit) << c.x << ", " << c.y;
    EXPECT_EQ(fresh.isSaved(), c.hit) << c.x << ", " << c.y;
  }
}

TEST_F(PrefsPage, SaveWritesTheBankAndStaysSelected) {
  const std::filesystem::path bank = harness.defaultBankPath();
  effect->setParameter(kGain, 0.25f);
  const CCoord boxX = kLeft + 200, boxY = kTop + kHeight - 20;
  const uint32_t unselected = kit->pixel(boxX, kTop + kHeight - 25);
  kit->click(boxX, boxY);
  EXPECT_TRUE(page->isSaved());
  std::vector<char> expected;
  ASSERT_TRUE(effect->buildChunk(false, expected));
  EXPECT_EQ(readFile(bank), expected);
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(bank.parent_path()))
    if (entry.is_regular_file()) ++files;
  EXPECT_EQ(files, 1);
  kit->pump();
  EXPECT_NE(unselected, opaque(0xFFFFFF));
  EXPECT_EQ(kit->pixel(boxX, kTop + kHeight - 25), opaque(0xFFFFFF));
  // And stays so: a later redraw still shows it selected.
  page->invalid();
  kit->pump();
  EXPECT_EQ(kit->pixel(boxX, kTop + kHeight - 25), opaque(0xFFFFFF));
  EXPECT_TRUE(kit->gesturesBalanced());
}

TEST_F(PrefsPage, AFailedSaveLeavesTheOldDefaultBankWhole) {
  const std::filesystem::path bank = harness.defaultBankPath();
  const std::vector<char> old = readFile(bank);
  ASSERT_GT(old.size(), 256u);
  effect->setParameter(kGain, 0.75f);
  // Writes beyond 64 bytes fail (as on a full disk), for root too.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  struct rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  kit->click(kLeft + 200, kTop + kHeight - 20);
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(readFile(bank), old);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(bank.parent_path()))
    if (entry.is_regular_file()) ++files;
  EXPECT_EQ(files, 1);
  // The box shows as selected all the same.
  EXPECT_TRUE(page->isSaved());
}

TEST_F(PrefsPage, AnEffectWithoutADefaultBankPathSavesNothing) {
  Preferences orphan(page->getViewSize(), &kit->listener(), kGUIPrefsChange, nullptr, getFont("FUTURAB"));
  const std::vector<char> old = readFile(harness.defaultBankPath());
  CPoint where(kLeft + 200, kTop + kHeight - 20);
  EXPECT_EQ(orphan.onMouseDown(where, kLButton), kMouseEventHandled);
  EXPECT_TRUE(orphan.isSaved());
  EXPECT_EQ(readFile(harness.defaultBankPath()), old);
}

TEST_F(PrefsPage, TheContentFitsSoTheThumbFillsTheTrackAndRowsStay) {
  const CCoord barX = kLeft + kWidth - 6;
  const uint32_t thumb = opaque(0x5785A6);
  EXPECT_EQ(kit->pixel(barX, kTop + 4), thumb);
  EXPECT_EQ(kit->pixel(barX, kTop + kHeight - 5), thumb);
  EXPECT_EQ(kit->pixel(barX, kTop + 3), opaque(0));
  EXPECT_EQ(kit->pixel(barX, kTop + kHeight - 4), opaque(0));
  const std::vector<uint32_t> before = kit->pixels(CRect(kLeft, kTop, kLeft + kWidth - 13, kTop + kHeight));
  page->setValue(1.f);
  page->invalid();
  kit->pump();
  EXPECT_EQ(kit->pixels(CRect(kLeft, kTop, kLeft + kWidth - 13, kTop + kHeight)), before);
  EXPECT_EQ(kit->pixel(barX, kTop + 4), thumb);
  // A click still finds the row where it is drawn.
  globalSettings().set("Solo Mode", 0);
  clickAt(kLeft + 230, kTop + 224 + 11);
  EXPECT_EQ(globalSettings().get("Solo Mode"), 1);
}

TEST_F(PrefsPage, BarClicksDragAndWheel) {
  const CCoord barX = kLeft + kWidth - 5;
  CPoint where(barX, kTop + 4);
  page->setValue(0.5f);
  EXPECT_EQ(page->onMouseDown(where, kLButton), kMouseEventHandled);
  EXPECT_FLOAT_EQ(page->getValue(), 0.f);
  page->onMouseUp(where, kLButton);
  where = CPoint(kLeft + kWidth - 13, kTop + kHeight - 4);  // the bar's first column
  page->onMouseDown(where, kLButton);
  EXPECT_FLOAT_EQ(page->getValue(), 1.f);
  page->onMouseUp(where, kLButton);

  // A drag through the kit: the position follows the pointer, beyond the track too, until the release.
  kit->listener().clear();
  kit->down(barX, kTop + 100);
  EXPECT_TRUE(page->isDragging());
  EXPECT_FLOAT_EQ(page->getValue(), 96.f / 337.f);
  kit->move(barX, kTop + 200, kLButton);
  EXPECT_FLOAT_EQ(page->getValue(), 196.f / 337.f);
  kit->move(barX + 50, kTop + 1000, kLButton);
  EXPECT_FLOAT_EQ(page->getValue(), 1.f);
  kit->up(barX, kTop + 50);
  EXPECT_FALSE(page->isDragging());
  kit->move(barX, kTop + 10, 0);
  EXPECT_FLOAT_EQ(page->getValue(), 1.f);
  EXPECT_TRUE(kit->listener().events.empty());

  // The wheel: a tenth per unit, kept within 0..1; the horizontal axis is not the page's.
  page->setValue(0.5f);
  EXPECT_TRUE(kit->wheel(kLeft + 100, kTop + 100, 1.f));
  EXPECT_FLOAT_EQ(page->getValue(), 0.4f);
  EXPECT_TRUE(page->onWheel(CPoint(kLeft + 100, kTop + 100), kMouseWheelAxisY, -3.f, 0));
  EXPECT_FLOAT_EQ(page->getValue(), 0.7f);
  EXPECT_FALSE(page->onWheel(CPoint(kLeft + 100, kTop + 100), kMouseWheelAxisX, 3.f, 0));
  EXPECT_FLOAT_EQ(page->getValue(), 0.7f);
  page->onWheel(CPoint(kLeft + 100, kTop + 100), 20.f, 0);
  EXPECT_FLOAT_EQ(page->getValue(), 0.f);
  EXPECT_TRUE(kit->gesturesBalanced());
}

TEST_F(PrefsPage, TheBoxesShowTheStoredChoiceAtEachRedraw) {
  GlobalSettings& settings = globalSettings();
  // Inside a box, clear of its frame and text: (x + 3, y + 4).
  auto boxPixel = [&](int j) { return kit->pixel(kLeft + 150 + 70 * j + 3, rowY("Solo Mode", 4)); };
  settings.set("Solo Mode", 0);
  page->invalid();
  kit->pump();
  EXPECT_EQ(boxPixel(0), opaque(0xFFFFFF));
  EXPECT_NE(boxPixel(1), opaque(0xFFFFFF));
  // Changed elsewhere (another instance's page): shown at the next redraw.
  settings.set("Solo Mode", 1);
  page->invalid();
  kit->pump();
  EXPECT_NE(boxPixel(0), opaque(0xFFFFFF));
  EXPECT_EQ(boxPixel(1), opaque(0xFFFFFF));
  // Nothing is drawn beyond a setting's choices.
  EXPECT_EQ(boxPixel(2), opaque(0x283C50));
  kit->writePng("preferences/page.png");
}

TEST_F(PrefsPage, ACopyKeepsTheLayoutAndTheSavedFlag) {
  kit->click(kLeft + 200, kTop + kHeight - 20);
  page->setValue(0.3f);
  CView* copy = page->newCopy();
  auto* same = dynamic_cast<Preferences*>(copy);
  ASSERT_NE(same, nullptr);
  EXPECT_TRUE(same->isSaved());
  EXPECT_EQ(same->getContentHeight(), 290);
  EXPECT_EQ(same->getRowSettings(), page->getRowSettings());
  EXPECT_EQ(same->getRowPositions(), page->getRowPositions());
  EXPECT_EQ(same->getHeadingPositions(), page->getHeadingPositions());
  EXPECT_FLOAT_EQ(same->getValue(), 0.3f);
  copy->forget();
}

// Kept for default_bank_python.py: the bank "Save" writes, copied to $HALVORSTINE_TEST_TMP/preferences.
TEST_F(PrefsPage, DefaultBankForThePythonCheck) {
  effect->setParameter(kGain, 0.625f);
  std::filesystem::remove(harness.defaultBankPath());
  kit->click(kLeft + 200, kTop + kHeight - 20);
  ASSERT_TRUE(std::filesystem::exists(harness.defaultBankPath()));
  const std::filesystem::path out = testsupport::testTmpDir() / "preferences";
  std::filesystem::create_directories(out);
  std::filesystem::copy_file(harness.defaultBankPath(), out / "saved-default-bank.hvp",
                             std::filesystem::copy_options::overwrite_existing);
}

// ---- through the editor -----------------------------------------------------------------------------

TEST(PrefsSaveEditor, ANewInstanceStartsFromTheSavedBankWithoutTheWizard) {
  EditorHarness harness{EditorHarness::plugEditorOptions(true)};
  HarnessEffect& first = harness.addEffect(2);
  ASSERT_NE(harness.plugEd(0), nullptr);
  EXPECT_TRUE(harness.plugEd(0)->wizardOpen);
  first.setParameter(kGain, 0.3125f);
  KitHarness& kit = harness.viewFrame(600, 420);
  kit.add(
      new Preferences(CRect(0, 0, 460, 345), harness.plugEd(0), kGUIPrefsChange, &first, getFont("FUTURAB")));
  kit.click(200, 345 - 20);
  ASSERT_TRUE(std::filesystem::exists(harness.defaultBankPath()));
  HarnessEffect& second = harness.addEffect(2);
  EXPECT_FLOAT_EQ(second.getParameter(kGain), 0.3125f);
  ASSERT_NE(harness.plugEd(1), nullptr);
  EXPECT_FALSE(harness.plugEd(1)->wizardOpen);
}

// ---- on the embedded layout ----------------------------------------------------------------------------

template <class View>
void collect(CView* view, std::vector<View*>& out) {
  if (auto* v = dynamic_cast<View*>(view)) out.push_back(v);
  if (auto* container = dynamic_cast<CViewContainer*>(view))
    for (CCView* n = container->getFirstChildNode(); n != nullptr; n = n->next) collect(n->view, out);
}

template <class View>
View* findView(CFrame& frame) {
  std::vector<View*> views;
  collect(&frame, views);
  return views.size() == 1 ? views[0] : nullptr;
}

CPoint inFrame(const CView* view, CCoord dx, CCoord dy) {
  CPoint p(view->getViewSize().left + dx, view->getViewSize().top + dy);
  return view->localToFrame(p);
}

// The frame y offset of a setting's row within the page.
CCoord rowTop(const Preferences& page, const char* name) {
  GlobalSettings& settings = globalSettings();
  for (std::size_t r = 0; r < page.getRowSettings().size(); ++r)
    if (std::string(settings.nameAt(page.getRowSettings()[r])) == name) return page.getRowPositions()[r];
  ADD_FAILURE() << "no row " << name;
  return 0;
}

class PrefsEditor : public ::testing::Test {
 protected:
  // Opens effect `index`'s editor on the global preferences page: the about button opens the setup
  // window, then a click on the list's "Global Prefs" row.
  Preferences* openOnThePage(std::size_t index) {
    if (!harness.open(index)) return nullptr;
    PlugEd* ed = harness.plugEd(index);
    harness.pump(100);
    CControl about(CRect(0, 0, 10, 10), ed, kGUIAbout);
    about.setValue(1);
    ed->valueChanged(&about);
    harness.pump(100);
    SetupWindow* list = findView<SetupWindow>(harness.frame());
    if (list == nullptr) return nullptr;
    const CPoint row = inFrame(list, 60, 25 * 4 + 12);
    harness.kit().click(row.h, row.v);
    harness.pump(100);
    return findView<Preferences>(harness.frame());
  }
  void clickChoice(Preferences& page, const char* name, int choice) {
    const CPoint at = inFrame(&page, 150 + 70 * choice + 20, rowTop(page, name) + 11);
    harness.kit().click(at.h, at.v);
  }
  uint32_t boxPixel(Preferences& page, const char* name, int choice) {
    const CPoint at = inFrame(&page, 150 + 70 * choice + 3, rowTop(page, name) + 4);
    return harness.kit().pixel(at.h, at.v);
  }

  EditorHarness harness{EditorHarness::plugEditorOptions()};
};

TEST_F(PrefsEditor, TheLayoutsPageIsTheFactorysAndShowsOnItsRow) {
  harness.addEffect(2);
  Preferences* page = openOnThePage(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getViewSize().height(), 345);
  EXPECT_EQ(page->getTag(), kGUIPrefsChange);
  EXPECT_EQ(page->getListener(), harness.plugEd());
  EXPECT_EQ(page->getContentHeight(), 290);
  EXPECT_TRUE(page->isVisible());
  harness.kit().writePng("preferences/embedded.png");
  // The content fits: the thumb fills the track.
  const CPoint track = inFrame(page, page->getViewSize().width() - 6, 4);
  EXPECT_EQ(harness.kit().pixel(track.h, track.v), opaque(0x5785A6));
  const CPoint end = inFrame(page, page->getViewSize().width() - 6, 340);
  EXPECT_EQ(harness.kit().pixel(end.h, end.v), opaque(0x5785A6));
}

TEST_F(PrefsEditor, AChoiceReachesTheSettingsStore) {
  harness.addEffect(2);
  Preferences* page = openOnThePage(0);
  ASSERT_NE(page, nullptr);
  globalSettings().set("Solo Mode", 0);
  clickChoice(*page, "Solo Mode", 1);
  EXPECT_EQ(globalSettings().get("Solo Mode"), 1);
  char stored[kGlobalsValueSize] = {};
  ASSERT_TRUE(readRegistryValue(kGlobalSettingsKey, "globals", stored, sizeof stored));
  EXPECT_NE(std::string(stored).find("\"Solo Mode\":1"), std::string::npos) << stored;
  EXPECT_TRUE(harness.gesturesBalanced());
}

TEST_F(PrefsEditor, TheABToggleChoiceReachesTheEditorThroughTheEffect) {
  harness.addEffect(2);
  Preferences* page = openOnThePage(0);
  ASSERT_NE(page, nullptr);
  PlugEd* ed = harness.plugEd();
  const struct { int choice; } table[] = {{2}, {0}, {1}};
  for (const auto& c : table) {
    clickChoice(*page, "A/B Toggle", c.choice);
    EXPECT_EQ(globalSettings().get("A/B Toggle"), c.choice);
    EXPECT_EQ(ed->abToggleMode, c.choice);
  }
  EXPECT_TRUE(harness.gesturesBalanced());
}

TEST_F(PrefsEditor, AnotherInstancesPageShowsTheChoiceAtItsNextRedraw) {
  harness.addEffect(2);
  harness.addEffect(2);
  globalSettings().set("MIDI Disabled", 0);
  Preferences* other = openOnThePage(1);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(boxPixel(*other, "MIDI Disabled", 0), opaque(0xFFFFFF));
  Preferences* page = openOnThePage(0);
  ASSERT_NE(page, nullptr);
  clickChoice(*page, "MIDI Disabled", 1);
  harness.pump(100);
  EXPECT_EQ(boxPixel(*page, "MIDI Disabled", 1), opaque(0xFFFFFF));
  harness.drive(1);
  other->invalid();
  harness.pump(100);
  EXPECT_EQ(boxPixel(*other, "MIDI Disabled", 1), opaque(0xFFFFFF));
  EXPECT_NE(boxPixel(*other, "MIDI Disabled", 0), opaque(0xFFFFFF));
}

TEST(PrefsEditorFirstRun, SaveOnTheLayoutsPageThenANewInstanceStartsFromThatBankWithoutTheWizard) {
  EditorHarness harness{EditorHarness::plugEditorOptions(true)};
  HarnessEffect& first = harness.addEffect(2);
  ASSERT_TRUE(harness.open(0));
  EXPECT_TRUE(harness.plugEd(0)->wizardOpen);
  harness.pump(100);
  first.setParameterAutomated(kGain, 0.1875f);
  // The editor shows the wizard; the page waits behind it, and takes the click all the same.
  Preferences* page = findView<Preferences>(harness.frame());
  ASSERT_NE(page, nullptr);
  CPoint save(page->getViewSize().left + 200, page->getViewSize().bottom - 20);
  EXPECT_EQ(page->onMouseDown(save, kLButton), kMouseEventHandled);
  EXPECT_TRUE(page->isSaved());
  ASSERT_TRUE(std::filesystem::exists(harness.defaultBankPath()));
  HarnessEffect& second = harness.addEffect(2);
  EXPECT_FLOAT_EQ(second.getParameter(kGain), 0.1875f);
  ASSERT_NE(harness.plugEd(1), nullptr);
  EXPECT_FALSE(harness.plugEd(1)->wizardOpen);
}

}  // namespace
