/*
 * Checks the menu table behind shell::menuLayout() and its two lookups, menuEntry by number and
 * menuNumber by name. One test walks the whole table and proves that numbering, names, parents and
 * lookups agree. Two parameterised suites then hold chosen entries against literal rows, one for
 * texts and states, one for the command an entry carries, and the last test adds up kinds and
 * commands. The tests only read the table, so their order does not matter. An entry added or
 * removed moves the numbers after it, and with them the rows, the end of the walk and perhaps the
 * totals.
 */
#include "shell/menu_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using shell::CommandKind;
using shell::MenuKind;
using shell::StandardAction;

TEST(MenuLayout, NumbersTheNamedEntriesFromMinusOneToMinus131InLayoutOrder)
{
    // Steps down once per numbered entry, so a gap, a repeat or a swap fails at the first entry
    // out of step: after -1 the next must be -2.
    int expected = -1;
    std::set<std::string> names;
    for (const shell::MenuEntry& e : shell::menuLayout()) {
        // Separators without a number share 0 and stay out of the count. A named separator such as
        // ?CYCS has its own number, -7, and goes through the checks below.
        if (e.number == 0) {
            EXPECT_EQ(e.kind, MenuKind::Separator);
            continue;
        }
        EXPECT_EQ(e.number, expected--);
        // An assertion that stops the test, because the next line builds a std::string from the
        // name and must not get a null pointer.
        ASSERT_NE(e.name, nullptr);
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
        EXPECT_EQ(shell::menuNumber(e.name), e.number) << e.name;
        // Compares addresses: the lookup has to return the table's own entry, not an equal copy.
        EXPECT_EQ(shell::menuEntry(e.number), &e);
        // Parent 0 means the entry hangs under no other; any other value must be the number of an
        // entry of kind Menu.
        if (e.parent != 0) {
            ASSERT_NE(shell::menuEntry(e.parent), nullptr);
            EXPECT_EQ(shell::menuEntry(e.parent)->kind, MenuKind::Menu) << e.name;
        }
    }
    // 131 numbered entries take the counter from -1 to -132. Entries lost from the end of the
    // table are noticed here, since the loop would simply stop earlier.
    EXPECT_EQ(expected, -132);
    EXPECT_EQ(shell::menuEntry(0), nullptr);
    EXPECT_EQ(shell::menuEntry(-132), nullptr);
    // An unknown name gives 0, and menuEntry(0) is null, so chaining the two lookups yields null
    // for a name that is not in the table. MenuCommands relies on that.
    EXPECT_EQ(shell::menuNumber("?NOSUCH"), 0);
}

// What one entry must hold. A null text or status asks for a null pointer in the table; an empty
// string there would fail.
struct Row {
    int number;
    const char* name;
    MenuKind kind;
    const char* text;
    const char* status;
    bool hidden;
    bool disabled;
};

class MenuLayoutRows : public ::testing::TestWithParam<Row> {};

TEST_P(MenuLayoutRows, HoldTheirTextsAndStates)
{
    const Row& r = GetParam();
    const shell::MenuEntry* e = shell::menuEntry(r.number);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, r.name);
    EXPECT_EQ(e->kind, r.kind);
    if (r.text == nullptr) {
        EXPECT_EQ(e->text, nullptr);
    } else {
        EXPECT_STREQ(e->text, r.text);
    }
    if (r.status == nullptr) {
        EXPECT_EQ(e->status, nullptr);
    } else {
        EXPECT_STREQ(e->status, r.status);
    }
    EXPECT_EQ(e->hidden, r.hidden);
    EXPECT_EQ(e->disabled, r.disabled);
}

// Texts are compared byte for byte, so the two blanks that end "Настройка  " count. Hidden and
// disabled are independent: -1 is disabled but not hidden, -9 is hidden but not disabled.
INSTANTIATE_TEST_SUITE_P(
    Rows, MenuLayoutRows,
    ::testing::Values(
        Row{-1, "?FILEMENU", MenuKind::Menu, "Настройка  ", nullptr, false, true},
        Row{-3, "?EXIT", MenuKind::Item, "В&ыход", "Выход из приложения", false, false},
        Row{-6, "?GLO:YESEDIT", MenuKind::Check, "Разрешить редактирование отчетов", nullptr, false, false},
        Row{-7, "?CYCS", MenuKind::Separator, nullptr, nullptr, true, false},
        Row{-9, "?DC", MenuKind::Menu, "Оснащение  ", nullptr, true, false},
        Row{-40, "?N1С", MenuKind::Item, "Причины списания", nullptr, false, false},
        Row{-47, "?N1601", MenuKind::Item, "Виды работ (услуг) при осуществлении медицинской деятельности",
            nullptr, false, false},
        Row{-58, "?N2B", MenuKind::Item, "РУ - Работы и  услуги", nullptr, false, false},
        Row{-74, "?RO6", MenuKind::Item, "Административные воздействия", "Учет административных воздействий",
            true, false},
        Row{-77, "?RO77", MenuKind::Item, "Дополнить",
            "Загрузка файлов REG_MT.TPS с дополнением и изменением имеющихся данных", true, false},
        Row{-80, "?RO7", MenuKind::Item, "Заменить все",
            "Загрузка файлов LPU_MT.TPS с полной заменой имеющихся данных", false, false},
        Row{-88, "?RLP2", MenuKind::Check, "Разрешить редактирование ЛПУ", nullptr, false, false},
        Row{-98, "?ЛПУСТАНДАРТЫОСНАЩЕНИяЛПУ", MenuKind::Item, "Стандарты оснащения ЛПУ", nullptr, false,
            false},
        Row{-116, "?SERVIC", MenuKind::Menu, "Cервис  ", nullptr, false, true},
        Row{-124, "?WIND", MenuKind::Menu, "Окна  ", "Переупорядочивание окон и пиктограмм", false, true},
        Row{-127, "?ARRANGE", MenuKind::Item, "&Выстроить значки", "Расставить пиктограммы", false, false},
        Row{-130, "?СПРАВКИДОКУМЕНТАЦИя", MenuKind::Item, "Документация", nullptr, false, false},
        Row{-131, "?AB", MenuKind::Item, "О программе", nullptr, false, false}));

TEST(MenuLayout, TheServiceMenuBeginsWithALatinC)
{
    // Looks at one byte. A Latin C is the single byte 'C', while the Cyrillic letter of the same
    // shape takes two bytes in UTF-8 and would not match.
    EXPECT_EQ(shell::menuEntry(-116)->text[0], 'C');
    // Skips the three one-byte characters "?N1"; what is left must be the two-byte Cyrillic
    // letter, so a lookup typed with a Latin C does not find this entry.
    EXPECT_EQ(std::string(shell::menuEntry(-40)->name).substr(3), "С"); // Cyrillic
}

// The command expected of an entry, found by name so that renumbering leaves these rows alone. For
// target and mode, null and "" differ: ?TREE has no mode, ?ROL4 has an empty one.
struct CommandRow {
    const char* name;
    CommandKind kind;
    const char* target;
    bool asks;
    const char* mode;
};

class MenuCommands : public ::testing::TestWithParam<CommandRow> {};

TEST_P(MenuCommands, StartOrCallWhatTheTableSays)
{
    const CommandRow& r = GetParam();
    const shell::MenuEntry* e = shell::menuEntry(shell::menuNumber(r.name));
    ASSERT_NE(e, nullptr) << r.name;
    EXPECT_EQ(e->command.kind, r.kind) << r.name;
    if (r.target == nullptr) {
        EXPECT_EQ(e->command.target, nullptr) << r.name;
    } else {
        EXPECT_STREQ(e->command.target, r.target) << r.name;
    }
    EXPECT_EQ(e->command.asks, r.asks) << r.name;
    if (r.mode == nullptr) {
        EXPECT_EQ(e->command.mode, nullptr) << r.name;
    } else {
        EXPECT_STREQ(e->command.mode, r.mode) << r.name;
    }
}

// The mode can be all that separates two entries: ?RO3 and ?RO4 both start TRAA_RO11, with "0" and
// "1".
INSTANTIATE_TEST_SUITE_P(
    Rows, MenuCommands,
    ::testing::Values(CommandRow{"?RQZ", CommandKind::StartService, "RQZ", true, nullptr},
                      CommandRow{"?TREE", CommandKind::Start, "JobWindow", false, nullptr},
                      CommandRow{"?CYCL", CommandKind::Batch, "BATCHJOB", false, nullptr},
                      CommandRow{"?N11", CommandKind::Start, "BRB2", false, nullptr},
                      CommandRow{"?RO3", CommandKind::Start, "TRAA_RO11", false, "0"},
                      CommandRow{"?RO4", CommandKind::Start, "TRAA_RO11", false, "1"},
                      CommandRow{"?RO5", CommandKind::Start, "TRAA_RO11REM", false, "2"},
                      CommandRow{"?ROL4", CommandKind::Start, "TRLTABF", false, ""},
                      CommandRow{"?ROL5", CommandKind::None, nullptr, false, nullptr},
                      CommandRow{"?RO77", CommandKind::FrameService, "LOADREG", true, nullptr},
                      CommandRow{"?RO7", CommandKind::FrameService, "LOADLPU1", true, nullptr},
                      CommandRow{"?RO21", CommandKind::StartService, "KVARTAL", true, nullptr},
                      CommandRow{"?RO211", CommandKind::StartService, "ALL", true, nullptr},
                      CommandRow{"?ROL7", CommandKind::FrameService, "MAILDISK", true, nullptr},
                      CommandRow{"?AS0", CommandKind::FrameService, "VIEW", false, nullptr},
                      CommandRow{"?AB", CommandKind::FrameService, "ABOUT", false, nullptr},
                      CommandRow{"?ORFO", CommandKind::SpellCheck, nullptr, false, nullptr},
                      CommandRow{"?RLP2", CommandKind::HospitalEditing, nullptr, false, nullptr},
                      CommandRow{"?HL", CommandKind::Help, nullptr, false, nullptr},
                      CommandRow{"?FILEMENU", CommandKind::None, nullptr, false, nullptr}));

TEST(MenuLayout, CountsOfKindsAndStandardActions)
{
    int menus = 0, checks = 0, starts = 0, asks = 0, standard = 0;
    for (const shell::MenuEntry& e : shell::menuLayout()) {
        // Each comparison is a bool that adds 1 when true, so one pass fills all five totals.
        menus += e.kind == MenuKind::Menu;
        checks += e.kind == MenuKind::Check;
        starts += e.command.kind == CommandKind::Start;
        asks += e.command.asks;
        standard += e.action != StandardAction::None;
    }
    EXPECT_EQ(menus, 10 + 3 + 5 + 3); // menu bar, dictionary, region and hospital submenus
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(starts, 75);
    EXPECT_EQ(asks, 12);
    EXPECT_EQ(standard, 7);
}

} // namespace
