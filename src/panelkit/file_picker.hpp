#pragma once

#include <cstdint>
#include <string>

#include "console/console.hpp"
#include "console/dos/channels.hpp"
#include "console/shell/shell.hpp"

namespace vox {

// Lists the files matching `spec` in a framed window and lets the user choose one: the arrows,
// PgUp, PgDn, Home and End move the selection; F2 changes the drive (A to F), F3 the
// specification; ENTER on a folder enters it, on the closing " ." entry goes back to the root;
// ENTER on a file returns it in `choice` exactly as listed (" NAME.EXT     "), ESC returns an
// empty `choice`. The listing comes from the command interpreter through DIRDAT.LST in the
// current directory, read on channel 6 and deleted. `extra` is not read.
void PickFile(Console& con, Channels& channels, Shell& shell, std::string& spec,
              std::string& choice, const std::string& extra, float top, float left, float bottom,
              float right);

// `found` becomes 1 when the listing of `spec` holds a line equal to `spec`, else 0. Closes
// every channel first.
void FileExists(Console& con, Channels& channels, Shell& shell, const std::string& spec,
                std::int16_t& found);

// The start (from 1) of the `occurrence`-th match of `sought` in `text`, matches allowed to
// overlap; 0 when there is no such match or `sought` is empty.
void FindOccurrence(const std::string& text, const std::string& sought, float occurrence,
                    float& position);

}  // namespace vox
