#pragma once

#include "console/console.hpp"
#include "console/dos/channels.hpp"

namespace vox {

// The colour configuration screen: eighteen elements of the dialer's screens in four groups,
// each label shown in the scheme's own colours; the arrows move the selection, ENTER edits the
// selected element in the colour picker, Alt+C opens the menu of presets, ESC writes TINTS.DAT
// into the current directory and returns. Every visit starts from the Default Setting.
void ColorSetup(Console& con, Channels& channels);

}  // namespace vox
