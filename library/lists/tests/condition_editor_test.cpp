/*
 * Runs EditQ in a real window and checks what it shows, what it returns and what it leaves in
 * variables and in a memory table. start launches it on a program thread with the procedures,
 * variables and rows it needs, and the test then drives the window by control number. When EditQ
 * returns, the same thread copies the outcome into the fixture and sets finished last, so a test
 * asserts finished before it reads result, err, named or left. Rows reach the editor either as
 * text, with $ between rows and ~ between fields, or through _MEM1_.
 */
#include "library/lists/condition_editor.h"

#include "library/dialogs/job_state.h"
#include "library/lists/data_cursor.h"
#include "library/lists/tests/memory_handles.h"
#include "library/memtables/lent_queue.h"
#include "library/memtables/memory_table.h"
#include "library/testing/window_driver.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace lib {
namespace condition_editor_test {

// The window bears this title whenever the second argument of EditQ is empty.
constexpr const char* Caption = "Введите логическое выражение";
// The tests address controls by these numbers, which count on from List = 1 up to Cancel = 9, so a
// name inserted in the middle shifts those after it.
enum Control { List = 1, Up, Down, Copy, Add, Delete, Ok, Counter, Cancel };

using Texts = std::vector<std::string>;

class ConditionEditorTest : public ::testing::Test {
protected:
    // Starts EditQ on a program thread with CALC and the variables V1, V2 and VD bound, and
    // _MEM1_ holding the rows given (each "field 1|field 2|...").
    void start(Texts p, Texts memoryRows = {}, int mode = 0)
    {
        // Tests give only the leading arguments; the missing ones become empty strings, which
        // keeps p[6] valid even for a single element.
        p.resize(7);
        finished = false;
        driver.start([=, this] {
            rt::Bindings& scope = rt::currentBindings();
            // Quiet evaluation: an expression that fails gives its own text.
            scope.bindProcedure("CALC", 2, [](std::span<const std::string> q) {
                rt::Bindings& s = rt::currentBindings();
                const std::string value = rt::Expression::compile(q[0]).evaluate(s);
                // An argument that cannot be evaluated comes back unchanged, while the quoted 'a'
                // comes back as a.
                return s.errorCode() ? q[0] : value;
            });
            // A field of the row the editor works on, read through the queue the window lends.
            scope.bindProcedure("PEEK", 1, [](std::span<const std::string> q) {
                const LentQueue* lent = lentQueue();
                // Fields count from 1. Text that is no number becomes 0 and, like a number past
                // the last field or an absent queue, gives "none".
                const int field = std::atoi(q[0].c_str());
                return lent && field >= 1 && field <= int(lent->fields.size())
                           ? lent->fields[std::size_t(field - 1)] + "=" + lent->buffer.text[field - 1]
                           : std::string("none");
            });
            // The fixture's own strings are bound, so a test sees in v1, v2 and vd what the editor
            // assigned.
            scope.bindVariable("V1", v1);
            scope.bindVariable("V2", v2);
            scope.bindVariable("VD", vd);
            setHandleResolver(&rowtests::resolveMemoryTables);
            for (const std::string& r : memoryRows) {
                MemoryRow row;
                std::size_t f = 0, from = 0;
                // Each bar closes one field, and the text behind the last bar is stored after the
                // loop. So y|Игрек|@S20|NO|||старое has six bars and puts старое into text[6],
                // which is field 7.
                for (std::size_t bar; (bar = r.find('|', from)) != std::string::npos; from = bar + 1)
                    row.text[f++] = r.substr(from, bar - from);
                row.text[f] = r.substr(from);
                memoryTable(1).append(row);
            }
            setTestMode(mode);
            result = EditQ(p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
            setTestMode(0);
            lentAfterwards = lentQueue() != nullptr;
            err = ERR();
            // These are appended, so a second start in one test adds four more behind the first
            // four.
            for (const char* name : {"0", "1", "2", "3"})
                named.push_back(keepNamed(name, ""));
            for (std::size_t i = 0; i < memoryTable(1).size(); ++i)
                left.push_back(memoryTable(1).row(i).text[0] + "|" + memoryTable(1).row(i).text[6]);
            // The memory table outlives the call, so it is emptied once its rows are copied;
            // otherwise the next start would add to them.
            memoryTable(1).clear();
            setHandleResolver(nullptr);
            finished = true;
        });
    }
    QTreeWidget* tree(DriverWindow& w) { return qobject_cast<QTreeWidget*>(w.widget(List)); }
    // A double click on a cell, as a user edits it.
    void doubleClickCell(DriverWindow& w, int row, int column)
    {
        QTreeWidget* t = tree(w);
        const QRect r = t->visualItemRect(t->topLevelItem(row - 1));
        const QPoint at(t->header()->sectionViewportPosition(column - 1) + 5, r.center().y());
        // A click, then the second press that Qt reports as the double click.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
        driver.run();
    }
    // Gives null when no cell is being edited, which is how the tests recognise a cell that
    // refuses editing.
    QLineEdit* cellEditor(DriverWindow& w)
    {
        return tree(w)->viewport()->findChild<QLineEdit*>("rtCellEditor");
    }
    void typeIntoCell(DriverWindow& w, const std::string& text)
    {
        QLineEdit* editor = cellEditor(w);
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromStdString(text));
        QTest::keyClick(editor, Qt::Key_Return);
        driver.run();
    }

    std::string v1, v2, vd = "81527"; // 15 March 2024
    // A text EditQ does not return in these tests, so a call that never finished cannot pass for a
    // cancelled one with its empty result.
    std::string result = "none", err;
    Texts named; // the named strings "0" .. "3" afterwards
    Texts left;  // _MEM1_ afterwards: "field 1|field 7"
    bool finished = false;
    // Starts as true so that the check for a returned queue fails unless the job has really
    // reached that line.
    bool lentAfterwards = true;
    WindowDriver driver;
};

// In a TAB row the first field names the variable, the third is the picture and the fifth the
// default. V1 is empty and takes its default, VD has a value and ignores its '1', and V2 has
// neither and stays empty. The date is formatted only for display: 81527 shows as 15/03/2024 and
// goes back as 81527.
TEST_F(ConditionEditorTest, AParameterTableShowsDefaultsAndFormattedDatesAndAssignsBack)
{
    start({"TAB", "Параметры", "", "V1~Первый~@S20~~'по умолчанию'$VD~Дата~@D6~~'1'$V2~Второй~@S20"});
    auto w = driver.window("Параметры");
    EXPECT_TRUE(w.hidden(Add));
    EXPECT_EQ(w.text(Ok), "Ok");
    EXPECT_EQ(w.rowCount(List), 3);
    EXPECT_TRUE(tree(w)->isColumnHidden(0));
    EXPECT_EQ(tree(w)->headerItem()->text(1).trimmed().toStdString(), "Наименование");
    EXPECT_EQ(tree(w)->headerItem()->text(6).trimmed().toStdString(), "Значение");
    EXPECT_EQ(w.cell(List, 1, 2), "Первый");
    EXPECT_EQ(w.cell(List, 1, 7), "по умолчанию");
    EXPECT_EQ(w.cell(List, 2, 7), "15/03/2024");
    EXPECT_EQ(w.cell(List, 3, 7), "");
    EXPECT_EQ(w.text(Counter), "Стр:1 из 3");
    w.press(Ok);
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, "1");
    EXPECT_EQ(named[0], "Ok");
    EXPECT_EQ(v1, "по умолчанию");
    EXPECT_EQ(vd, "81527");
    EXPECT_EQ(v2, "");
}

// With no variable to assign to, the values follow the 1 after a space, separated by tabs.
TEST_F(ConditionEditorTest, RowsWithoutVariablesComeBackAfterTheOne)
{
    start({"TAB", "", "", "~А~@S20~~'a'$~Б~@S20~~'b'"});
    driver.window(Caption).press(Ok);
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, "1 a\tb");
}

TEST_F(ConditionEditorTest, AMandatoryEmptyValueKeepsTheWindowUntilItIsTyped)
{
    // Name and value columns edited in place; the name column cannot be edited and shows grey.
    const char* layout = "_,,,NO~Имя________,@S20,,NO~_~_~_~_~Значение_______,@S20";
    // The sixth field makes a value mandatory. V2 meets this through its default, so the message
    // names only the first row.
    start({"TAB", "", layout, "V1~Первый~@S20~~~1$V2~Второй~@S20~~'есть'~1"});
    auto w = driver.window(Caption);
    EXPECT_TRUE(tree(w)->isColumnHidden(0));
    EXPECT_FALSE(tree(w)->isColumnHidden(1));
    EXPECT_EQ(w.window().cellStyle(List, 1, 2).selectedBackground, rt::colourNumber(192, 192, 192));
    EXPECT_EQ(w.window().cellStyle(List, 1, 7).selectedBackground, rt::DefaultColour);
    // The message has to be announced beforehand because it comes up while Ok is being pressed.
    driver.expectMessage("Обязательна : Первый", "OK", "Error");
    w.press(Ok);
    EXPECT_TRUE(w.isOpen());
    doubleClickCell(w, 1, 2);
    EXPECT_EQ(cellEditor(w), nullptr);
    doubleClickCell(w, 1, 7);
    typeIntoCell(w, "введено");
    EXPECT_EQ(w.cell(List, 1, 7), "введено");
    w.press(Ok);
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, "1");
    EXPECT_EQ(v1, "введено");
    EXPECT_EQ(v2, "есть");
}

TEST_F(ConditionEditorTest, SelectReturnsTheNumberedFieldAndADoubleClickChooses)
{
    const char* rows = "a1~a2~a3~a4$b1~b2~b3~$c1~c2~c3~c4";
    start({"SELECT,3", "", "Один,@S5~Два,@S5~Три,@S5~Четыре,@S5", rows});
    auto w = driver.window(Caption);
    EXPECT_EQ(w.text(Ok), "Выбрать");
    w.doubleClick(List, 3);
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, "c3");
    EXPECT_EQ(named, (Texts{"Ok", "c1", "c2", "c3"}));

    // Without element 2 the whole row; the required field 4 must not be empty.
    start({"SELECT", "", "", rows, "", "", "4"});
    auto again = driver.window(Caption);
    again.choose(List, 2).press(Ok);
    // Row 2 ends in a tilde, so its fourth field is empty and Ok is refused; row 1 has a4 there
    // and is accepted.
    EXPECT_FALSE(finished);
    again.choose(List, 1).press(Ok);
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, "a1\ta2\ta3\ta4");
}

// Cancel is told apart by ERR being 1 and the named string 0 staying empty, since the result is
// empty as well.
TEST_F(ConditionEditorTest, OkOnAnEmptyListDoesNothingAndCancelLeavesOne)
{
    start({"ALL"});
    auto w = driver.window(Caption);
    EXPECT_FALSE(w.hidden(Add));
    w.press(Ok);
    EXPECT_TRUE(w.isOpen());
    w.press(Cancel);
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, "");
    EXPECT_EQ(err, "1");
    EXPECT_EQ(named[0], "");
}

TEST_F(ConditionEditorTest, AFreeListWithoutATableComesBackAsText)
{
    start({"ALL", "", "", "a~b$c~d"});
    auto w = driver.window(Caption);
    w.choose(List, 1).press(Down);
    EXPECT_EQ(w.cell(List, 2, 1), "a");
    w.press(Ok);
    ASSERT_TRUE(finished);
    // The moved order is what comes back, with tabs between fields, CR LF between rows and nothing
    // after the last.
    EXPECT_EQ(result, "c\td\r\na\tb");
}

TEST_F(ConditionEditorTest, AMemoryTableIsEditedInPlaceInItsValueColumn)
{
    // Row fields: 2 the heading, 3 the picture, 4 the editor kind ("NO": not editable), 7 the value.
    start({"ALL", "", "Поле,@S10~Заголовок,@S10~~~~~Значение,@S20", "", "", "_MEM1_"},
          {"x|Икс|@S20|||||", "y|Игрек|@S20|NO|||старое"});
    auto w = driver.window(Caption);
    EXPECT_EQ(w.window().cellStyle(List, 1, 1).selectedBackground, rt::colourNumber(192, 192, 192));
    doubleClickCell(w, 2, 7);
    EXPECT_EQ(cellEditor(w), nullptr);
    doubleClickCell(w, 1, 7);
    typeIntoCell(w, "новое");
    w.press(Add);
    EXPECT_EQ(w.rowCount(List), 3);
    w.press(Cancel);
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, "");
    EXPECT_EQ(err, "1");
    // Cancel does not undo work on a memory table: the typed value and the added row both stay.
    // The new row stands second because row 1 was the current one when Add was pressed.
    EXPECT_EQ(left, (Texts{"x|новое", "|", "y|старое"}));
}

TEST_F(ConditionEditorTest, FormulasOfTheCellEditorReadTheCurrentRowThroughTheLentQueue)
{
    // Row 2's editor kind is an expression: its drop button runs it over the typed value.
    start({"ALL", "", "Поле,@S10~Заголовок,@S10~~~~~Значение,@S20",
           "a~Первый~@S20~~~~1$b~Второй~@S20~PEEK('1') & '/' & ?1~~~2"});
    auto w = driver.window(Caption);
    doubleClickCell(w, 2, 7);
    QLineEdit* editor = cellEditor(w);
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(editor->actions().isEmpty());
    editor->setText("новое");
    // The drop button is the first action of the line edit, so triggering it equals a click on it.
    editor->actions().first()->trigger();
    driver.run();
    // PEEK('1') reads row 2 as S1=b, and ?1 stands for the text just typed, which together give
    // S1=b/новое.
    EXPECT_EQ(w.cell(List, 2, 7), "S1=b/новое");
    w.press(Ok);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(lentAfterwards);
}

TEST_F(ConditionEditorTest, TestModesOpenNothingAndGiveTheMessage)
{
    start({"TAB", "", "", "V1~Первый"}, {}, 1);
    // No window has to be driven, so the call is already over when start returns.
    ASSERT_TRUE(finished);
    EXPECT_FALSE(driver.hasWindow(Caption));
    EXPECT_EQ(result, "Runtime only. или TESt1 !");
}

} // namespace condition_editor_test
} // namespace lib
