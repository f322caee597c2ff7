/*
 * Drives the parameter list and its form through their windows and checks both what they show and
 * what ends up stored. SetUp fills the GLO store with plain, secret, system and hidden parameters;
 * openList() then leaves a program thread waiting in the list while the test presses its controls.
 * stored() reads a value back on another program thread, so results can be checked with the list
 * still open. The tests that install a formula editor or a master password remove it again, since
 * both outlive the window.
 */
#include "store_fixture.h"

#include "library/globals/globals.h"
#include "library/stores/property_editor.h"
#include "runtime/data/table_copy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include "library/dialogs/date_dialogs.h"

namespace lib::testing {
namespace {

// Gives each test the same four parameters: MENU and PASSW are visible, SERVER is a hidden system
// parameter, and ZHID is hidden only.
class PropertyEditorTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        glo::process().LEVEL = "CENTER";
        run([] {
            Prop("GLOSET", "MENU", "1", "Меню");
            Prop("GLOSET", "PASSW", "1234", "Пароль");
            Prop("GLOSET", "SERVER", "srv,db,sa,secret", "Основное подключение", "HIDE");
            Prop("GLOSET", "ZHID", "x", "Скрытый");
            Prop("GLOSET", "ZHID", "x");
        });
        // A hidden parameter that is not a system one: created in the local way, then moved.
        run([] {
            // Setting ZHID in the GLO store with HIDE would raise both P_:HID and P_:NS and make
            // it a system parameter. It is therefore created without HIDE, and P_:HID alone is
            // raised straight in the table.
            rt::TableCopy t(libraryTable(PROPS), data::threadSession());
            CheckOpen(t, storeTableName("GLO", "PROP"));
            t.record().clear();
            setField(t, "P_:NAME", "ZHID");
            ASSERT_EQ(t.get(0), 0);
            setFieldNumber(t, "P_:HID", 1);
            ASSERT_EQ(t.put(), 0);
            t.close();
        });
    }
    void TearDown() override
    {
        setPropertyListProcedure({});
        StoreTest::TearDown();
    }
    // The body stays inside Prop until the list is closed, so its answer is checked, and finished
    // turns true, only after the test presses ?Close.
    DriverWindow openList()
    {
        run([] { EXPECT_EQ(Prop("GLOEDIT"), ""); });
        return driver.window("Глобальные данные");
    }
    static std::vector<std::string> names(DriverWindow& w)
    {
        std::vector<std::string> out;
        for (int r = 1; r <= w.rowCount("?List"); ++r)
            out.push_back(w.cell("?List", r, 1));
        return out;
    }
    // Rows count from 1, so 0 means the name is not in the list.
    static int rowOf(DriverWindow& w, const std::string& name)
    {
        for (int r = 1; r <= w.rowCount("?List"); ++r)
            if (w.cell("?List", r, 1) == name)
                return r;
        return 0;
    }
    // Calls run() again, which overwrites finished. Once a test has used this, finished no longer
    // tells whether the list's own body has ended.
    std::string stored(const char* name)
    {
        std::string value;
        run([&] { value = Glo(name); });
        return value;
    }
};

TEST_F(PropertyEditorTest, TheListHidesWhatItShouldAndMasksSecrets)
{
    DriverWindow list = openList();
    EXPECT_EQ(names(list), (std::vector<std::string>{"MENU", "PASSW"}));
    EXPECT_EQ(list.cell("?List", rowOf(list, "PASSW"), 3), "****");
    EXPECT_EQ(list.cell("?List", rowOf(list, "MENU"), 2), "Меню");
    // Shows ZHID but not SERVER: a system parameter needs system editing switched on as well.
    list.check("?ShowHidden");
    EXPECT_EQ(names(list), (std::vector<std::string>{"MENU", "PASSW", "ZHID"}));
    EXPECT_EQ(list.rowTextColour("?List", rowOf(list, "MENU")), -1);

    list.choose("?List", rowOf(list, "PASSW"));
    list.press("?Clipboard");
    const std::string clip = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(clip.starts_with("PASSW ")) << clip;
    // The picture fills a field 20 wide, 4 characters and 16 blanks, and the masked value follows
    // it.
    EXPECT_TRUE(clip.ends_with("@S20" + std::string(16, ' ') + "****")) << clip;
    EXPECT_EQ(clip.find("1234"), std::string::npos);

    // System editing needs the installation's master password; none is set, so it stays off.
    list.press("?SystemEdit");
    driver.window("Введите пароль").type("?PASSWORD", "1234").press("?CANCEL");
    EXPECT_EQ(names(list), (std::vector<std::string>{"MENU", "PASSW", "ZHID"}));
    list.press("?Close");
    EXPECT_TRUE(finished);
}

// The form never loads the stored password into its entry. An entry left empty and confirmed keeps
// the old value, and typed text replaces it.
TEST_F(PropertyEditorTest, APasswordIsChangedWithoutBeingShown)
{
    DriverWindow list = openList();
    list.choose("?List", rowOf(list, "PASSW"));
    list.press("?Change");
    DriverWindow form = driver.window("Редактирование записи");
    EXPECT_EQ(form.value("?VAL"), "");
    auto* entry = qobject_cast<QLineEdit*>(form.widget("?VAL"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
    // The counter tells the length of the stored password, 4 for 1234, although the entry itself
    // is empty.
    EXPECT_EQ(form.text("?Status"), "Байт-4 из 8000");
    form.press("?OK");
    EXPECT_EQ(stored("PASSW"), "1234");
    list.choose("?List", rowOf(list, "PASSW"));
    list.press("?Change");
    DriverWindow again = driver.window("Редактирование записи");
    again.focus("?VAL").type("?VAL", "5678");
    EXPECT_EQ(again.value("?VAL"), "5678");
    EXPECT_EQ(again.text("?VAL"), "5678"); // the entry's text: the window shows it masked
    again.press("?OK");
    EXPECT_FALSE(again.isOpen());
    EXPECT_EQ(stored("PASSW"), "5678");
    list.press("?Close");
}

// The name is typed in small letters and stored in capitals. The list is in name order, so NEW
// lands between MENU and PASSW.
TEST_F(PropertyEditorTest, AParameterIsAddedThroughTheForm)
{
    DriverWindow list = openList();
    list.press("?Insert");
    DriverWindow form = driver.window("Добавление записи");
    EXPECT_EQ(form.text("?FRM"), "@S20");
    form.type("?NAME", "new").type("?DSC", "Новый");
    form.press("?OK");
    EXPECT_EQ(names(list), (std::vector<std::string>{"MENU", "NEW", "PASSW"}));
    list.press("?Close");
}

TEST_F(PropertyEditorTest, FormulaEditorAndPasteFillTheForm)
{
    std::string handed;
    // Stands in for the formula editor: it records the text it is given and returns a new one,
    // which the form must take over.
    setFormulaEditor([&](const std::string& mode, const std::string& second, const std::string& text,
                         const std::string& caption) {
        EXPECT_EQ(mode, "EQU");
        EXPECT_EQ(second, "");
        EXPECT_EQ(caption, "Свойства");
        handed = text;
        return std::string("glo('MENU') & '1'");
    });
    DriverWindow list = openList();
    list.choose("?List", rowOf(list, "MENU"));
    list.press("?Change");
    DriverWindow form = driver.window("Редактирование записи");
    form.press("?Formula");
    // The editor receives the value at its full field width, so the single character 1 arrives
    // followed by 7999 blanks.
    EXPECT_EQ(handed.size(), 8000u);
    EXPECT_EQ(handed.substr(0, 2), "1 ");
    EXPECT_EQ(form.value("?VAL"), "glo('MENU') & '1'");
    // The counter follows the text the editor returned, which is 17 characters long.
    EXPECT_EQ(form.text("?Status"), "Байт-17 из 8000");
    form.press("?OK");
    EXPECT_EQ(stored("MENU"), "glo('MENU') & '1'");

    // The pasted text is cut by position: name 32 (4 + 28), description 64 (5 + 59), ten blanks,
    // picture 20 (4 + 16), then the value. Widths count characters, so the five Cyrillic letters
    // take five places although they are ten bytes in UTF-8.
    QGuiApplication::clipboard()->setText(QString::fromStdString("COPY" + std::string(28, ' ') + "Копия" +
                                                                 std::string(59, ' ') + std::string(10, ' ') +
                                                                 "@N4b" + std::string(16, ' ') + "42"));
    list.press("?Insert");
    DriverWindow added = driver.window("Добавление записи");
    // The paste area shows a picture and is named by what it does.
    EXPECT_EQ(added.spokenName("?Paste"), "Вставить параметр из буфера обмена");
    EXPECT_FALSE(qobject_cast<QPushButton*>(added.widget("?Paste"))->icon().isNull());
    added.press("?Paste");
    EXPECT_EQ(added.value("?NAME"), "COPY");
    EXPECT_EQ(added.text("?FRM"), "@N4b");
    added.press("?OK");
    EXPECT_EQ(stored("COPY"), "42");
    // The description and picture are read from the table itself, because stored() gives only the
    // value.
    run([] {
        rt::TableCopy t(libraryTable(PROPS), data::threadSession());
        CheckOpen(t, storeTableName("GLO", "PROP"));
        t.record().clear();
        setField(t, "P_:NAME", "COPY");
        ASSERT_EQ(t.get(0), 0);
        EXPECT_EQ(fieldText(t, "P_:FRM"), "@N4b");
        EXPECT_EQ(fieldText(t, "P_:DSC"), "Копия");
        t.close();
    });
    list.press("?Close");
    // The editor's function holds a reference to handed, which dies with this test, so it must not
    // stay installed.
    setFormulaEditor({});
}

TEST_F(PropertyEditorTest, TheConnectionsPasswordStaysMaskedWhileTheRestIsEdited)
{
    // The digest is set before the list opens and emptied at the end; the first test counts on
    // there being none.
    setMasterPasswordDigest(masterPasswordDigest("master"));
    DriverWindow list = openList();
    list.press("?SystemEdit");
    EXPECT_EQ(driver.window("Введите пароль").text("?WHAT"), "Код редактирования системных свойств");
    driver.window("Введите пароль").type("?PASSWORD", "master");
    list.check("?ShowHidden");
    // SERVER appears only now that both system editing and ?ShowHidden are on.
    EXPECT_EQ(names(list), (std::vector<std::string>{"MENU", "PASSW", "SERVER", "ZHID"}));
    const int server = rowOf(list, "SERVER");
    EXPECT_EQ(list.cell("?List", server, 3), "srv,db,sa,******");
    EXPECT_EQ(list.rowTextColour("?List", server), 255);
    list.choose("?List", server);
    list.press("?Change");
    DriverWindow form = driver.window("Редактирование записи");
    EXPECT_EQ(form.value("?VAL"), "srv,db,sa,******");
    // The stars are left in place of the password. On saving, the form puts the stored one back
    // there, so srv2 is taken and secret survives.
    form.focus("?VAL").type("?VAL", "srv2,db,sa,******");
    form.press("?OK");
    EXPECT_EQ(stored("SERVER"), "srv2,db,sa,secret");
    list.press("?Close");
    setMasterPasswordDigest({});
}

} // namespace
} // namespace lib::testing
