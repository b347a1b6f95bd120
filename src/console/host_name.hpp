#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vox {

// Host names are UTF-8; DOS names are code page 437. A host name is seen by DOS when it is
// valid UTF-8, every character of it exists in code page 437, and what it spells, upper-cased,
// is a name the name rules would make (no dot-files, nothing longer than 8.3, no refused
// character). The same rule decides what can be listed, opened, created and deleted.
std::optional<std::string> DosNameOfHostName(std::string_view hostName);

// The host name a new DOS entry gets: the DOS name's characters in their Unicode forms.
std::string HostNameOfDosName(std::string_view dosName);

}  // namespace vox
