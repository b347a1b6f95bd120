// Text that crosses to a host program and back: a command line goes out in UTF-8, so that the
// names in it are the host names the drives use, and what the program prints comes back as
// code page 437 without ever turning into a control code.
#include "console/dos/host_name.hpp"

#include <gtest/gtest.h>

namespace vox::test {
namespace {

TEST(HostText, ACommandLineGoesOutInUtf8) {
  struct Case {
    std::string dos;
    std::string host;
  };
  const Case cases[] = {
      {"MKDIR C:\\COMMS", "MKDIR C:\\COMMS"},
      {"MKDIR C:\\CAF\x90", "MKDIR C:\\CAF\xc3\x89"},
      {"\xc4\xb0", "\xe2\x94\x80\xe2\x96\x91"},  // a box line and a light shade
      {"\xff", "\xc2\xa0"},                      // the last code: a no-break space
      {"A\tB", "A\tB"},                          // codes below 128 as they are
  };
  for (const Case& k : cases) EXPECT_EQ(HostTextOfDosText(k.dos), k.host) << k.dos;
}

TEST(HostText, WhatAProgramPrintsComesBackInCodePage437) {
  struct Case {
    std::string host;
    std::string dos;
  };
  const Case cases[] = {
      {"1 file(s) copied", "1 file(s) copied"},
      {"cr\xc3\xa9\xc3\xa9", "cr\x82\x82"},
      {"\xe2\x94\x80", "\xc4"},
      {"\xe2\x82\xac", "?"},                         // the euro sign: not in the code page
      {"\xe2\x99\xaa", "?"},                         // the glyph of code 13 must not end a line
      {"\xe2\x86\x90", "?"},                         // nor that of 27 start anything
      {"\x82\xc4\xc4 CP437", "\x82\xc4\xc4 CP437"},  // no UTF-8: taken as it is
      {"A\xc3", "A\xc3"},                            // a character cut short
      {"\xed\xa0\x80", "\xed\xa0\x80"},              // a surrogate is no character
      {"tab\tbell\a", "tab\tbell\a"},
  };
  for (const Case& k : cases) EXPECT_EQ(DosTextOfHostText(k.host), k.dos) << k.host;
}

TEST(HostText, EveryCodeAbove127GoesOutAndComesBackTheSame) {
  for (int code = 128; code < 256; ++code) {
    const std::string dos(1, static_cast<char>(code));
    EXPECT_EQ(DosTextOfHostText(HostTextOfDosText(dos)), dos) << code;
  }
}

}  // namespace
}  // namespace vox::test
