#pragma once

#include <string>

#include "wizard/wizard.hpp"

namespace vox {

// VOXRUN.CFG into the directory `path`, used as typed: one CR LF line for each of the 30
// entries, with a mark "o" on row 11 for every line written.
void WriteCfgFile(Wizard& w, const std::string& path);

// The default TINTS.DAT into the directory `path`: the numbers 0 to 15 three times, then 0 to
// 6, one number line each, with a mark "o" on row 14 for every line.
void WriteDefaultTints(Wizard& w, const std::string& path);

// The last three screens of the run.
void DataWriteScreen(Wizard& w);
void FileTransferScreen(Wizard& w);
void FinalMessageScreen(Wizard& w);

}  // namespace vox
