/*
 * Drives a browse over rows held in memory the way a user would, with buttons, cell clicks, keys
 * and header clicks. The fixture opens the window on a program thread, whose loop hands each event
 * to the browse and then refreshes the counter. The browse edits the fixture's own rows, so a test
 * can check both the data and the cells shown. A test may also set fields of the running browse
 * through a pointer that is valid only while the window's loop runs.
 */
#include "library/browse/queue_browse.h"

#include "library/testing/window_driver.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/windows/window.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

constexpr const char* Title = "Условия";

// A condition list: field, operator (a check cell here), value (a plain entry).
struct Conditions : lib::QueueBrowse {
    // Read each time the callback is asked about column 3, so a test can change it after SetUp as
    // long as the cell is not yet being edited.
    std::string pictureOfValue = "@S20";
    std::string kindOfValue; // the value's editor: values or an expression
    // Returns 1 for what it has set up itself and 0 for the rest.
    int CallBack(int column) override
    {
        // Column 0 stands for a new row as a whole. Both the add and the copy button come through
        // here, so a duplicated row also ends up with this first cell.
        if (column == 0) {
            BUFFER[0] = "НОВОЕ";
            return 1;
        }
        if (column == 2) {
            // Gives the cell a check box in place of a text entry: the first value is stored when
            // it is ticked, the second when it is not.
            ED1.FMU = "CHECK(Y,N)";
            return 1;
        }
        if (column == 3) {
            ED1.FM = pictureOfValue;
            ED1.FMU = kindOfValue;
            return 1;
        }
        return 0;
    }
};

class QueueBrowseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Deliberately not in alphabetical order, and the third column holds "2", "10" and "1" so
        // that sorting as text differs from sorting as numbers.
        rows = {{"Б", "N", "2"}, {"А", "N", "10"}, {"В", "Y", "1"}};
        driver.start([this] {
            rt::Window w(Title);
            const int list = w.addList({"Поле", "Знак", "Значение"}, "?List");
            const int up = w.addButton("Вверх", "?Up");
            const int down = w.addButton("Вниз", "?Down");
            const int add = w.addButton("Добавить", "?Add");
            const int del = w.addButton("Удалить", "?Delete");
            const int dup = w.addButton("Копия", "?Dup");
            const int counter = w.addLabel("", "?Counter");
            Conditions qb;
            qb.Init(w, list, rows, {"@S20", "@S1", "@S40"});
            qb.UP = up;
            qb.DW = down;
            qb.ADD = add;
            qb.DEL = del;
            qb.DUP = dup;
            qb.YESSORT = 2;
            // The browse lives on the program thread's stack. The pointer is set before the loop
            // and cleared after it, so it must not be used once the window is closed.
            browse = &qb;
            rt::Event ev;
            while (w.next(ev)) {
                // The counter is written after the browse has taken the event, so it shows the
                // position that this event led to.
                qb.TakeEvent(ev);
                w.setText(counter, qb.SREC);
            }
            browse = nullptr;
        });
    }
    QTreeWidget* tree(lib::DriverWindow& w) { return qobject_cast<QTreeWidget*>(w.widget("?List")); }
    // Row and column count from 1 here and are turned into Qt's counting from 0. The click lands 5
    // pixels inside the column at the middle of the row's height.
    void clickCell(lib::DriverWindow& w, int row, int column)
    {
        QTreeWidget* t = tree(w);
        const QRect r = t->visualItemRect(t->topLevelItem(row - 1));
        const int x = t->header()->sectionViewportPosition(column - 1) + 5;
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
        driver.run();
    }

    // Declared before driver and so destroyed after it: the program thread refers to rows and
    // browse.
    lib::QueueRows rows;
    Conditions* browse = nullptr;
    lib::WindowDriver driver;
};

// The first column goes from Б, А, В to А, Б, В after the move down, and to А, Б, НОВОЕ, В after
// the add. The copy of row 1 gives НОВОЕ, А, Б, НОВОЕ, В with the choice still on А, now row 2.
// Deleting it leaves four rows, with Б second.
TEST_F(QueueBrowseTest, ButtonsMoveAddDuplicateAndDeleteRows)
{
    auto w = driver.window(Title);
    w.choose("?List", 1).press("?Down");
    EXPECT_EQ(rows[0][0], "А");
    EXPECT_EQ(rows[1][0], "Б");
    EXPECT_EQ(w.choice("?List"), 2);
    EXPECT_EQ(w.text("?Counter"), "Стр:2 из 3");
    w.press("?Add");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2][0], "НОВОЕ");
    EXPECT_EQ(w.choice("?List"), 3);
    w.choose("?List", 1).press("?Dup");
    EXPECT_EQ(rows[0][0], "НОВОЕ"); // the copy above the row, filled by the callback
    EXPECT_EQ(rows[1][0], "А");
    EXPECT_EQ(w.choice("?List"), 2);
    w.press("?Delete");
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][0], "Б");
    w.choose("?List", 1).press("?Up"); // nothing above row 1
    EXPECT_EQ(rows[0][0], "НОВОЕ");
    w.close();
}

TEST_F(QueueBrowseTest, EditsACellInPlaceAndEscRestoresIt)
{
    auto w = driver.window(Title);
    clickCell(w, 2, 3);
    w.key("?List", rt::key::Enter);
    // The editor is a child of the tree's viewport and is found by its object name. It exists only
    // while a cell is being edited, so a null result later means that the edit has ended.
    auto* editor = tree(w)->viewport()->findChild<QLineEdit*>("rtCellEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().toStdString(), "10");
    editor->setText("15");
    QTest::keyClick(editor, Qt::Key_Return);
    driver.run();
    EXPECT_EQ(rows[1][2], "15");
    EXPECT_EQ(w.cell("?List", 2, 3), "15");
    EXPECT_EQ(browse->ED1.YESCHANGE, 1);
    EXPECT_EQ(tree(w)->viewport()->findChild<QLineEdit*>("rtCellEditor"), nullptr);
    // Esc puts the value back and counts nothing.
    clickCell(w, 2, 3);
    w.key("?List", rt::key::Enter);
    // Looked up again because the editor of the first edit is gone and its pointer is stale.
    editor = tree(w)->viewport()->findChild<QLineEdit*>("rtCellEditor");
    ASSERT_NE(editor, nullptr);
    editor->setText("99");
    QTest::keyClick(editor, Qt::Key_Escape);
    driver.run();
    EXPECT_EQ(rows[1][2], "15");
    EXPECT_EQ(browse->ED1.YESCHANGE, 1);
}

// A date typed into a cell that does not exist is refused with a message naming the column, and
// the cell keeps its value until a date that exists is typed.
TEST_F(QueueBrowseTest, AnImpossibleDateTypedIntoACellIsRefused)
{
    browse->pictureOfValue = "@D6.b";
    browse->kindOfValue = "UserDate(?1,?2)"; // a drop button beside the typed date
    auto w = driver.window(Title);
    clickCell(w, 2, 3);
    w.key("?List", rt::key::Enter);
    auto* editor = tree(w)->viewport()->findChild<QLineEdit*>("rtCellEditor");
    ASSERT_NE(editor, nullptr);
    for (const char* typed : {"31.02.2025", "29.02.2023", "00.00.0000"}) {
        SCOPED_TRACE(typed);
        editor->setText(typed);
        // Announced before the key is sent, as the message comes up while Return is being handled.
        driver.expectMessage(std::string("Неправильная дата в поле \"Значение\": ") + typed, "OK",
                             "Сообщение");
        QTest::keyClick(editor, Qt::Key_Return);
        driver.run();
        driver.verifyScriptDone();
        EXPECT_EQ(rows[1][2], "10");
        // The same editor must still be open after a refusal, which lets the next text be typed
        // straight into it.
        ASSERT_EQ(tree(w)->viewport()->findChild<QLineEdit*>("rtCellEditor"), editor);
    }
    editor->setText("29.02.2024");
    QTest::keyClick(editor, Qt::Key_Return);
    driver.run();
    // An accepted date is stored as its day number and not as the typed text. 2024 is a leap year,
    // so 29 February exists, unlike in 2023.
    EXPECT_EQ(rows[1][2], std::to_string(rt::dayNumber(2024, 2, 29)));
    EXPECT_EQ(tree(w)->viewport()->findChild<QLineEdit*>("rtCellEditor"), nullptr);
}

TEST_F(QueueBrowseTest, LongTextCellRunsItsEditorExpressionAtOnce)
{
    // A value column wider than 30 characters is edited by the text window's formula at once; an
    // expression that fails keeps the cell and shows the error with the expression.
    browse->pictureOfValue = "@S255";
    auto w = driver.window(Title);
    clickCell(w, 1, 3);
    // Must come before Enter, since that key runs the expression immediately without opening an
    // editor.
    driver.expectMessage("Нет в BIND\nUserTX(_FANY,_HE)", "OK", "Сообщение");
    w.key("?List", rt::key::Enter);
    EXPECT_EQ(rows[0][2], "2");
    EXPECT_EQ(tree(w)->viewport()->findChild<QLineEdit*>("rtCellEditor"), nullptr);
}

TEST_F(QueueBrowseTest, CheckCellStoresItsTwoValues)
{
    auto w = driver.window(Title);
    clickCell(w, 1, 2);
    w.key("?List", rt::key::Enter);
    auto* box = tree(w)->viewport()->findChild<QCheckBox*>("rtCellEditor");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    // Clicks near the left edge, where the box itself is drawn. The new value reaches the row with
    // the click, without Return.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    driver.run();
    EXPECT_EQ(rows[0][1], "Y");
}

TEST_F(QueueBrowseTest, HeaderClicksSortAndReverse)
{
    auto w = driver.window(Title);
    // Sections count from 0 here, unlike the columns of clickCell.
    auto clickHeader = [&](int section) {
        QHeaderView* h = tree(w)->header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
        driver.run();
    };
    // Column 1 is the sort column from the start: a click on it reverses the direction.
    clickHeader(0);
    EXPECT_EQ(w.cell("?List", 1, 1), "В");
    // HLOC holds the direction sign followed by the title of the sort column.
    EXPECT_EQ(browse->HLOC, "-Поле");
    clickHeader(0);
    EXPECT_EQ(w.cell("?List", 1, 1), "А");
    EXPECT_EQ(browse->HLOC, "+Поле");
    clickHeader(2); // a new column starts ascending (as texts: "1", "10", "2")
    EXPECT_EQ(w.cell("?List", 1, 3), "1");
    EXPECT_EQ(browse->HLOC, "+Значение");
}

} // namespace
