/*
 * Builds what DIR prints. SelectForListing drops entries by the attribute switches and the
 * pattern, then stable-sorts the rest by the keys SortKeys draws from the /O switches, asking
 * Compare key by key until one differs. ListingLines then turns the chosen entries into the
 * heading, one ListingLine per entry and the totals.
 */
#include "console/shell/dir_listing.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace vox {
namespace {

// One line of the classic listing: name, extension, size or <DIR>, date and time.
std::string ListingLine(const DosEntry& entry) {
  // substr with npos keeps the whole name, so a name without a dot has an empty extension; resize
  // pads with blanks and also cuts, so "README.TXT" gives "README  " and "TXT".
  const auto dot = entry.name.find('.');
  std::string base = entry.name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : entry.name.substr(dot + 1);
  base.resize(8, ' ');
  extension.resize(3, ' ');
  char size[16];
  if (entry.directory) {
    std::snprintf(size, sizeof size, "%-10s", "<DIR>");
  } else {
    std::snprintf(size, sizeof size, "%10llu", static_cast<unsigned long long>(entry.size));
  }
  std::tm local{};
  localtime_r(&entry.written, &local);
  char stamp[32];
  // Hour 0 shows as 12 and 13 as 1: 13:05 prints " 1:05p", midnight "12:00a".
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%02d  %2d:%02d%c", local.tm_mon + 1, local.tm_mday,
                local.tm_year % 100, hour12, local.tm_min, local.tm_hour < 12 ? 'a' : 'p');
  return base + " " + extension + " " + size + " " + stamp;
}

struct SortKey {
  char key;
  bool reversed;
};

// The keys of every /O switch given, the grouping first.
std::vector<SortKey> SortKeys(const std::vector<std::string>& switches) {
  std::vector<SortKey> keys;
  for (const std::string& s : switches) {
    if (s.empty() || s[0] != 'O') continue;
    // A bare /O means "GN", folders first and then by name; a colon is skipped, and "-" applies
    // only to the key right after it, so "O:-S" gives S reversed.
    const std::string spec = s.size() == 1 ? "GN" : s.substr(1);
    bool reversed = false;
    for (char c : spec) {
      if (c == ':') continue;
      if (c == '-') {
        reversed = true;
        continue;
      }
      keys.push_back({c, reversed});
      reversed = false;
    }
  }
  // Moves the G keys to the front, keeping the order of the rest: "/ON /O-G" gives G reversed,
  // then N.
  std::stable_partition(keys.begin(), keys.end(), [](const SortKey& k) { return k.key == 'G'; });
  return keys;
}

// Negative, zero or positive like string compare; an unknown key letter compares equal, so it
// never changes the order.
int Compare(const DosEntry& a, const DosEntry& b, char key) {
  const auto extensionOf = [](const std::string& name) {
    const auto dot = name.find('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
  };
  switch (key) {
    case 'N':
      return a.name.compare(b.name);
    case 'E':
      return extensionOf(a.name).compare(extensionOf(b.name));
    case 'S':
      return a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
    case 'D':
      return a.written < b.written ? -1 : a.written > b.written ? 1 : 0;
    case 'G':
      return (a.directory == b.directory) ? 0 : a.directory ? -1 : 1;
    default:
      return 0;
  }
}

}  // namespace

std::vector<DosEntry> SelectForListing(const std::vector<DosEntry>& entries,
                                       const std::string& pattern,
                                       const std::vector<std::string>& switches) {
  bool foldersOnly = false, filesOnly = false;
  for (const std::string& s : switches) {
    // Given both /AD and /A-D, no entry passes.
    if (s == "AD" || s == "A:D") foldersOnly = true;
    if (s == "A-D" || s == "A:-D") filesOnly = true;
  }
  std::vector<DosEntry> selected;
  for (const DosEntry& entry : entries) {
    if (foldersOnly && !entry.directory) continue;
    if (filesOnly && entry.directory) continue;
    if (MatchesDosPattern(entry.name, pattern)) selected.push_back(entry);
  }
  const std::vector<SortKey> keys = SortKeys(switches);
  // Stable, so entries equal on every key keep the order they came in.
  std::stable_sort(selected.begin(), selected.end(), [&keys](const DosEntry& a, const DosEntry& b) {
    for (const SortKey& k : keys) {
      const int order = Compare(a, b, k.key);
      // Reversal flips only a key that differs: with S reversed, a larger size sorts first.
      if (order != 0) return k.reversed ? order > 0 : order < 0;
    }
    return false;
  });
  return selected;
}

std::vector<std::string> ListingLines(const DosPath& folder, const std::vector<DosEntry>& entries,
                                      bool bare) {
  std::vector<std::string> lines;
  if (bare) {
    for (const DosEntry& entry : entries) lines.push_back(entry.name);
    return lines;
  }
  lines.push_back("");
  lines.push_back(" Volume in drive " + std::string(1, folder.drive) + " has no label");
  lines.push_back(" Directory of " + folder.text());
  lines.push_back("");
  std::uintmax_t bytes = 0;
  int fileCount = 0;
  for (const DosEntry& entry : entries) {
    lines.push_back(ListingLine(entry));
    // Folders are listed but add nothing to the file count or the byte total.
    if (!entry.directory) {
      ++fileCount;
      bytes += entry.size;
    }
  }
  char summary[64];
  std::snprintf(summary, sizeof summary, "%9d file(s) %14llu bytes", fileCount,
                static_cast<unsigned long long>(bytes));
  lines.push_back(summary);
  return lines;
}

}  // namespace vox
