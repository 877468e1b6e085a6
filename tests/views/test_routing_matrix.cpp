// The routing matrix mounted alone in the kit harness over real multichannel effects: its cell
// arithmetic, group and mid/side toggles with their reports, renaming a group through the kit's text
// field, the cells as pixels, what it does with stereo, mono and odd channel counts, and a group toggle
// heard in the very next block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CTextEdit.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/framework/ResourceCache.h"
#include "ui/views/RoutingMatrix.h"

using namespace VSTGUI;
using testsupport::EditorHarness;
using testsupport::KitHarness;

namespace {

// ---- Cell arithmetic

TEST(MatrixCells, SizesAndTheCellUnderAPoint) {
  const MatrixCells c = matrixCellsOf(6, 430, 250);
  EXPECT_FLOAT_EQ(c.width, 53.75f);
  EXPECT_FLOAT_EQ(c.height, 249.0f / 7.0f);
  const struct {
    double x, y;
    int32_t column, row;
  } table[] = {
      {0, 0, -1, -1},
      {53.7, 35.5, -1, -1},
      {53.8, 35.6, 0, 0},
      {2 * 53.75 + 1, 5 * 35.58, 1, 4},
      {7 * 53.75 + 1, 40, 6, 0},
      {429, 249, 6, 5},
      {430, 250, 7, 6},
      {-1, 10, -2, -1},
  };
  for (const auto& row : table) {
    const MatrixCell cell = matrixCellAt(c, row.x, row.y);
    EXPECT_EQ(cell.column, row.column) << row.x << "," << row.y;
    EXPECT_EQ(cell.row, row.row) << row.x << "," << row.y;
  }
  // Group 3, channel 5 and pair 1 (rows 3 and 4) of the 5.1 grid.
  EXPECT_EQ(groupCellRect(c, 2, 4), CRect(163, 180, 212, 211));
  EXPECT_EQ(pairCellRect(c, 1, 430), CRect(378, int32_t(3 * c.height) + 3, 427, int32_t(5 * c.height) - 2));
  // No cells for a view with no size.
  EXPECT_EQ(matrixCellAt(matrixCellsOf(6, 0, 0), 5, 5).column, -2);
}

// ---- Mounted alone

class MatrixTest : public ::testing::Test {
 protected:
  RoutingMatrix* mount(int32_t channels, const CRect& at = CRect(10, 10, 440, 260)) {
    fx = &harness.addEffect(channels);
    kit = &harness.viewFrame(at.right + 10, at.bottom + 10);
    rect = at;
    matrix = kit->add(new RoutingMatrix(rect, &kit->listener(), -1, fx, getFont("FUTURAB")));
    kit->frame().invalid();
    kit->pump();
    return matrix;
  }
  // The centre of a cell of the grid, in frame coordinates (column -1: names, row -1: headers).
  CPoint cellCentre(int32_t column, int32_t row) const {
    const MatrixCells c = matrix->getCells();
    return CPoint(CCoord(rect.left + (column + 1.5) * c.width), CCoord(rect.top + (row + 1.5) * c.height));
  }
  void clearField() {
    for (int i = 0; i < 40; ++i) kit->key(0, kVKeyBack);
  }
  void redraw() {
    matrix->setDirty(true);
    kit->frame().invalid();
    kit->pump();
  }
  // Whether the cell's filled rectangle shows red or green at alpha 128 over the black frame.
  bool shows(const CRect& cell, uint32_t channelShift) {
    CRect r = cell;
    r.offset(rect.left, rect.top);
    const uint32_t p = kit->pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const int32_t lit = int32_t((p >> channelShift) & 0xFF);
    int32_t others = 0;
    for (uint32_t shift : {0u, 8u, 16u})
      if (shift != channelShift) others += int32_t((p >> shift) & 0xFF);
    return lit > 100 && lit < 160 && others < 20;
  }
  bool red(int32_t group, int32_t channel) {
    return shows(groupCellRect(matrix->getCells(), group, channel), 16);
  }
  bool green(int32_t pair) { return shows(pairCellRect(matrix->getCells(), pair, rect.width()), 8); }

  EditorHarness harness{EditorHarness::plugEditorOptions()};
  testsupport::HarnessEffect* fx = nullptr;
  KitHarness* kit = nullptr;
  CRect rect;
  RoutingMatrix* matrix = nullptr;
};

TEST_F(MatrixTest, AGroupCellTogglesItsBitAndReportsEachChange) {
  mount(6);
  EXPECT_FLOAT_EQ(matrix->getCells().width, 53.75f);
  EXPECT_NEAR(matrix->getCells().height, 35.5714, 1e-4);
  const int32_t before = fx->getGroupMask(2);
  EXPECT_TRUE(red(2, 2));
  EXPECT_FALSE(red(2, 4));
  const CPoint cell = cellCentre(2, 4);
  kit->click(cell.h, cell.v);
  EXPECT_EQ(fx->getGroupMask(2), before ^ (1 << 4));
  redraw();
  EXPECT_TRUE(red(2, 4));
  kit->click(cell.h, cell.v);
  EXPECT_EQ(fx->getGroupMask(2), before);
  const auto changes = kit->listener().changes();
  ASSERT_EQ(changes.size(), 2u);
  for (const auto& c : changes) EXPECT_EQ(c.control, matrix);
  // Clicks on names, the corner and outside the cells change nothing.
  kit->listener().clear();
  for (const CPoint& p : {cellCentre(-1, 3), cellCentre(-1, -1), cellCentre(7, 2), cellCentre(3, 6)})
    kit->click(p.h, p.v);
  EXPECT_TRUE(kit->listener().changes().empty());
  for (int32_t g = 0; g < 8; ++g) EXPECT_EQ(fx->getGroupMask(g), g == 2 ? before : 1 << g) << g;
}

TEST_F(MatrixTest, TheMidSideCellOfAChannelTogglesItsPairAndBothRowsShowIt) {
  mount(6);
  const int32_t pairs = fx->syncMidSidePairs();
  const CPoint cell = cellCentre(6, 3);
  harness.host().calls.clear();
  kit->click(cell.h, cell.v);
  EXPECT_EQ(fx->syncMidSidePairs(), pairs ^ 2);
  EXPECT_EQ(kit->listener().changes().size(), 1u);
  EXPECT_TRUE(harness.gesturesBalanced());
  EXPECT_FALSE(harness.host().edits().empty());
  redraw();
  for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(green(p), (((pairs ^ 2) >> p) & 1) != 0) << p;
  EXPECT_TRUE(green(1));
  // The green cell spans both rows of the pair: the centres of rows 3 and 4 of the column are inside it.
  for (int32_t row : {2, 3}) {
    const CPoint p = cellCentre(6, row);
    EXPECT_GT((kit->pixel(p.h, p.v) >> 8) & 0xFF, 100u) << row;
  }
  // The other row of the pair switches it back.
  const CPoint other = cellCentre(6, 2);
  kit->click(other.h, other.v);
  EXPECT_EQ(fx->syncMidSidePairs(), pairs);
}

TEST_F(MatrixTest, RenamingAGroupStoresTheNameAnnouncesItAndTheHeaderShowsIt) {
  mount(6);
  const MatrixCells c = matrix->getCells();
  const CRect header(CCoord(rect.left + 2 * c.width), rect.top + 2, CCoord(rect.left + 3 * c.width - 2),
                     CCoord(rect.top + c.height - 1));
  const std::vector<uint32_t> before = kit->pixels(header);
  const CPoint at = cellCentre(1, -1);
  kit->click(at.h, at.v);
  ASSERT_TRUE(matrix->getNameEditor()->isEditing());
  EXPECT_EQ(matrix->getNameEditor()->getTag(), 1);
  // The field opens on the current name.
  EXPECT_EQ(std::string(matrix->getNameEditor()->getEditingText()), fx->getGroupName(1));
  clearField();
  kit->typeThenReturn("Drums");
  EXPECT_FALSE(matrix->getNameEditor()->isEditing());
  EXPECT_EQ(fx->getGroupName(1), "Drums");
  PlugEd* editor = harness.plugEd();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->cachedValue(kGUIGroupNamesChanged), 1.0f);
  redraw();
  EXPECT_NE(kit->pixels(header), before);

  // A long name stays inside its cell; a click elsewhere commits an open edit first.
  const CRect neighbour(CCoord(rect.left + 3 * c.width + 1), rect.top + 2,
                        CCoord(rect.left + 4 * c.width - 2), CCoord(rect.top + c.height - 1));
  const std::vector<uint32_t> beside = kit->pixels(neighbour);
  kit->click(at.h, at.v);
  clearField();
  kit->type("A much longer group name than fits");
  const CPoint cell = cellCentre(4, 4);
  kit->click(cell.h, cell.v);
  EXPECT_EQ(fx->getGroupName(1), "A much longer group name than fits");
  redraw();
  EXPECT_EQ(kit->pixels(neighbour), beside);

  // A rename under a tag outside the channel count, or from another control, is ignored.
  matrix->getNameEditor()->setTag(6);
  matrix->getNameEditor()->setText("Nope");
  matrix->valueChanged(matrix->getNameEditor());
  matrix->getNameEditor()->setTag(-1);
  matrix->valueChanged(matrix->getNameEditor());
  CControl stranger(CRect(0, 0, 1, 1), nullptr, 2);
  matrix->valueChanged(&stranger);
  for (int32_t g : {0, 2, 5, 6, 7}) EXPECT_NE(fx->getGroupName(g), "Nope") << g;
  EXPECT_EQ(fx->getGroupName(1), "A much longer group name than fits");
}

TEST(MatrixStereo, StereoAndMonoShowNothingAndIgnoreClicks) {
  for (int32_t channels : {2, 1}) {
    SCOPED_TRACE(channels);
    EditorHarness local{EditorHarness::plugEditorOptions()};
    Plug& effect = local.addEffect(channels);
    KitHarness& view = local.viewFrame(450, 270);
    auto* m = view.add(
        new RoutingMatrix(CRect(10, 10, 440, 260), &view.listener(), -1, &effect, getFont("FUTURAB")));
    view.frame().invalid();
    view.pump();
    for (uint32_t p : view.pixels(CRect(10, 10, 440, 260))) ASSERT_EQ(p & 0xFFFFFFu, 0u);
    const int32_t pairs = effect.syncMidSidePairs();
    for (int32_t x = 15; x < 440; x += 20)
      for (int32_t y = 15; y < 260; y += 20) view.click(x, y);
    EXPECT_TRUE(view.listener().events.empty());
    EXPECT_EQ(effect.syncMidSidePairs(), pairs);
    for (int32_t g = 0; g < 8; ++g) EXPECT_EQ(effect.getGroupMask(g), 1 << g);
    EXPECT_FALSE(m->getNameEditor()->isEditing());
  }
}

TEST(MatrixOddChannels, TheLastChannelsMidSideCellDoesNothing) {
  for (int32_t channels : {3, 5, 7}) {
    SCOPED_TRACE(channels);
    EditorHarness harness{EditorHarness::plugEditorOptions()};
    Plug& effect = harness.addEffect(channels);
    KitHarness& kit = harness.viewFrame(450, 270);
    const CRect rect(10, 10, 440, 260);
    auto* m = kit.add(new RoutingMatrix(rect, &kit.listener(), -1, &effect, getFont("FUTURAB")));
    const MatrixCells c = m->getCells();
    const auto centre = [&](int32_t row) {
      return CPoint(CCoord(rect.left + (channels + 1.5) * c.width),
                    CCoord(rect.top + (row + 1.5) * c.height));
    };
    const int32_t pairs = effect.syncMidSidePairs();
    const CPoint last = centre(channels - 1);
    kit.click(last.h, last.v);
    EXPECT_EQ(effect.syncMidSidePairs(), pairs);
    EXPECT_TRUE(kit.listener().changes().empty());
    // The pair before it still works.
    const CPoint first = centre(channels - 2);
    kit.click(first.h, first.v);
    EXPECT_EQ(effect.syncMidSidePairs(), pairs ^ (1 << ((channels - 2) / 2)));
    EXPECT_EQ(kit.listener().changes().size(), 1u);
  }
}

TEST_F(MatrixTest, SevenOneCellsShowWhereTheArithmeticPutsThem) {
  mount(8, CRect(8, 8, 474, 316));
  fx->setGroupMask(0, 0x03);  // group 1: L and R
  fx->setGroupMask(5, 0xF0);  // group 6: the four rear and side channels
  fx->setMidSidePairs(0x4);   // pair 2: channels 4 and 5
  redraw();
  const int32_t masks[8] = {0x03, 0x02, 0x04, 0x08, 0x10, 0xF0, 0x40, 0x80};
  for (int32_t g = 0; g < 8; ++g)
    for (int32_t ch = 0; ch < 8; ++ch) EXPECT_EQ(red(g, ch), ((masks[g] >> ch) & 1) != 0) << g << "," << ch;
  for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(green(p), p == 2) << p;
  // White grid lines between the cells, and the "M/S" header drawn.
  const MatrixCells c = matrix->getCells();
  EXPECT_EQ(kit->pixel(CCoord(rect.left + 3 * c.width - 1), rect.top + 100) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(kit->pixel(rect.left + 100, CCoord(rect.top + int32_t(3 * c.height))) & 0xFFFFFFu, 0xFFFFFFu);
  int32_t lit = 0;
  const CRect msHeader(CCoord(rect.right - c.width + 1), rect.top + 2, rect.right - 2,
                       CCoord(rect.top + c.height - 1));
  for (uint32_t p : kit->pixels(msHeader)) lit += (p & 0xFF) > 128;
  EXPECT_GT(lit, 10);
}

// ---- The sound follows a toggle at once

TEST(MatrixSound, AGroupToggleFiltersTheNewlyAddedChannelInTheNextBlock) {
  EditorHarness harness{EditorHarness::plugEditorOptions()};
  testsupport::HarnessEffect& fx = harness.addEffect(6);
  KitHarness& kit = harness.viewFrame(450, 270);
  const CRect rect(10, 10, 440, 260);
  auto* m = kit.add(new RoutingMatrix(rect, &kit.listener(), -1, &fx, getFont("FUTURAB")));
  // Band 0: a 12 dB peak at 1 kHz in group 3 alone (channel 2 by default).
  const auto units = [&](int32_t index, float v) { fx.setParameter(index, fx.valueToNormalised(index, v)); };
  units(bandParam(0, kBandType), 1.0f);
  units(bandParam(0, kBandFrequency), 1000.0f);
  units(bandParam(0, kBandGain), 12.0f);
  units(bandParam(0, kBandQ), 1.0f);
  units(bandParam(0, kBandGroups), float(1 << (7 - 2)));
  units(bandParam(0, kBandState), 2.0f);
  constexpr int32_t kFrames = 4096;
  std::vector<std::vector<float>> in(6, std::vector<float>(kFrames)), out(6, std::vector<float>(kFrames));
  for (int32_t i = 0; i < kFrames; ++i)
    for (auto& ch : in)
      ch[std::size_t(i)] = 0.25f * float(std::sin(2 * M_PI * 1000.0 * i / fx.getSampleRate()));
  std::vector<float*> ip, op;
  for (int32_t c = 0; c < 6; ++c) {
    ip.push_back(in[std::size_t(c)].data());
    op.push_back(out[std::size_t(c)].data());
  }
  // Peak of the second half of the next block on a processing channel (the host's order differs).
  const auto peakOfBlock = [&](int32_t processing) {
    const int32_t channel = fx.getHostChannel(processing);
    fx.processReplacing(ip.data(), op.data(), kFrames);
    float peak = 0;
    for (int32_t i = kFrames / 2; i < kFrames; ++i)
      peak = std::max(peak, std::fabs(out[std::size_t(channel)][std::size_t(i)]));
    return peak;
  };
  // The timer runs any redesign the band's writes left deferred; then the ramps settle.
  fx.updateDsp(true);
  for (int i = 0; i < 4; ++i) peakOfBlock(4);
  EXPECT_NEAR(peakOfBlock(4), 0.25f, 0.01f);
  // One block of all six: the band boosts (+12 dB) only the one channel of its group.
  const auto boosted = [&] {
    fx.processReplacing(ip.data(), op.data(), kFrames);
    int32_t n = 0;
    for (const auto& ch : out) n += *std::max_element(ch.begin() + kFrames / 2, ch.end()) > 0.8f;
    return n;
  };
  EXPECT_EQ(boosted(), 1);

  const MatrixCells c = m->getCells();
  kit.click(CCoord(rect.left + 3.5 * c.width), CCoord(rect.top + 5.5 * c.height));  // group 3, channel 5
  ASSERT_EQ(fx.getGroupMask(2), 0x14);
  // The very next block, with no other write in between.
  EXPECT_GT(peakOfBlock(4), 0.8f);
  EXPECT_EQ(boosted(), 2);
}

}  // namespace
