#include "console/fatal_error.hpp"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "console/console.hpp"

namespace vox {
namespace {

struct ErrorRow {
  int number;
  std::string_view message;
};

constexpr ErrorRow kErrorMessages[] = {
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {39, "CASE ELSE expected"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Advanced feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
};

std::string_view BaseName(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// FNV-1a folded to 16 bits: short, stable across builds and machines, and computable by a
// maintainer's script from the file name alone.
std::uint16_t FileCode(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

// Long enough that keys typed just before the failure are not taken as the answer.
constexpr std::chrono::milliseconds kReportPause{500};

// Writes `text` at the cursor as plain output that takes on the colours of the cells it lands
// on, whatever colours the failing step had set: the report reads the same over any screen.
void PrintInScreenColours(Console& con, std::string_view text) {
  for (const char c : text) {
    const std::uint8_t attr = con.screen().at(con.CursorRow(), con.CursorColumn()).attr;
    const int blink = (attr & 0x80) != 0 ? 16 : 0;
    con.SetColor(static_cast<float>((attr & 0x0F) + blink), static_cast<float>((attr >> 4) & 7));
    con.PrintText(std::string_view(&c, 1));
  }
}

}  // namespace

std::string_view ErrorMessage(int number) {
  for (const ErrorRow& row : kErrorMessages) {
    if (row.number == number) return row.message;
  }
  return "Unprintable error";
}

std::string_view ModuleOf(const Site& site) {
  const std::string_view file = site.file_name();
  return file.find("panelkit/") != std::string_view::npos ? "PANELKIT" : "VOXPREP";
}

std::string SiteAddress(const Site& site) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04X:%04X", FileCode(BaseName(site.file_name())),
                static_cast<unsigned>(site.line() & 0xFFFF));
  return buffer;
}

std::string FatalReportLine(int number, const Site& site) {
  std::string module(ModuleOf(site));
  module.resize(8, ' ');
  return std::string(ErrorMessage(number)) + " in module " + module + " at address " +
         SiteAddress(site);
}

void FatalError(Console& con, int number, const Site& site) {
  con.StartNewLine();
  PrintInScreenColours(con, FatalReportLine(number, site));
  con.StartNewLine();
  if (con.Interactive()) {
    con.StartNewLine();
    PrintInScreenColours(con, "Hit any key to return to system");
    con.PauseAndDiscardTypeAhead(kReportPause);
    con.WaitKey();
    con.StartNewLine();
  }
  throw ProgramEnd{0};
}

}  // namespace vox
