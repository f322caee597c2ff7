/*
 * Drives the calculator window through the window driver: the tests type expressions, press
 * buttons and compare the fields. The fixture installs a small expression-list reader, and the
 * started function binds CALC before it opens the window, so "Выполнить" has both a splitter and
 * an evaluator to work with.
 */
#include "library/dialogs/calculator.h"
#include "library/dialogs/job_state.h"
#include "library/testing/window_driver.h"
#include "runtime/expressions/expression.h"
#include "runtime/values/text.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lib::DriverWindow;
using lib::WindowDriver;

// Numbers by which the driver finds the two text fields; they depend on how the window numbers its
// controls.
constexpr int Expressions = 1;
constexpr int Results = 4;

// Items separated by ";", those that begin with "!" left out: the expression-list reader as the
// calculator uses it.
std::vector<std::string> items(std::string_view program)
{
    std::vector<std::string> out;
    // The loop also runs with from equal to the size, where the last piece is empty. It ends
    // because from then becomes size + 1.
    for (std::size_t from = 0; from <= program.size();) {
        std::size_t end = program.find(';', from);
        if (end == std::string_view::npos)
            end = program.size();
        std::string item(program.substr(from, end - from));
        // An item of blanks only gives npos here and is erased whole, so the emptiness test below
        // has to come before item[0].
        item.erase(0, item.find_first_not_of(" \r\n"));
        if (!rt::clip(item).empty() && item[0] != '!')
            out.push_back(item);
        from = end + 1;
    }
    return out;
}

// The calculator on its thread, with CALC as the formula language binds it there: the value, or
// the expression's own text with the evaluator's error left pending.
void calculator()
{
    rt::currentBindings().bindProcedure("CALC", 2, [](std::span<const std::string> p) {
        rt::Bindings& scope = rt::currentBindings();
        const std::string value = rt::evaluateText(p[0], scope);
        return scope.errorCode() ? p[0] : value;
    });
    lib::Calculator();
}

class Calculator : public ::testing::Test {
protected:
    void SetUp() override { lib::setExpressionItems(items); }
    // Takes the reader out again, so that it does not outlive the test.
    void TearDown() override { lib::setExpressionItems({}); }

    DriverWindow open(WindowDriver& driver)
    {
        driver.start(calculator);
        return driver.window("Калькулятор");
    }
};

TEST_F(Calculator, EvaluatesItemAfterItemWithEachOnesError)
{
    WindowDriver driver;
    DriverWindow w = open(driver);
    w.type(Expressions, "2+3;\n1/0;\n! a comment;\nSqrt(16);\n'a' & 1");
    w.press("Выполнить");
    // The failed item gives its own text "1/0" with "1010 Неверное выражение" directly after it,
    // and the items behind it are still evaluated. The comment item leaves no line.
    EXPECT_EQ(w.value(Results), "5\n1/01010 Неверное выражение\n4\na1\n");
    EXPECT_TRUE(w.widget(Expressions)->hasFocus());
}

TEST_F(Calculator, ResultsAreCutToTheirThousandCharacters)
{
    WindowDriver driver;
    DriverWindow w = open(driver);
    w.type(Expressions, "all('я', 600);all('ю', 600)");
    w.press("Выполнить");
    auto repeated = [](const char* c, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += c;
        return s;
    };
    // 600 letters, the line break and 399 letters make 1000. The limit counts characters, not
    // bytes: each of these letters takes two bytes in UTF-8.
    EXPECT_EQ(w.value(Results), repeated("я", 600) + "\n" + repeated("ю", 399));
}

TEST_F(Calculator, ButtonsInsertAtTheCaret)
{
    WindowDriver driver;
    DriverWindow w = open(driver);
    w.type(Expressions, "");
    w.press("Sqrt(Ex)").press(";").press("( )").press("^").press("Tan(Ex)");
    // The ";" button puts in a line break as well.
    EXPECT_EQ(w.value(Expressions), "Sqrt(Ex);\n( )^Tan(Ex)");
    EXPECT_TRUE(w.widget(Expressions)->hasFocus());
    auto* edit = qobject_cast<QPlainTextEdit*>(w.widget(Expressions));
    QTextCursor c = edit->textCursor();
    // With the caret moved to the start, "-" must land in front, which tells inserting at the
    // caret from appending.
    c.setPosition(0);
    edit->setTextCursor(c);
    w.press("-");
    EXPECT_EQ(w.value(Expressions), "-Sqrt(Ex);\n( )^Tan(Ex)");
    EXPECT_EQ(w.window().tip(w.number("%")), "Деление по модулю");
    EXPECT_EQ(w.window().tip(w.number("^")), "Возвести в степень");
    EXPECT_EQ(w.window().tip(w.number("( )")), "Скобки");
    // These pin the control numbers, so a control added in front of them makes the test fail.
    EXPECT_EQ(w.number("Sqrt(Ex)"), 13);
    EXPECT_EQ(w.number("Tan(Ex)"), 21);
    EXPECT_EQ(w.number(";"), 22);
    EXPECT_EQ(w.number("Ok"), 23);
}

TEST_F(Calculator, OkKeepsTheExpressionsAndTheCloseBoxDoesNot)
{
    WindowDriver driver;
    {
        DriverWindow w = open(driver);
        w.type(Expressions, "7*6  ");
        w.key(Expressions, rt::key::Esc);
        ASSERT_TRUE(w.isOpen()); // Esc does not close the calculator
        w.press("Ok");
        EXPECT_FALSE(w.isOpen());
    }
    {
        DriverWindow w = open(driver);
        EXPECT_EQ(w.value(Expressions), "7*6  ");
        // The caret stands after the last character that is not a blank.
        EXPECT_EQ(qobject_cast<QPlainTextEdit*>(w.widget(Expressions))->textCursor().position(), 3);
        w.type(Expressions, "1+1");
        w.close();
        EXPECT_FALSE(w.isOpen());
    }
    // The third opening shows the text of the last "Ok"; the "1+1" typed before closing is gone.
    EXPECT_EQ(open(driver).value(Expressions), "7*6  ");
}

} // namespace
