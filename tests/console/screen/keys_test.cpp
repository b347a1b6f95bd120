/*
 * Checks AltScanCode's PC scan codes: letters by keyboard row in either case, the top-row digits,
 * minus and equals from 120 to 131, and 0 for other characters.
 */
#include <gtest/gtest.h>

#include "console/screen/keys.hpp"

namespace vox::test {
namespace {

TEST(AltScanCode, FollowsTheKeyboardRows) {
  struct Case {
    char c;
    int code;
  };
  for (Case c : {Case{'q', 16}, Case{'P', 25}, Case{'a', 30}, Case{'l', 38}, Case{'z', 44},
                 Case{'C', 46}, Case{'m', 50}, Case{'1', 120}, Case{'9', 128}, Case{'0', 129},
                 Case{'-', 130}, Case{'=', 131}, Case{'!', 0}, Case{' ', 0}}) {
    EXPECT_EQ(AltScanCode(c.c), c.code) << c.c;
  }
}

}  // namespace
}  // namespace vox::test
