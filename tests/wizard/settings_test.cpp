/*
 * Checks the configuration defaults that SetCfgDefaults writes and the 1-based CfgLines index. The
 * first test builds the full expected table and compares all thirty entries, the second checks
 * each built-in tune by its length, start and end only, and the third checks that only entries 1
 * to 30 are accepted.
 */
#include "wizard/settings.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace vox::test {
namespace {

TEST(CfgDefaults, EveryEntryHasItsDefaultAndTheRestAreEmpty) {
  CfgLines lines;
  SetCfgDefaults(lines);
  // Indexes past the eight listed stay null and read as "" at the comparison below. Index 18 is
  // entry 19 and indexes 20 to 24 are entries 21 to 25, so the tunes fill five consecutive
  // entries.
  const char* expected[CfgLines::kCount] = {"COM1", "2400", "N", "8", "1", "ATDP", "40", "YES"};
  expected[18] = "*.FON";
  for (int i = 0; i < 5; ++i) expected[20 + i] = kTunes[i];
  for (int entry = 1; entry <= CfgLines::kCount; ++entry) {
    const char* want = expected[entry - 1] ? expected[entry - 1] : "";
    EXPECT_EQ(lines(entry), want) << "entry " << entry;
  }
}

TEST(CfgDefaults, TheTunesKeepTheirLengthsAndEnds) {
  struct Case {
    std::size_t length;
    const char* start;
    const char* end;
  };
  const Case cases[] = {{74, "MNT150L8O3EGGG", "L4AL8BL2>C"},
                        {197, "MNT150L8O2DP8>D", "P8FL4E.L8D"},
                        {108, "MNT150L4O2GGAF+", "<BAL2G"},
                        {121, "MST200L8O3E.L16D", "AL4>DEL2G"},
                        {249, "MNT255L4O4GL8GF+", "D<A>D<GEGP4"}};
  for (int i = 0; i < 5; ++i) {
    const std::string tune = kTunes[i];
    EXPECT_EQ(tune.size(), cases[i].length) << "tune " << i + 1;
    // rfind with position 0 can only match at the very start, so it gives 0 when the tune begins
    // with the prefix and npos otherwise.
    EXPECT_EQ(tune.rfind(cases[i].start, 0), 0u) << "tune " << i + 1;
    EXPECT_EQ(tune.substr(tune.size() - std::strlen(cases[i].end)), cases[i].end);
  }
}

TEST(CfgLines, AreNumberedOneToThirty) {
  CfgLines lines;
  lines(1) = "first";
  lines(30) = "last";
  EXPECT_EQ(lines(1), "first");
  EXPECT_EQ(lines(30), "last");
  // Entries are numbered from 1, so both 0 and one past thirty must throw rather than reach a
  // neighbouring slot.
  EXPECT_THROW(lines(0), std::out_of_range);
  EXPECT_THROW(lines(31), std::out_of_range);
}

}  // namespace
}  // namespace vox::test
