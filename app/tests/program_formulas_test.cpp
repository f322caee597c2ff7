// The formula functions over threads, programs, the machine and the work functions, supplied to
// the vocabulary by the installed program.
#include "app/program_parts.h"

#include "library/dialogs/job_state.h"
#include "library/memtables/memory_table.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/expression.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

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

// The installed program builds every formula name: none answers "Er <name>" any more.
TEST(ProgramFormulas, NoNameIsLeftUnbuilt)
{
    testdata::InstalledProgram program;
    program.install("programs", app::programParts());
    const std::vector<std::string> unbuilt = reports::placeholderNames();
    program.uninstall();
    EXPECT_TRUE(unbuilt.empty()) << unbuilt.front();
}

// The rows chosen in SelMEM reach the memory table a formula names by its prefix; a parameter
// table's value reaches the formula variable its row names as a text, never run as a formula.
TEST(ProgramFormulas, TheRowChoiceWindowsAnswerFormulas)
{
    testdata::InstalledProgram program;
    program.install("programs", app::programParts());
    std::string chosen = "-", parameters = "-", variable, left;
    {
        lib::WindowDriver driver;
        driver.start([&] {
            for (const char* kod : {"A", "B", "C"}) {
                lib::MemoryRow row;
                row.text[0] = kod;
                lib::memoryTable(1).append(row);
            }
            chosen = rt::evaluateText("SelMEM('Поля', 'Поле,@S10', '', 'M1_', 'C')");
            for (std::size_t i = 0; i < lib::memoryTable(1).size(); ++i)
                left += lib::memoryTable(1).row(i).text[0];
            lib::memoryTable(1).clear();
            parameters = rt::evaluateText("EditQ('TAB', '', '', 'B_5~Имя~@S20~~''B_6''', '', '', '')");
            variable = lib::runState().B[4];
        });
        driver.window("Поля").choose(1, 1).press(5).press(13);
        driver.window("Введите логическое выражение").press(7);
    }
    program.uninstall();
    EXPECT_EQ(chosen, "2");
    EXPECT_EQ(left, "AC");
    EXPECT_EQ(parameters, "1");
    EXPECT_EQ(variable, "B_6");
}

// While EditQ's window is open a formula of its cell editor reads the current row through Q_;
// once the window has closed the handle has nothing behind it.
TEST(ProgramFormulas, TheConditionEditorsQueueIsTheHandleQ)
{
    testdata::InstalledProgram program;
    program.install("programs", app::programParts());
    std::string afterwards;
    std::vector<std::vector<std::string>> shown;
    {
        lib::WindowDriver driver;
        driver.start([&] {
            rt::evaluateText("EditQ('ALL', '', 'Поле,@S10~Заголовок,@S10~~~~~Значение,@S30', "
                             "'a~Первый~@S30~GetVal(''Q_'', ''S1'') & ?1~~~1', '', '', '')");
            afterwards = rt::evaluateText("GetVal('Q_', 'S1')");
        });
        auto w = driver.window("Введите логическое выражение");
        w.choose(1, 1);
        auto* list = qobject_cast<QTreeWidget*>(w.widget(1));
        ASSERT_NE(list, nullptr);
        const QRect row = list->visualItemRect(list->topLevelItem(0));
        const QPoint at(list->header()->sectionViewportPosition(6) + 5, row.center().y());
        // A click, then the second press that Qt reports as the double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        driver.run();
        auto* editor = list->viewport()->findChild<QLineEdit*>("rtCellEditor");
        ASSERT_NE(editor, nullptr);
        editor->setText("+");
        editor->actions().first()->trigger();
        driver.run();
        shown = w.rows(1);
        w.press(7);
    }
    program.uninstall();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0][6], "a+");
    EXPECT_EQ(afterwards, "GetVal File=Q_ Field=S1");
}

} // namespace
