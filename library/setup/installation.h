// The installation of the program: every hook that an upper layer lends a lower one (the checked
// open and the checked steps under the table directory and the integrity routines, the library's
// own tables, the settings stores' editors, the program threads' start routines) is wired here, in
// one place, and unwired at the installation's end. The layers above the library (the formula
// vocabulary, the shell, the subsystems' procedures) hand in their own parts; the program builds
// the installation in main() and the tests through one fixture (library/testing/installed_program.h).
//
//   lib::Installation installation({formulaPart, dictionaryPart});
//   ... run the program ...
//   // at the end of scope: the parts unwired in reverse order, then the library's own hooks
//
// One installation at a time. The program threads' start routines (each thread's binding scope and
// globals) stay for the process once made: they keep no state of an installation.
#pragma once

#include <functional>
#include <vector>

namespace lib {

// A layer's share of the installation: wire runs at the installation's start after the library's
// own hooks, unwire at its end before them (either may be empty).
struct InstallationPart {
    std::function<void()> wire;
    std::function<void()> unwire = {};
};

class Installation {
public:
    explicit Installation(std::vector<InstallationPart> parts = {});
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    // Whether an installation is in force.
    static bool active();

private:
    std::vector<InstallationPart> parts_;
};

} // namespace lib
