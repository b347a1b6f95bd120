#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vox {

// What VOXSHOT's command line asks for.
struct ShotOptions {
  std::string script;     // the key script's file; "-" for standard input
  std::string outFolder;  // where the pictures go; empty for none
  bool ansi = false;      // the saved screens also to standard output, as ANSI text
  bool here = false;      // the current folder and the environment's settings, as voxprep

  // Whether a script with marks has somewhere to save its screens.
  bool savesScreens() const { return !outFolder.empty() || ansi; }
};

// Reads the arguments after the program's name, once --help and --version have been
// answered. Throws std::invalid_argument, whose message
// is one line, for anything it cannot take.
ShotOptions ParseShotOptions(const std::vector<std::string_view>& args);

extern const std::string_view kShotUsage;

}  // namespace vox
