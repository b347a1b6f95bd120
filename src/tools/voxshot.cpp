// VOXSHOT: runs VOXPREP without a display from a key script and saves the screens that the
// script marks, as pictures and as cells; also a way to answer the wizard from a file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "console/host_report.hpp"
#include "console/pictures/screen_ansi.hpp"
#include "console/pictures/screen_svg.hpp"
#include "console/pictures/screen_text.hpp"
#include "console/services/settings_check.hpp"
#include "tools/shot/shot_options.hpp"
#include "tools/shot/shot_run.hpp"
#include "wizard/arguments.hpp"

namespace {

// The exit status when the script and the program disagree: the keys ran out first, or keys were
// left over.
constexpr int kScriptDisagrees = 1;

constexpr std::string_view kName = "voxshot";

// A refusal of something the command line names (a script, a folder): one line.
int Refuse(const std::string& message) {
  std::cerr << kName << ": " << message << "\n";
  return vox::kUsageStatus;
}

bool ReadScript(const std::string& name, std::string& text) {
  std::stringstream buffer;
  if (name == "-") {
    buffer << std::cin.rdbuf();
  } else {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    buffer << in.rdbuf();
  }
  // The whole text is read before parsing, so a script that cannot be parsed is refused before the
  // program starts.
  text = buffer.str();
  return true;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // A failed open or write leaves the stream failed, so the flush then tests false.
  return static_cast<bool>(out.flush());
}

bool HasMarks(const std::vector<vox::ScriptStep>& steps) {
  for (const vox::ScriptStep& step : steps) {
    if (step.isMark()) return true;
  }
  return false;
}

}  // namespace

extern char** environ;

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (const auto answered =
          vox::AnswerHelpOrVersion({kName, vox::kShotUsage}, args, std::cout, std::cerr)) {
    return *answered;
  }
  vox::ShotOptions options;
  try {
    options = vox::ParseShotOptions(args);
  } catch (const std::invalid_argument& error) {
    std::cerr << vox::RefusalLine(kName, error.what());
    return vox::kUsageStatus;
  }

  // The name used in messages, with "-" shown as "standard input".
  const std::string scriptName = options.script == "-" ? "standard input" : options.script;
  std::string text;
  if (!ReadScript(options.script, text)) return Refuse("cannot read " + scriptName);
  std::vector<vox::ScriptStep> steps;
  try {
    steps = vox::ParseKeyScript(text);
  } catch (const vox::KeyScriptError& error) {
    // In the form NAME:LINE:COLUMN: MESSAGE, with the line and column the parser reports.
    return Refuse(scriptName + ":" + std::to_string(error.line) + ":" +
                  std::to_string(error.column) + ": " + error.message);
  }
  // Checked before the run so that marks are never taken with nowhere to put them; a script
  // without marks needs neither --out nor --ansi.
  if (HasMarks(steps) && !options.savesScreens()) {
    return Refuse("the script saves screens: say where, with --out DIR or --ansi");
  }
  const std::filesystem::path out(options.outFolder);
  if (!out.empty()) {
    std::error_code error;
    // Made before the run, so that a folder that cannot be made stops voxshot before any key is
    // sent.
    std::filesystem::create_directories(out, error);
    if (error) return Refuse("cannot make " + out.string() + ": " + error.message());
  }

  vox::ShotRun run;
  try {
    if (options.here) {
      const vox::HostSettings host = vox::HostSettings::FromProcess();
      // With --here the environment's drive settings are checked first, as voxprep does.
      if (const auto refusal = vox::RefusedSetting(environ, host.startFolder)) {
        return Refuse(*refusal);
      }
      run = vox::RunKeyScript(steps, host);
    } else {
      // The scratch folder lives only for this branch and is removed when the run returns or
      // throws.
      const vox::StandInDrive drive;
      run = vox::RunKeyScript(steps, drive.settings());
    }
  } catch (const std::exception& error) {
    // A failure to make or fill the scratch folder, or any other standard exception out of the
    // run, becomes one refusal line with status 2.
    return Refuse(error.what());
  }

  // Shots are written in script order; the first file that cannot be written stops the loop with
  // status 2 and leaves the earlier files in place.
  for (const vox::Shot& shot : run.shots) {
    if (!out.empty()) {
      const std::filesystem::path svg = out / (shot.name + ".svg");
      const std::filesystem::path txt = out / (shot.name + ".txt");
      if (!WriteFile(svg, vox::ScreenSvg(shot.screen)))
        return Refuse("cannot write " + svg.string());
      if (!WriteFile(txt, vox::ScreenText(shot.screen)))
        return Refuse("cannot write " + txt.string());
    }
    // Each ANSI screen is headed by its mark, as "@intro".
    if (options.ansi) std::cout << "@" << shot.name << "\n" << vox::ScreenAnsi(shot.screen);
  }
  // As voxprep does: the file and the host's reason that the report on the screen leaves out.
  if (run.failure) std::cerr << vox::HostReport(*run.failure, kName) << "\n";
  // A run that was cut short has no status of its own, so this is checked before the leftover
  // keys.
  if (!run.ended) {
    std::cerr << "voxshot: the script ran out of keys before the program ended\n";
    return kScriptDisagrees;
  }
  if (run.keysLeft > 0) {
    std::cerr << "voxshot: the program ended with " << run.keysLeft
              << " key(s) of the script unread\n";
    return kScriptDisagrees;
  }
  // The status the program ended with, which after a fatal report is its error number.
  return run.status;
}
