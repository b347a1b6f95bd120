// The frames of the typical run, drawn for each kind of terminal the renderer knows and read
// back through a model of that terminal: every cell of every frame as the console has it, and
// no sequence the terminal does not understand.
#include <gtest/gtest.h>

#include "byte_floor.hpp"
#include "console/terminal/tty/ansi_model.hpp"
#include "console/terminal/tty/families.hpp"
#include "console/terminal/tty/paint_plan.hpp"
#include "console/terminal/tty/renderer.hpp"
#include "console/terminal/tty/terminfo.hpp"
#include "console/terminal/tty/typical_walk.hpp"

namespace vox::test {
namespace {

class TypicalWalk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { frames_ = &TypicalWalkFrames(); }

  // Replays every frame; returns the bytes written.
  static std::size_t Replay(const Family& family, const TerminalFeatures& features) {
    Renderer renderer(features);
    AnsiModel model(kScreenColumns, kScreenRows, family.rules);
    std::size_t bytes = 0;
    auto feed = [&](const std::string& out) {
      model.feed(out);
      bytes += out.size();
    };
    feed(renderer.begin());
    for (std::size_t i = 0; i < frames_->size(); ++i) {
      const Screen& screen = (*frames_)[i].screen;
      // Halfway, the terminal is resized and everything is drawn again.
      if (i == frames_->size() / 2) renderer.invalidate();
      feed(renderer.frame(screen));
      const auto wrong = DifferenceFrom(model, screen);
      EXPECT_EQ(wrong, std::nullopt) << family.rules.name << ", frame " << i;
      EXPECT_TRUE(model.faults().empty())
          << family.rules.name << ", frame " << i << ": " << model.faults().front();
      if (wrong || !model.faults().empty()) break;
    }
    return bytes;
  }

  static const std::vector<WalkFrame>* frames_;
};

const std::vector<WalkFrame>* TypicalWalk::frames_ = nullptr;

TEST_F(TypicalWalk, ShowsEveryCellOnEachKindOfTerminal) {
  ASSERT_GT(frames_->size(), 20u);
  EXPECT_EQ(frames_->back().keysTaken, static_cast<int>(TypicalWalkKeys().size()) - 1);
  for (const Family& family : kFamilies) {
    Replay(family, AsAnswered(family.rules, KnownFeatures(family.term)));
  }
}

TEST_F(TypicalWalk, ShowsEveryCellWithWhatThisHostsTerminfoSays) {
  int found = 0;
  for (const Family& family : kFamilies) {
    const auto entry = ReadTerminfo(family.term, TerminfoFolders());
    if (!entry) continue;
    ++found;
    Replay(family, AsAnswered(family.rules, FeaturesFor(family.term, entry)));
  }
  if (found == 0) GTEST_SKIP() << "no terminfo entries on this host";
}

TEST_F(TypicalWalk, EachPlanCountsTheBytesItWrites) {
  for (const Family& family : kFamilies) {
    PaintRules rules{AsAnswered(family.rules, KnownFeatures(family.term)), GlyphTable(), true};
    PaintCosts costs(rules);
    PaintPlanner planner(rules, costs);
    Glass glass;
    for (std::size_t i = 0; i < frames_->size(); ++i) {
      const Screen& screen = (*frames_)[i].screen;
      const PaintPlan plan = planner.plan(glass, screen);
      std::string out;
      GlassWriter writer(rules, glass, out);
      CarryOut(plan, screen, writer);
      ASSERT_EQ(static_cast<int>(out.size()), plan.cost) << family.rules.name << ", frame " << i;
      for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenColumns; ++c) {
          ASSERT_TRUE(glass.knows(r, c) && rules.looksSame(glass.at(r, c), screen.at(r, c)))
              << family.rules.name << ", frame " << i << ": row " << r << ", column " << c;
        }
      }
    }
  }
}

// The floor of the benchmark: no frame costs less than it, and the whole run little more.
TEST_F(TypicalWalk, NoFrameBelowTheFloorAndTheWholeRunWithinThreePerCentOfIt) {
  for (const std::size_t which : {std::size_t{0}, std::size_t{2}, std::size_t{4}}) {
    const Family& family = kFamilies[which];
    const TerminalFeatures features = AsAnswered(family.rules, KnownFeatures(family.term));
    Renderer renderer(features);
    const voxbench::ByteFloor floor(voxbench::FloorTerminalFor(features), kScreenColumns,
                                    kScreenRows);
    voxbench::ByteFloor::Glass glass = floor.unknown();
    std::size_t ours = 0, least = 0;
    for (std::size_t i = 0; i < frames_->size(); ++i) {
      const Screen& screen = (*frames_)[i].screen;
      std::vector<Cell> cells;
      for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenColumns; ++c) cells.push_back(screen.at(r, c));
      }
      const std::size_t bytes = renderer.frame(screen).size();
      const std::size_t atLeast = floor.step(glass, cells);
      EXPECT_GE(bytes, atLeast) << family.rules.name << ", frame " << i;
      ours += bytes;
      least += atLeast;
    }
    EXPECT_LE(ours * 100, least * 103) << family.rules.name << ": " << ours << " against " << least;
  }
}

TEST_F(TypicalWalk, TheOptimisationsTheModelRefusesAreNeeded) {
  // xterm's features on a terminal that erases in its own colours: the erased runs show.
  Family noErase = kFamilies[0];
  noErase.rules.backgroundErase = false;
  Renderer renderer(KnownFeatures(noErase.term));
  AnsiModel model(kScreenColumns, kScreenRows, noErase.rules);
  model.feed(renderer.begin());
  model.feed(renderer.frame(frames_->front().screen));
  EXPECT_NE(DifferenceFrom(model, frames_->front().screen), std::nullopt);
}

}  // namespace
}  // namespace vox::test
