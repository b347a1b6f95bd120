#pragma once

namespace vox {

// Makes sure that descriptors 0, 1 and 2 are open, on /dev/null where one is closed, so that
// no file the program opens later (the signal pipe, a DOS file) takes the place of standard
// input or output. A closed input then ends the run as an input that has ended does. Called
// first thing in main.
void OpenStandardDescriptors();

}  // namespace vox
