#include "panelkit/field.hpp"

#include "console/screen/glyphs.hpp"
#include "console/screen/keys.hpp"
#include "console/screen/whole_number.hpp"

namespace vox {
namespace {

struct Format {
  char fill = kMediumShade;
  char characterClass = ' ';
  char caseRule = ' ';
  int escMode = 0;
};

Format ReadFormat(const std::string& format) {
  Format f;
  if (format.size() >= 1) f.fill = format[0];
  if (format.size() >= 2) f.characterClass = format[1];
  if (format.size() >= 3) f.caseRule = format[2];
  if (format.size() >= 4 && format[3] >= '0' && format[3] <= '9') f.escMode = format[3] - '0';
  return f;
}

char ApplyCase(char k, char caseRule) {
  if (caseRule == 'U' && k >= 'a' && k <= 'z') return static_cast<char>(k - 'a' + 'A');
  if (caseRule == 'L' && k >= 'A' && k <= 'Z') return static_cast<char>(k - 'A' + 'a');
  return k;
}

bool IsDigit(char k) { return k >= '0' && k <= '9'; }

// The control characters (codes below 32, and 127) that a field takes no text from: all but
// Backspace, Tab, ENTER and ESC, which have their own meaning (the ESC mode may make ESC an
// ordinary character). Code 0 is how an extended key arrives.
bool IsRefusedControl(char k) {
  const auto code = static_cast<unsigned char>(k);
  if (code >= 32 && code != 127) return false;
  return k != kBackspace && k != kTab && k != kEnter && k != kEsc;
}

bool IsLetter(char k) {
  const char upper = (k >= 'a' && k <= 'z') ? static_cast<char>(k - 'a' + 'A') : k;
  return upper >= 'A' && upper <= 'Z';
}

}  // namespace

FieldEnd EditFieldEnding(Console& con, float width, const std::string& format, std::string& text) {
  const float row = con.CursorRow();
  const float column = con.CursorColumn();
  const Format f = ReadFormat(format);
  // The width as a repeat count; a negative one is refused like any other.
  const int cells = Checked(width, 0, 32767, Site::current());

  auto paint = [&] {
    con.MoveCursor(row, column);
    con.PrintText(std::string(cells, f.fill));
    con.MoveCursor(row, column);
    con.PrintText(text, true);
  };

  paint();
  const FieldKeys open(con);
  for (;;) {
    const float length = static_cast<float>(text.size());
    const std::string key = con.WaitKey();
    char k = key[0];
    // An extended key arrives as the character 0, which must never enter the text; nor may
    // another control character, which would end or cut the line the text is written on.
    if (IsRefusedControl(k)) continue;
    k = ApplyCase(k, f.caseRule);

    if (k == kBackspace) {
      if (length > 0) {
        text.pop_back();
        paint();
      } else {
        con.Beep();
      }
      continue;
    }
    if (k == kTab) text += std::string(6, ' ');
    if (static_cast<float>(text.size()) > width) text.resize(cells);
    if (k == kEnter) return FieldEnd::kEnter;
    if (k == kEsc && f.escMode == 0) {
      text.clear();
      paint();  // the field on the screen shows what the caller goes on with
      return FieldEnd::kEsc;
    }
    if (k == kEsc && f.escMode == 1) continue;

    bool refused = false;
    if ((f.characterClass == '#' || f.characterClass == '*') && IsDigit(k)) refused = true;
    if ((f.characterClass == '@' || f.characterClass == '*') && !IsLetter(k)) refused = true;
    if (length < width && k != kTab && !refused) text += k;
    if (length >= width) con.Beep();
    paint();
  }
}

void EditField(Console& con, float width, const std::string& format, std::string& text) {
  EditFieldEnding(con, width, format, text);
}

}  // namespace vox
