/*
 * Checks the settings stores through Prop, Loc and Glo, and looks behind them at the tables and
 * files to see what was really written. stored() and writeStraight() reach a store's table with a
 * copy of their own, and changeCounter() reads the file's bytes, so a wrong answer from the store
 * can't hide a wrong write. Both table helpers need a program thread and are called from inside
 * run().
 */
#include "store_fixture.h"

#include "library/dialogs/job_state.h"
#include "library/stores/object_store.h"
#include "runtime/data/table_copy.h"

#include <fstream>

namespace lib::testing {
namespace {

// The stored flags of a parameter, read straight from the store's table.
struct Stored {
    std::string dsc, frm, val;
    // Stored flags are 0 or 1, so -1 means that no record was found.
    long hid = -1, ns = -1;
};

// Finds the record by name on key 0. The buffer is cleared first so nothing stale stands beside
// the key.
Stored stored(const std::string& store, const std::string& name)
{
    rt::TableCopy t(libraryTable(PROPS), data::threadSession());
    CheckOpen(t, storeTableName(store, "PROP"));
    t.record().clear();
    setField(t, "P_:NAME", name);
    Stored s;
    if (t.get(0) == 0)
        s = {fieldText(t, "P_:DSC"), fieldText(t, "P_:FRM"), fieldText(t, "P_:VAL"),
             long(fieldNumber(t, "P_:HID")), long(fieldNumber(t, "P_:NS"))};
    t.close();
    return s;
}

// With empty bases there is no file to open, so reads, writes and deletes all answer an empty
// string and leave the folder empty.
TEST_F(StoreTest, BeforeTheStartUpNoStoreIsTouched)
{
    setStoreBases({}, {});
    run([] {
        EXPECT_EQ(Prop("LOCSET", "A", "1"), "");
        EXPECT_EQ(Loc("A"), "");
        EXPECT_EQ(Obj("SYSDEL", "A"), "");
    });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

struct FlagCase {
    const char* store;
    const char* hide;
    long hid, ns;
};

TEST_F(StoreTest, SetCreatesParametersWithTheStoresFlags)
{
    // P_:HID follows the HIDE argument in every store. P_:NS depends on the store: 1 in SYS either
    // way, 0 in LOC either way, and in GLO the same as HIDE.
    static constexpr FlagCase cases[] = {
        {"GLO", "HIDE", 1, 1}, {"GLO", "", 0, 0}, {"LOC", "HIDE", 1, 0},
        {"LOC", "", 0, 0},     {"SYS", "", 0, 1}, {"SYS", "HIDE", 1, 1},
    };
    run([] {
        for (const FlagCase& c : cases) {
            // Each case needs a name of its own, PGLO and PGLOHIDE for instance, because SET on an
            // existing parameter would leave its flags alone.
            const std::string name = std::string("P") + c.store + c.hide;
            EXPECT_EQ(Prop(std::string(c.store) + "SET", name, "значение", "Описание", c.hide), "значение");
            const Stored s = stored(c.store, name);
            EXPECT_EQ(s.hid, c.hid) << name;
            EXPECT_EQ(s.ns, c.ns) << name;
            EXPECT_EQ(s.frm, "@S20");
            EXPECT_EQ(s.dsc, "Описание");
        }
    });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(std::filesystem::exists(folder + "app.L"));
    EXPECT_TRUE(std::filesystem::exists(folder + "app.G"));
    EXPECT_TRUE(std::filesystem::exists(folder + "app.S"));
}

TEST_F(StoreTest, SetOnAnExistingParameterChangesOnlyItsValue)
{
    run([] {
        Prop("LOCSET", "excel", "/usr/bin/a", "Редактор EXCEL");
        // The verb may have a leading blank and small letters. The new description and HIDE are
        // ignored, as the checks below show.
        EXPECT_EQ(Prop(" locset", "EXCEL", "/usr/bin/b", "Другое", "HIDE"), "/usr/bin/b");
        const Stored s = stored("LOC", "EXCEL");
        EXPECT_EQ(s.val, "/usr/bin/b");
        EXPECT_EQ(s.dsc, "Редактор EXCEL");
        EXPECT_EQ(s.hid, 0);
        EXPECT_EQ(Loc("excel"), "/usr/bin/b");
        EXPECT_EQ(Loc("EXCEL"), "/usr/bin/b");
        EXPECT_EQ(Prop("LocGet", "Excel"), "/usr/bin/b");
        // Each store is separate, so a name set in LOC is not found in GLO.
        EXPECT_EQ(Glo("EXCEL"), "");
        EXPECT_EQ(Loc("NOSUCH"), "");
        // A delete answers the value it removed; the second finds nothing and answers an empty
        // string.
        EXPECT_EQ(Prop("LOCDEL", "EXCEL"), "/usr/bin/b");
        EXPECT_EQ(Prop("LOCDEL", "EXCEL"), "");
        EXPECT_EQ(Loc("EXCEL"), "");
    });
    EXPECT_TRUE(finished);
}

// The database header's change counter: every committed write to the file raises it.
unsigned changeCounter(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    unsigned char header[28] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    return unsigned(header[24]) << 24 | unsigned(header[25]) << 16 | unsigned(header[26]) << 8 | header[27];
}

TEST_F(StoreTest, SetWithTheStoredValueWritesNothing)
{
    run([this] {
        Prop("LOCSET", "PATHTEMP", "/tmp/a/", "Путь к TEMP файлам");
        const unsigned before = changeCounter(folder + "app.L");
        EXPECT_EQ(Prop("LOCSET", "PATHTEMP", "/tmp/a/", "Путь к TEMP файлам"), "/tmp/a/");
        EXPECT_EQ(changeCounter(folder + "app.L"), before);
        EXPECT_EQ(Prop("LOCSET", "PATHTEMP", "/tmp/b/"), "/tmp/b/");
        // Also guards the check before it: a counter that was never really read would be 0 each
        // time and fail here.
        EXPECT_NE(changeCounter(folder + "app.L"), before);
        EXPECT_EQ(stored("LOC", "PATHTEMP").val, "/tmp/b/");
    });
    EXPECT_TRUE(finished);
}

// A value written straight into a store's table through the thread's own session, as another
// program would write it.
void writeStraight(const std::string& store, const std::string& name, const std::string& value)
{
    rt::TableCopy t(libraryTable(PROPS), data::threadSession());
    CheckOpen(t, storeTableName(store, "PROP"));
    t.record().clear();
    setField(t, "P_:NAME", name);
    ASSERT_EQ(t.get(0), 0);
    setField(t, "P_:VAL", value);
    EXPECT_EQ(t.put(), 0);
    t.close();
}

// Reads that share one read transaction read what every write before them left, the thread's own
// writes between them included, and once the guard is gone another writer finds the stores free.
TEST_F(StoreTest, SharedReadsSeeEveryWriteBeforeThem)
{
    run([] {
        Prop("LOCSET", "MAIL", "a@x", "Почта");
        Prop("GLOSET", "FONT", "1", "Шрифт");
        {
            // The inner block ends this guard before writeStraight() opens the same stores for
            // writing.
            SettingsReads reads;
            EXPECT_EQ(Loc("MAIL"), "a@x");
            EXPECT_EQ(Prop("LOCSET", "MAIL", "b@x"), "b@x");
            EXPECT_EQ(Loc("MAIL"), "b@x");
            EXPECT_EQ(Glo("FONT"), "1");
            EXPECT_EQ(Prop("LOCSET", "LEVEL", "2", "Уровень"), "2");
            EXPECT_EQ(Loc("LEVEL"), "2");
            Prop("LOCDEL", "LEVEL");
            EXPECT_EQ(Loc("LEVEL"), "");
            EXPECT_EQ(Loc("MAIL"), "b@x");
        }
        writeStraight("LOC", "MAIL", "c@x");
        writeStraight("GLO", "FONT", "2");
        // A fresh guard must see the values written past the store calls, so nothing read under
        // the first one may be reused.
        SettingsReads reads;
        EXPECT_EQ(Loc("MAIL"), "c@x");
        EXPECT_EQ(Glo("FONT"), "2");
        EXPECT_EQ(stored("LOC", "MAIL").val, "c@x");
    });
    EXPECT_TRUE(finished);
}

// The verb must match in full, so LOCGETX is refused although it begins with LOCGET. The store is
// not opened for an unknown verb, which the empty folder proves.
TEST_F(StoreTest, UnknownStoresAndVerbsAnswerWithTheirText)
{
    run([] {
        EXPECT_EQ(Prop("XYZGET", "A"), "PROP - нет функции ! XYZGET");
        EXPECT_EQ(Prop("LOCFETCH", "A"), "PROP - нет функции ! LOCFETCH");
        EXPECT_EQ(Prop("LOCGETX", "A"), "PROP - нет функции ! LOCGETX");
    });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(StoreTest, ListFillsTheFormulaEditorsNames)
{
    run([] {
        Prop("GLOSET", "MENU", "1", "Меню");
        Prop("GLOSET", "SERVER", "", "Основное подключение", "HIDE");
        Prop("GLOSET", "FONT", "0", "Шрифт");
        EXPECT_EQ(Prop("GLOLIST"), "");
        const std::vector<FormulaName>& names = formulaNameList();
        // One heading and two parameters: SERVER is hidden and left out. The rest come in name
        // order, FONT before MENU, not in the order they were set.
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(names[0].description, "== Список параметров приложения");
        EXPECT_EQ(names[1].call, "glo('FONT')");
        EXPECT_EQ(names[2].call, "glo('MENU')");
        EXPECT_EQ(names[2].description, "Меню");
        EXPECT_EQ(names[2].picture, "@S20");
        Prop("LOCLIST");
        // LOCLIST replaces the list instead of adding to it, and an empty store still gives its
        // heading.
        EXPECT_EQ(formulaNameList().size(), 1u);
        EXPECT_EQ(formulaNameList()[0].description, "== Список параметров пользователя");
    });
    EXPECT_TRUE(finished);
}

TEST_F(StoreTest, TheFormulaEditorsTestModesWriteNothing)
{
    run([] {
        setTestMode(3);
        EXPECT_EQ(Prop("LOCSET", "A", "1"), "");
        // The mode is switched off before the read, so the empty answer shows that nothing was
        // stored and not that reading was blocked.
        setTestMode(0);
        EXPECT_EQ(Loc("A"), "");
    });
    EXPECT_TRUE(finished);
}

} // namespace
} // namespace lib::testing
