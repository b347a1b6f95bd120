#include "console/screen/number_form.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace vox {
namespace {

constexpr int kSignificantDigits = 7;

struct Decimal {
  std::string digits;  // d1...dn, no trailing zeros; "0" for zero
  int pointPosition;   // p: digits before the decimal point
};

// The magnitude cut to 7 significant digits, rounding up when the 8th digit of its exact
// decimal expansion is 5 or more.
Decimal ToDecimal(float magnitude) {
  if (magnitude == 0.0f) return {"0", 1};
  // A float's exact decimal expansion never needs more than a few dozen significant digits
  // for the 8th to be right; %.30e prints them without rounding the 8th.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.30e", static_cast<double>(magnitude));
  std::string_view text(buffer);
  const auto exponentAt = text.find('e');
  int exponent = std::stoi(std::string(text.substr(exponentAt + 1)));

  std::string digits;
  for (char c : text.substr(0, exponentAt)) {
    if (c != '.') digits += c;
  }
  // %.30e gives 31 digits, so the 8th is always there.
  const bool roundUp = digits.at(kSignificantDigits) >= '5';
  digits.resize(kSignificantDigits);
  if (roundUp) {
    int i = kSignificantDigits - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {digits, exponent + 1};
}

std::string FixedNotation(const Decimal& d) {
  const int n = static_cast<int>(d.digits.size());
  const int p = d.pointPosition;
  if (p >= n) return d.digits + std::string(p - n, '0');
  if (p > 0) return d.digits.substr(0, p) + "." + d.digits.substr(p);
  return "." + std::string(-p, '0') + d.digits;
}

std::string ExponentNotation(const Decimal& d) {
  std::string text(1, d.digits[0]);
  if (d.digits.size() > 1) text += "." + d.digits.substr(1);
  const int exponent = d.pointPosition - 1;
  std::string digits = std::to_string(std::abs(exponent));
  if (digits.size() < 2) digits.insert(0, "0");
  return text + "E" + (exponent < 0 ? "-" : "+") + digits;
}

}  // namespace

std::string NumberForm(float value) {
  std::string text = std::signbit(value) && value != 0.0f ? "-" : " ";
  if (!std::isfinite(value)) {
    // No step of the program produces one; show something recognisable rather than digits.
    return text + (std::isnan(value) ? "NAN " : "INF ");
  }
  const Decimal d = ToDecimal(std::fabs(value));
  const int n = static_cast<int>(d.digits.size());
  const int p = d.pointPosition;
  text += (p <= kSignificantDigits && p - n >= -kSignificantDigits) ? FixedNotation(d)
                                                                    : ExponentNotation(d);
  return text + " ";
}

}  // namespace vox
