// The formula functions over threads, programs, the machine and the work functions, supplied to
// the vocabulary by the installed program.
#include "app/program_parts.h"

#include "library/testing/installed_program.h"
#include "reports/vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ProgramFormulas, AreSuppliedByTheInstalledProgram)
{
    testdata::InstalledProgram program;
    program.install("programs", app::programParts());
    const std::vector<std::string> placeholders = reports::placeholderNames();
    for (const char* name : {"Start1", "Stop1", "CHAIN", "RUN", "RUNEXE", "RUNWIN", "ExDDE", "PopMENU", "Reg",
                             "SysMetrics", "SysInfo", "LocInfo", "Work", "Wrk1"})
        EXPECT_EQ(std::count(placeholders.begin(), placeholders.end(), name), 0) << name;
    program.uninstall();
    const std::vector<std::string> after = reports::placeholderNames();
    EXPECT_EQ(std::count(after.begin(), after.end(), "Work"), 1);
}

} // namespace
