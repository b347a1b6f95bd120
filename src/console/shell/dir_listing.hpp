#pragma once

#include <string>
#include <vector>

#include "console/dos/dos_path.hpp"
#include "console/dos/drive_folder.hpp"

namespace vox {

// What DIR shows of a folder's entries: those that match `pattern` and the attribute switches
// (/AD folders only, /A-D files only), in the order of the /O switches (N name, E extension,
// S size, D date, G folders first; "-" reverses the key after it; the group always comes first,
// so that "/ON /O-G" lists the files by name, then the folders by name). `switches` are upper
// case, without their slash; `entries` come sorted by name.
std::vector<DosEntry> SelectForListing(const std::vector<DosEntry>& entries,
                                       const std::string& pattern,
                                       const std::vector<std::string>& switches);

// The lines of DIR for entries already selected: with /B only their names, else the classic
// heading, one line each (name, extension, size or <DIR>, date and time) and the count of
// files and bytes.
std::vector<std::string> ListingLines(const DosPath& folder, const std::vector<DosEntry>& entries,
                                      bool bare);

}  // namespace vox
