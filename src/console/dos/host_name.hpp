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

// Text handed to a host program, such as a command line, so that the names in it are the
// host names the drives use: code page 437 characters as UTF-8; codes below 128 as they are.
std::string HostTextOfDosText(std::string_view text);

// Text a host program printed, for the screen: UTF-8 characters as their code page 437 codes,
// "?" for one the code page lacks or has only among the control codes (a host character must
// not become a line end or a cursor move); bytes that are no UTF-8 are taken as code page 437.
std::string DosTextOfHostText(std::string_view text);

}  // namespace vox
