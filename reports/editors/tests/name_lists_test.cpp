// The editors' name lists over a small SYSTAB and ZFF of the test's own, and Wrk1 "LIST"/"FIELD".
#include "reports/editors/name_lists.h"

#include "library/dialogs/job_state.h"
#include "library/memtables/memory_table.h"
#include "library/startup/start_app.h"
#include "library/stores/library_directory.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "library/testing/data_folder.h"
#include "reports/program_functions.h"
#include "runtime/data/table_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reports::editors {
namespace {

// Checks the name lists offered to the editors against small SYSTAB and ZFF tables written afresh
// for each test. SetUp files the Row arrays through fill; the tests then call NameList, ParamList
// or Wrk1 inside onThread and compare the flattened names with a fixed string. SQLMODE, the
// excluded pictures, the store bases, the test mode and memory table 0 are shared state, so they
// are put back once a test has changed them. The rows are chosen so that hidden entries, empty
// names, order numbers and an excluded picture all show in an expected list.
struct Row {
    const char* group;
    int order;
    const char* name;
    const char* description = "";
    int hidden = 0;
    const char* picture = "";
};

// clang-format off
const Row systemRows[] = {
    {"LIST", 1, "GLOBAL", "Глобальные"}, {"LIST", 2, ""}, {"LIST", 3, "SECRET", "", 1},
    {"LISTGLO", 1, "RUNTIME"}, {"LISTSQL", 1, "_S1"}, {"LISTEXCEL", 1, "_E1"},
    {"FUNCVNT", 2, "CarCdr(,,)"}, {"FUNCVNT", 1, "Money(,,)"},
    {"FUNCSELECT", 1, "SELECT"}, {"FUNCUPDATE", 1, "UPDATE"},
    {"_SQ1", 1, "KOD"}, {"OPER", 1, "FIELD"}, {"FUNCHTML", 1, "<b>"},
};
// ZFF: the kind ("1" tables, "2" fields, "3" keys) in `group`, the table in `description`.
const Row functionRows[] = {
    {"1", 1, "S5RISK"}, {"1", 2, "GONE", "", 1},
    {"2", 1, "S5:KOD", "S5RISK", 0, "@S4"}, {"2", 2, "S5:NAME", "S5RISK", 0, "@S60"},
    {"2", 3, "S5:PIC", "S5RISK", 0, "@x"}, {"2", 4, "S5:OLD", "S5RISK", 1, "@S2"},
    {"3", 1, "S5:KNUM", "S5RISK"},
};
// clang-format on

struct ListCase {
    // The kind is accepted in either case: "list" in lower case is expected to build a list just
    // as "LIST" does.
    const char* kind;
    const char* name;
    // FILENEW and ALLNEW are tried under both modes: with 0 the LISTSQL row _S1 comes in before
    // _E1, with 2 it is left out.
    int sqlMode;
    // Order and gaps count. FUNCVNT is filed as CarCdr (2), then Money (1), and must come out as
    // "Money(,,)|CarCdr(,,)"; LIST gives "GLOBAL|" because the row with the empty name stays and
    // the hidden SECRET drops out.
    const char* names; // the entries' names, "|" between them
    const char* answer;
};

// clang-format off
const ListCase listCases[] = {
    {"LIST", "LIST", 2, "GLOBAL|", ""},
    {"list", "FILEAPP", 2, "S5RISK", ""},
    {"FIELD", "S5RISK", 2, "S5:KOD|S5:NAME", ""},
    {"FIELD", "_SQ1", 2, "KOD", ""},
    {"KEY", "S5RISK", 2, "S5:KNUM", ""},
    {"OPER", "", 2, "FIELD", ""},
    {"FUNCVNT", "", 2, "Money(,,)|CarCdr(,,)", ""},
    {"FUNCHTML", "", 2, "<b>", ""},
    {"FILENEW", "", 2, "GLOBAL|S5RISK|_E1", ""},
    {"FILENEW", "", 0, "GLOBAL|S5RISK|_S1|_E1", ""},
    {"ALLNEW", "", 2, "RUNTIME|GLOBAL||S5RISK|_E1", ""},
    {"ALLNEW", "", 0, "RUNTIME|GLOBAL||S5RISK|_S1|_E1", ""},
    {"SELECT", "", 2, "SELECT|UPDATE", ""},
    {"SQLSTART", "", 2, "SELECT|UPDATE", ""},
    {"SQLFUN", "", 2, "UPDATE|SELECT", ""},
    {"TEMP", "", 2, "|T_('ИМЯ')", ""},
    {"NOSUCH", "", 2, "before", "Err: GetList(FUNC) NOSUCH"},
};
// clang-format on

std::string joined(const Names& names)
{
    std::string out;
    // The separator stands before each entry but the first, so an empty first entry shows as a
    // leading "|", as in TEMP. A list of one empty entry gives the same "" as an empty list.
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i ? "|" : "") + names[i].call;
    return out;
}

class NameLists : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        supplyProgramFunctions(true);
        setUp();
        lib::libraryTableFileName(lib::SYSTAB) = folder + "app.S\\!SYSTAB";
        lib::libraryTableFileName(lib::ZFF) = folder + "app.G\\!ZFF";
        // The row of S5:PIC holds "@x" in lower case, so its absence from the FIELD list also
        // shows that case is ignored.
        excludedPictures() = {"@X"};
        onThread([] {
            fill("SYSTAB", lib::SYSTAB, systemRows, [](rt::TableCopy& t, const Row& r) {
                lib::setField(t, "SS_:GR", r.group);
                lib::setFieldNumber(t, "SS_:PP", r.order);
                lib::setField(t, "SS_:VAL", r.name);
                lib::setField(t, "SS_:DESC", r.description);
                lib::setFieldNumber(t, "SS_:HID", r.hidden);
            });
            fill("ZFF", lib::ZFF, functionRows, [](rt::TableCopy& t, const Row& r) {
                lib::setField(t, "ZFF:VID", r.group);
                lib::setFieldNumber(t, "ZFF:PP", r.order);
                lib::setField(t, "ZFF:NAME", r.name);
                lib::setField(t, "ZFF:FILE", r.description);
                lib::setField(t, "ZFF:FM", r.picture);
                lib::setFieldNumber(t, "ZFF:HID", r.hidden);
            });
        });
    }
    void TearDown() override
    {
        // The list cases switch this mode, so it is set to 2 again for whichever test runs next.
        lib::startupGlobals().SQLMODE = 2;
        excludedPictures().clear();
        tearDown();
        supplyProgramFunctions(false);
    }
    template <class Rows, class Set>
    static void fill(const char* label, int number, const Rows& rows, Set set)
    {
        // A failed ASSERT leaves fill only, not the test: the caller goes on with the next table
        // and the failure stays recorded. The macro also requires fill to return void.
        ASSERT_EQ(lib::LibraryTableDirectory("", label, 1, 0), label);
        rt::TableCopy& t = lib::libraryThreadTable(number);
        for (const Row& r : rows) {
            // The same record serves all rows; clearing it keeps the previous row's value out of a
            // field that the setter leaves alone.
            t.record().clear();
            set(t, r);
            ASSERT_EQ(t.add(), 0) << r.name;
        }
        lib::LibraryTableDirectory("", label, 0, 0);
    }
};

TEST_F(NameLists, EveryKindBuildsItsList)
{
    onThread([] {
        lib::keepNamed("ИМЯ", "значение");
        for (const ListCase& c : listCases) {
            lib::startupGlobals().SQLMODE = static_cast<unsigned char>(c.sqlMode);
            // The list starts with an entry of its own: a known kind must replace it, while NOSUCH
            // must answer its error and leave "before" in place.
            Names list{{"before", "", "", ""}};
            EXPECT_EQ(NameList(list, c.kind, c.name), c.answer) << c.kind << " " << c.name;
            EXPECT_EQ(joined(list), c.names) << c.kind << " " << c.name << " SQLMODE " << c.sqlMode;
        }
    });
}

TEST_F(NameLists, EntriesCarryTheirTextsAndTheTablesOpenCount)
{
    onThread([] {
        Names list;
        NameList(list, "LIST", "LIST");
        ASSERT_FALSE(list.empty());
        // The description is padded: ten letters and five spaces make 15 characters, then CR LF.
        EXPECT_EQ(list[0].description, "Глобальные     \r\n");
        NameList(list, "FIELD", "S5RISK");
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].picture, "@S4");
        EXPECT_EQ(list[1].picture, "@S0"); // the risk classes are not open on this thread
        lib::keepNamed("ИМЯ", "значение");
        NameList(list, "TEMP");
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].description, "== Список временных переменных");
        EXPECT_EQ(list[1].description, "значение");
    });
}

TEST_F(NameLists, TheFieldListOfAnEntry)
{
    lib::setStoreBases(folder + "app", folder + "app");
    onThread([] {
        ParamList("S5RISK");
        EXPECT_EQ(joined(nameLists().fields()), "S5:KOD|S5:NAME|S5:KNUM");
        ParamList("S5RISK", true);
        // With true the key S5:KNUM comes first. These names are then also in alphabetical order,
        // so the expected text fits either rule.
        EXPECT_EQ(joined(nameLists().fields()), "S5:KNUM|S5:KOD|S5:NAME");
        ParamList("RUNTIME");
        // An entry without fields must empty the list, not leave the three names of the call
        // before.
        EXPECT_EQ(joined(nameLists().fields()), "");
        ParamList("GLOBAL");
        ASSERT_FALSE(nameLists().fields().empty());
        EXPECT_EQ(nameLists().fields()[0].description, "== Список параметров приложения");
    });
    lib::setStoreBases({}, {});
}

TEST_F(NameLists, Wrk1FillsTheMemoryTable)
{
    onThread([] {
        // The answer is the number of rows as text; the rows themselves go to memory table 0, with
        // the name in text[0] and the picture in text[3].
        EXPECT_EQ(Wrk1("FIELD", "FIELD", "", "S5RISK", ""), "2");
        ASSERT_EQ(lib::memoryTable(0).size(), 2u);
        EXPECT_EQ(lib::memoryTable(0).row(1).text[0], "S5:NAME");
        EXPECT_EQ(lib::memoryTable(0).row(1).text[3], "@S0");
        EXPECT_EQ(Wrk1("LIST", "OPER", "", "", ""), "1");
        EXPECT_EQ(lib::memoryTable(0).row(0).text[0], "FIELD");
        EXPECT_EQ(Wrk1("LIST", "NOSUCH", "", "", ""), "Err: GetList(FUNC) NOSUCH");
        // The failed call leaves the table with one row, the size it had after the OPER call.
        EXPECT_EQ(lib::memoryTable(0).size(), 1u);
        lib::setTestMode(2);
        // The same call answered "1" above, so the test mode alone makes the difference.
        EXPECT_EQ(Wrk1("LIST", "OPER", "", "", ""), "Runtime only !");
        lib::setTestMode(0);
        lib::memoryTable(0).clear();
    });
}

} // namespace
} // namespace reports::editors
