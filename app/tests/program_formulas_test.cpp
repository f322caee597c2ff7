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

// Every formula name the installed program does not yet build, and nothing else, still answers
// "Er <name>"; a name that gets built leaves this list.
TEST(ProgramFormulas, TheNamesStillUnbuiltAreExactlyThese)
{
    testdata::InstalledProgram program;
    program.install("programs", app::programParts());
    std::vector<std::string> unbuilt = reports::placeholderNames();
    program.uninstall();
    std::sort(unbuilt.begin(), unbuilt.end());
    std::vector<std::string> expected = {
        // the choice lists and the data cursor
        "GetVNT",
        // the calculator and the small windows
        "STpop", "LCpop", "EditQ", "SelMEM", "BrMEM", "FindRTF",
        // record lookups, SQL values, class instances, the XML transport
        "LookVNT", "GetREC", "GetSQL", "AnyCLS", "XMLio", "CvtCHR",
        // spreadsheets and diagrams
        "XLSwork", "XLScalc", "XLScalcROW", "XLScopy", "XLSfind", "XLSfindALL", "E_", "EP_", "FormXLS", "XlsEX",
        "OutXLS", "SavXLS", "DiagS", "DiagT", "DiagN", "DiagXV", "DiagV", "DiagR",
        // the formula editor
        "Feditor"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(unbuilt, expected);
}

} // namespace
