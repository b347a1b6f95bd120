#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vox {

// Whose sixteen colours the screens are shown in: the terminal's own, or on request the VGA
// colours the screens were drawn for (several terminals' own make bright blue the same as
// blue, and the shaded backdrop vanishes).
enum class Palette { kTerminals, kVga };

// The setting VOXPREP_PALETTE: unset or empty for the terminal's colours, "vga" for the VGA
// colours; nothing for a value it does not know.
std::optional<Palette> PaletteFromSetting(const char* value);

// What sets the terminal's sixteen colours to the VGA values, and what gives it its own
// back: OSC 4 and OSC 104, or on the Linux console its own OSC P and OSC R. Empty for the
// terminal's own palette.
std::string PaletteSetBytes(Palette palette, std::string_view term);
std::string PaletteResetBytes(Palette palette, std::string_view term);

}  // namespace vox
