/*
 * Test helpers that build expected keys and decoder inputs in a short form and turn both into
 * text, so a test compares descriptions with EXPECT_EQ and a mismatch prints readable tokens such
 * as "x86 c122" rather than raw structs. X and C wrap scan codes and characters, Pasted and
 * SignalKey build the non-key inputs, and Keys lifts a list of keys into inputs of the key kind.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/terminal/tty/key_decoder.hpp"

namespace vox::test {

inline Key X(int scanCode) { return Key::Extended(static_cast<std::uint8_t>(scanCode)); }
inline Key C(int ch) { return Key::Char(static_cast<std::uint8_t>(ch)); }

inline Input Pasted(std::string text) {
  return Input{Input::Kind::kPaste, false, Key{}, std::move(text)};
}
inline Input SignalKey(int control) {
  return Input{Input::Kind::kSignalKey, false, C(control), {}};
}

// Keys and inputs as short text, so that a failed comparison shows what came.
inline std::string DescribeKey(Key k) {
  return k.isExtended() ? "x" + std::to_string(k.scan) : "c" + std::to_string(k.ch);
}

inline std::string Describe(const std::vector<Key>& keys) {
  std::string text;
  for (Key k : keys) text += DescribeKey(k) + ' ';
  return text;
}

inline std::string DescribeInput(const Input& input) {
  switch (input.kind) {
    case Input::Kind::kKey:
      return DescribeKey(input.key);
    case Input::Kind::kSignalKey:
      return "signal" + std::to_string(input.key.ch);
    case Input::Kind::kPaste: {
      std::string text = "paste[";
      for (const char c : input.text) {
        const auto b = static_cast<unsigned char>(c);
        // Printable ASCII is kept as is; any other byte becomes a backslash and its decimal value,
        // so byte 0x82 prints as \130 and a stray ESC as \27.
        text += b >= 0x20 && b < 0x7F ? std::string(1, c) : "\\" + std::to_string(b);
      }
      return text + "]";
    }
    case Input::Kind::kAnswer:
      // An answer that may also be a key adds "=" and that key's token, as answer[1;2R]=x86.
      return "answer[" + input.text + "]" + (input.answerIsKey ? "=" + DescribeKey(input.key) : "");
  }
  // Reached only when kind holds a value none of the cases names.
  return "?";
}

inline std::string Describe(const std::vector<Input>& inputs) {
  std::string text;
  for (const Input& input : inputs) text += DescribeInput(input) + ' ';
  return text;
}

inline std::vector<Input> Keys(std::vector<Key> keys) {
  std::vector<Input> inputs;
  for (Key k : keys) inputs.push_back(Input::OfKey(k));
  return inputs;
}

}  // namespace vox::test
