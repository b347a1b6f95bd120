// The number form of any single-precision value and any 16-bit integer. Its text reads back as
// the value rounded to 7 significant digits (an 8th digit of 5 or more rounding up), worked
// out here from the value's exact decimal expansion, digit by digit; it is written in fixed
// notation exactly when the rules say so, with the sign position, one trailing blank and the
// exponent in two digits (three from 100).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/screen/number_form.hpp"
#include "fuzz_support.hpp"

namespace vox::fuzz {
namespace {

// A decimal as its significant digits (no zeros at either end; "0" for zero) and the place of
// the point: the value is 0.d1d2... times 10 to the `point`.
struct Decimal {
  std::string digits;
  int point = 0;
  friend bool operator==(const Decimal&, const Decimal&) = default;
};

Decimal Normal(std::string digits, int point) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return {"0", 1};
  point -= static_cast<int>(first);
  digits.erase(0, first);
  digits.erase(digits.find_last_not_of('0') + 1);
  return {digits, point};
}

// Multiplies a decimal integer (its digits, most significant first) by a small number.
void MultiplyBy(std::string& digits, int factor) {
  int carry = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    const int product = (*it - '0') * factor + carry;
    *it = static_cast<char>('0' + product % 10);
    carry = product / 10;
  }
  while (carry > 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
    carry /= 10;
  }
}

// The exact value of a finite float's magnitude: mantissa times a power of two, as digits.
Decimal Exact(float value) {
  int exponent = 0;
  const float fraction = std::frexp(std::fabs(value), &exponent);  // value = fraction * 2^e
  // 24 bits of mantissa (fewer for the smallest values) as a whole number.
  auto mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
  exponent -= 24;
  std::string digits = std::to_string(mantissa);
  int tens = 0;  // the value is `digits` times 10 to the `tens`
  for (; exponent > 0; --exponent) MultiplyBy(digits, 2);
  for (; exponent < 0; ++exponent, --tens) MultiplyBy(digits, 5);  // n / 2 = 5n / 10
  return Normal(digits, static_cast<int>(digits.size()) + tens);
}

Decimal RoundedTo7(Decimal exact) {
  if (exact.digits.size() <= 7) return exact;
  const bool up = exact.digits[7] >= '5';
  std::string digits = exact.digits.substr(0, 7);
  int point = exact.point;
  if (up) {
    int i = 6;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
      ++point;
    }
  }
  return Normal(digits, point);
}

// Reads a number form's digits back; checks its shape on the way.
Decimal ReadBack(const std::string& text, bool& exponentForm) {
  Check(text.size() >= 3 && text.back() == ' ' && (text[0] == ' ' || text[0] == '-'),
        "no sign position or no trailing blank: \"" + text + "\"");
  const std::string body = text.substr(1, text.size() - 2);
  const std::size_t e = body.find('E');
  exponentForm = e != std::string::npos;
  const std::string mantissa = body.substr(0, e);
  int shift = 0;
  if (exponentForm) {
    const std::string exponent = body.substr(e + 1);
    Check(exponent.size() >= 3 && (exponent[0] == '+' || exponent[0] == '-'),
          "an exponent without its sign: \"" + text + "\"");
    const std::string digits = exponent.substr(1);
    Check(digits.find_first_not_of("0123456789") == std::string::npos &&
              (digits.size() == 2 || (digits.size() == 3 && digits[0] != '0')),
          "an exponent not in two digits (three from 100): \"" + text + "\"");
    shift = std::stoi(digits) * (exponent[0] == '-' ? -1 : 1);
    Check(mantissa.size() == 1 || (mantissa.size() > 2 && mantissa[1] == '.'),
          "an exponent form not d.ddd: \"" + text + "\"");
  }
  const std::size_t dot = mantissa.find('.');
  std::string digits = mantissa;
  if (dot != std::string::npos) digits.erase(dot, 1);
  Check(!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos,
        "not a number: \"" + text + "\"");
  const int before = static_cast<int>(dot == std::string::npos ? mantissa.size() : dot);
  return Normal(digits, before + shift);
}

}  // namespace
}  // namespace vox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vox;
  using namespace vox::fuzz;
  if (size < 2) return 0;
  std::int16_t whole = 0;
  std::memcpy(&whole, data, 2);
  const std::string wholeText = NumberForm(whole);
  Check(wholeText == (whole < 0 ? "-" : " ") + std::to_string(std::abs(int{whole})) + " ",
        "16-bit " + std::to_string(whole) + " gives \"" + wholeText + "\"");
  if (size < 4) return 0;

  float value = 0;
  std::memcpy(&value, data, 4);
  const std::string text = NumberForm(value);
  if (!std::isfinite(value)) return 0;  // no step of the program makes one
  Check((text[0] == '-') == (value < 0), "the sign of " + text);
  bool exponentForm = false;
  const Decimal shown = ReadBack(text, exponentForm);
  const Decimal want = RoundedTo7(Exact(value));
  Check(shown == want, "\"" + text + "\" is not the value to 7 digits, " + want.digits + " at " +
                           std::to_string(want.point));
  const int n = static_cast<int>(want.digits.size());
  const bool fixed = want.point <= 7 && want.point - n >= -7;
  Check(exponentForm != fixed, "the wrong notation: \"" + text + "\"");
  return 0;
}
