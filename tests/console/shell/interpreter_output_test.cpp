// The interpreter's output cut into lines as it comes in pieces: line ends, characters split
// between pieces, and each byte searched for a line end only once.
#include "console/shell/interpreter_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vox::test {
namespace {

struct Taken {
  std::vector<std::string> lines;
  std::string rest;
};

// Appends each piece and takes the lines ended so far after each; then the rest.
Taken Take(const std::vector<std::string>& pieces) {
  InterpreterOutput output;
  Taken taken;
  for (const std::string& piece : pieces) {
    output.append(piece);
    while (auto line = output.takeLine()) taken.lines.push_back(*line);
  }
  taken.rest = output.takeRest();
  return taken;
}

TEST(InterpreterOutput, CutsLinesAtTheirLineFeedsWhereverThePiecesEnd) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
    std::string rest;
  };
  const Case cases[] = {
      {{"one\ntwo\n"}, {"one", "two"}, ""},
      {{"a\r\nb\r\n"}, {"a", "b"}, ""},  // CR LF is one line end
      {{"a\r", "\nb"}, {"a"}, "b"},      // also split between two pieces
      {{"a\rb\n"}, {"a\rb"}, ""},        // a carriage return alone stays
      {{"hel", "lo\nwor", "ld"}, {"hello"}, "world"},
      {{"\n\n", "", "\n"}, {"", "", ""}, ""},
      {{"no end"}, {}, "no end"},
  };
  for (const Case& k : cases) {
    const Taken taken = Take(k.pieces);
    EXPECT_EQ(taken.lines, k.lines) << testing::PrintToString(k.pieces);
    EXPECT_EQ(taken.rest, k.rest) << testing::PrintToString(k.pieces);
  }
}

TEST(InterpreterOutput, WhatWaitsForAnAnswerKeepsBackACharacterNotYetWhole) {
  struct Case {
    std::string open;
    std::string shown;  // while the rest of the character is still to come
  };
  const Case cases[] = {
      {"Overwrite (Yes/No)? ", "Overwrite (Yes/No)? "},
      {"caf\xc3", "caf"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"\xe2\x82", ""},
      {"x\xe2\x82\xac", "x\xe2\x82\xac"},
      {"x\xf0\x9f\x98", "x"},
  };
  for (const Case& k : cases) {
    InterpreterOutput output;
    output.append("done\n" + k.open);
    EXPECT_EQ(output.takeLine(), "done");
    EXPECT_EQ(output.takeWaiting(), k.shown) << k.open;
    EXPECT_EQ(output.takeRest(), k.open.substr(k.shown.size())) << k.open;
  }
  // The character finished by the next piece ends up whole in its line.
  InterpreterOutput output;
  output.append("caf\xc3");
  EXPECT_EQ(output.takeWaiting(), "caf");
  output.append("\xa9!\n");
  EXPECT_EQ(output.takeLine(), "\xc3\xa9!");
}

TEST(InterpreterOutput, SearchesEachByteForALineEndOnce) {
  struct Case {
    const char* what;
    std::string piece;
    int pieces;
  };
  const Case cases[] = {
      {"ten megabytes without a line end", std::string(512, 'x'), 20480},
      {"a line end in every piece", std::string(300, 'y') + "\n" + std::string(211, 'y'), 2048},
  };
  for (const Case& k : cases) {
    InterpreterOutput output;
    std::size_t lineBytes = 0;
    for (int i = 0; i < k.pieces; ++i) {
      output.append(k.piece);
      while (auto line = output.takeLine()) lineBytes += line->size() + 1;
    }
    output.append("\n");
    while (auto line = output.takeLine()) lineBytes += line->size() + 1;
    const std::size_t total = k.piece.size() * static_cast<std::size_t>(k.pieces) + 1;
    EXPECT_EQ(output.bytesSearched(), total) << k.what;
    EXPECT_EQ(lineBytes, total) << k.what;  // every byte came out, in whole lines
    EXPECT_EQ(output.takeRest(), "") << k.what;
  }
}

}  // namespace
}  // namespace vox::test
