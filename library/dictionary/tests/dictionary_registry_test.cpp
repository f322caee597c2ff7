// Registering a dictionary by its description, and holding a description against the table
// declarations.
#include "library/dictionary/dictionary_registry.h"

#include "library/dictionary/dictionary.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/installed_program.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The faultless description that the tests below start from. Each call builds a new one, so a test
// can spoil its copy without touching another's. The fault cases reach into it by position
// (columns[0], form.fields[1]), so reordering the entries here changes what they spoil.
lib::DictionaryDescription sound()
{
    lib::DictionaryDescription d;
    d.table = "S4VIDD";
    d.browseProcedure = "BRTEST";
    d.formProcedure = "UPTEST";
    d.columns = {{"П/П", "S4:PP", "@n4"}, {"Вид", "S4:NAME", "@s120", "S4:LVL"}};
    d.orders = {{"S4:KPP", "S4:PP"}};
    // The rule names its column by field, so S4:NAME has to stay among the columns above; a rule
    // for a field that no column shows is a fault.
    d.colours = {{"S4:DEL", 255, -1, 255, -1, "S4:NAME"}};
    d.markField = "S4:DEL";
    // The key is spelt S4:Kpp here and S4:KPP in the sort order; the check has to accept both
    // spellings.
    d.reorderKey = "S4:Kpp";
    d.reorderField = "S4:PP";
    d.form.groups = {{"?Hierarchy"}};
    // The second field refers to the group declared just above. The button has neither a field nor
    // a picture, and that must not count as a fault.
    d.form.fields = {
        {"П/П:", "S4:PP", "@n4b", lib::FieldKind::Spin},
        {.prompt = "Не выбирать", .field = "S4:NS", .kind = lib::FieldKind::Check, .group = "?Hierarchy"},
        {.prompt = ".", .kind = lib::FieldKind::Button, .name = "?Replace"}};
    d.form.numbering = {{"S4:KKOD", "S4:KOD"}};
    return d;
}

// One way to spoil the sound description. The name also becomes the test's name, so it must be
// unique and hold only characters that GoogleTest allows there.
struct FaultCase {
    const char* name;
    std::function<void(lib::DictionaryDescription&)> spoil;
    const char* fault; // the one line expected
};

// GoogleTest finds this function through the namespace of FaultCase and prints the case's name
// with it; without it a failure would show the struct's raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

class DescriptionFaults : public ::testing::TestWithParam<FaultCase> {};

// Guards the cases below: a fault already present in the sound description would add a line to
// their results and make them fail too.
TEST(DescriptionFaults, ASoundDescriptionHasNone)
{
    EXPECT_EQ(lib::dictionaryFaults(sound()), std::vector<std::string>{});
}

TEST_P(DescriptionFaults, AreNamedOneByOne)
{
    lib::DictionaryDescription d = sound();
    GetParam().spoil(d);
    // The whole list is compared, so a case also fails when its one change sets off a second
    // fault.
    EXPECT_EQ(lib::dictionaryFaults(d), std::vector<std::string>{GetParam().fault});
}

// The expected lines count from 1 while the code indexes from 0: spoiling form.fields[1] is
// reported as "form field 2". An unknown main table gives a single line, although the description
// still names many S4 fields that could not be found in it.
INSTANTIATE_TEST_SUITE_P(
    Table, DescriptionFaults,
    ::testing::Values(
        FaultCase{"Table", [](auto& d) { d.table = "S4VIDX"; }, "S4VIDX table: no table S4VIDX"},
        FaultCase{"Lookup", [](auto& d) { d.lookupTables = {"NOSUCH"}; }, "S4VIDD lookup: no table NOSUCH"},
        FaultCase{"ColumnField", [](auto& d) { d.columns[0].field = "S4:PX"; },
                  "S4VIDD column 1: no field S4:PX"},
        FaultCase{"ColumnPicture", [](auto& d) { d.columns[0].picture = "@q4"; },
                  "S4VIDD column 1: no valid picture @q4"},
        FaultCase{"OrderKey", [](auto& d) { d.orders[0].key = "S4:KPX"; }, "S4VIDD order 1: no key S4:KPX"},
        FaultCase{"Locator", [](auto& d) { d.orders[0].locator = "S5:KOD"; },
                  "S4VIDD order 1: no field S5:KOD"},
        FaultCase{"ColourColumn", [](auto& d) { d.colours[0].column = "S4:COMM"; },
                  "S4VIDD colour 1: no column of S4:COMM"},
        FaultCase{"Mark", [](auto& d) { d.markField = "S4:DELL"; }, "S4VIDD deletion mark: no field S4:DELL"},
        FaultCase{"ReorderKey", [](auto& d) { d.reorderKey = "S4:PP"; }, "S4VIDD reorder: no key S4:PP"},
        FaultCase{"Browse", [](auto& d) { d.browseProcedure.clear(); }, "S4VIDD browse: no procedure name"},
        FaultCase{"FormField", [](auto& d) { d.form.fields[0].field = "S4:P"; },
                  "S4VIDD form field 1: no field S4:P"},
        FaultCase{"FormPicture", [](auto& d) { d.form.fields[0].picture = "@n"; },
                  "S4VIDD form field 1: no valid picture @n"},
        FaultCase{"FormGroup", [](auto& d) { d.form.fields[1].group = "?Other"; },
                  "S4VIDD form field 2: no group ?Other"},
        FaultCase{"Numbering", [](auto& d) { d.form.numbering[0].field = "S4:KODE"; },
                  "S4VIDD numbering 1: no field S4:KODE"},
        FaultCase{"LookupRecordTable",
                  [](auto& d) {
                      // S5RISK is a declared table, as the next case shows, but the description
                      // does not list it in lookupTables, and that is the fault expected.
                      d.form.lookups = {{"S5RISK", "S5:KNUM", {{"S5:KOD", "S4:KOD"}}}};
                  },
                  "S4VIDD lookup 1: no lookup table S5RISK"},
        FaultCase{"LookupRecordField",
                  [](auto& d) {
                      // Listing the table first leaves the misspelt S4:KODX as the only fault. In
                      // each pair the lookup table's field stands first and the record's own field
                      // second.
                      d.lookupTables = {"S5RISK"};
                      d.form.lookups = {{"S5RISK", "S5:KNUM", {{"S5:KOD", "S4:KODX"}}}};
                  },
                  "S4VIDD lookup 1: no field S4:KODX"},
        FaultCase{"FormTable", [](auto& d) { d.form.table = "S4VIDD"; },
                  "S4VIDD form: table, rights area and lookup tables are the dictionary's own"},
        FaultCase{"LookupColumn", [](auto& d) { d.columns[0].field = "S41:NAME"; },
                  "S4VIDD column 1: no field S41:NAME"},
        FaultCase{"LookupTable",
                  [](auto& d) {
                      // The list's own lookups follow the same rule as the form's and are reported
                      // in the same words.
                      d.lookups = {{"S4VIDDOC", "S41:KKOD", {{"S41:KOD", "S4:KOD"}}}};
                  },
                  "S4VIDD lookup 1: no lookup table S4VIDDOC"},
        FaultCase{"LookupField",
                  [](auto& d) {
                      // With the table listed, only the source field S4:KODE is left to be
                      // reported.
                      d.lookupTables = {"S4VIDDOC"};
                      d.lookups = {{"S4VIDDOC", "S41:KKOD", {{"S41:KOD", "S4:KODE"}}}};
                  },
                  "S4VIDD lookup 1: no field S4:KODE"},
        FaultCase{"ComputedColumn",
                  [](auto& d) { d.columns[0].text = [](const rt::Record&) { return std::string(); }; },
                  "S4VIDD column 1: computed, yet showing S4:PP"},
        FaultCase{"Tabs",
                  [](auto& d) {
                      // The sound description has one sort order, so the second tab has none to
                      // switch to.
                      d.tabs = {{"1", ""}, {"2", ""}};
                  },
                  "S4VIDD tabs: more tabs than sort orders"},
        FaultCase{"FirstField", [](auto& d) { d.form.firstField = "S4:COMM"; },
                  "S4VIDD form: no field S4:COMM to get the focus first"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegisterDictionary, RegistersItsBrowseAndFormAndKeepsTheDescription)
{
    testdata::InstalledProgram program;
    program.install("registry");
    // The registry keeps the address and makes no copy, as the comparison with &d below shows, so
    // the description must outlive the registration; static storage ensures that.
    static const lib::DictionaryDescription d = sound();
    lib::registerDictionary(d);
    EXPECT_NE(lib::findProcedure("BRTEST"), nullptr);
    EXPECT_NE(lib::findProcedure("UPTEST"), nullptr);
    EXPECT_EQ(lib::registeredDictionaries(), std::vector<const lib::DictionaryDescription*>{&d});
    // Ending the installation empties both the procedure names and the list of dictionaries, so
    // the next test can register the same names again.
    program.uninstall();
    EXPECT_EQ(lib::findProcedure("BRTEST"), nullptr) << "the installation's end forgets them";
    EXPECT_TRUE(lib::registeredDictionaries().empty());
}

// A description registered to be built later is built when one of its names is first looked up.
TEST(RegisterDictionary, ADescriptionLeftForLaterIsBuiltAtTheFirstLookUp)
{
    testdata::InstalledProgram program;
    program.install("registry");
    int built = 0;
    // The builder returns a reference, so the description inside it is static and stays valid
    // after the call.
    lib::registerDictionary([&built]() -> const lib::DictionaryDescription& {
        static const lib::DictionaryDescription d = sound();
        // Stands outside the static's initialisation, so it counts each call of the builder and
        // not just the one that creates the description.
        ++built;
        return d;
    });
    EXPECT_EQ(built, 0);
    EXPECT_NE(lib::findProcedure("UPTEST"), nullptr);
    EXPECT_NE(lib::findProcedure("BRTEST"), nullptr);
    // Two look-ups under different names, UPTEST and then BRTEST, have to share one build.
    EXPECT_EQ(built, 1);
    EXPECT_EQ(lib::registeredDictionaries().size(), 1u);
    program.uninstall();
}

// A form reached from a tree has no list of its own: it registers its form alone.
TEST(RegisterDictionary, AFormWithoutAListRegistersItsFormOnly)
{
    testdata::InstalledProgram program;
    program.install("registry");
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d = sound();
        // An empty browse name alone is a fault, as the "Browse" case shows; without columns it
        // means that there is no list. The colour rules have to go as well, because the S4:NAME
        // column they refer to no longer exists.
        d.browseProcedure.clear();
        d.columns.clear();
        d.colours.clear();
        return d;
    }();
    EXPECT_EQ(lib::dictionaryFaults(d), std::vector<std::string>{});
    lib::registerDictionary(d);
    // The empty browse name must not end up in the registry as a procedure of its own.
    EXPECT_EQ(lib::findProcedure(""), nullptr);
    EXPECT_NE(lib::findProcedure("UPTEST"), nullptr);
    program.uninstall();
}

} // namespace
