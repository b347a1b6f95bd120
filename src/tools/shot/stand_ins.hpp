#pragma once

#include <string_view>

namespace vox {

// A stand-in for one of the product files that the installation copies: its name and bytes.
struct StandInFile {
  std::string_view name;
  std::string_view bytes;
};

// The five stand-ins of the demo folder, built into the program.
extern const StandInFile kStandInFiles[5];

}  // namespace vox
