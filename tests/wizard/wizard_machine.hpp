#pragma once

#include "dos_machine.hpp"
#include "wizard/wizard.hpp"

namespace vox::test {

// The wizard over a console machine and a scratch drive, as SetupMain builds it.
struct WizardMachine : DosMachine {
  WizardMachine() : w(con, channels, shell) {}
  Wizard w;

  // Runs steps until the script ends the program; false when it ran out of keys first.
  template <typename F>
  bool runEnds(F&& steps) {
    try {
      steps();
    } catch (const ProgramEnd&) {
      return true;
    }
    return false;
  }
};

}  // namespace vox::test
