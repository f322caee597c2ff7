// The shares of the layers above the library in the program's installation: the formula
// vocabulary with the functions whose work the library's and the shell's windows do, and the
// subsystems' procedures. main() and the tests of the whole program install them alike.
#pragma once

#include "library/setup/installation.h"

#include <vector>

namespace app {

std::vector<lib::InstallationPart> programParts();

} // namespace app
