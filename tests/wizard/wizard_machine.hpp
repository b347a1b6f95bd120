#pragma once

#include "dos_machine.hpp"
#include "wizard/wizard.hpp"

namespace vox::test {

// The wizard over a console machine and a scratch drive, as SetupMain builds it.
struct WizardMachine : DosMachine {
  WizardMachine() : w(con, channels, shell) {}
  Wizard w;
};

}  // namespace vox::test
