// The program installed for one test: a fresh temporary folder as the data work folder, no table
// names left from an earlier test, and the program's installation (lib::Installation) with the
// parts of the upper layers the test hands in. Every fixture that needs the layers joined builds on
// it, the way the program's main() builds the installation.
#pragma once

#include "library/setup/installation.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testdata {

class InstalledProgram {
public:
    InstalledProgram();
    ~InstalledProgram();

    // Makes the folder ("<temp>/yarven-<kind>-XXXXXX/") and installs the program with the parts.
    void install(std::string_view kind = "data", std::vector<lib::InstallationPart> parts = {});
    // Ends the installation and removes the folder; also done at destruction.
    void uninstall();

    std::string folder; // ends with "/"

private:
    std::unique_ptr<lib::Installation> installation_;
};

} // namespace testdata
