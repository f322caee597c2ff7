// The calculator and the pop-up inputs as the installed program supplies them: the calculator by
// its procedure name, over the formula language's own CALC and expression lists, and the pop-ups
// as formula functions.
#include "app/program_parts.h"

#include "library/registry/procedure_registry.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "runtime/expressions/expression.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class CalculatorAndPopUps : public ::testing::Test {
protected:
    void SetUp() override { program.install("calculator", app::programParts()); }
    void TearDown() override { program.uninstall(); }
    testdata::InstalledProgram program;
};

TEST_F(CalculatorAndPopUps, TheCalculatorEvaluatesWhatItsButtonsInsert)
{
    lib::WindowDriver driver;
    driver.start([] { lib::callProcedure("Calculator"); });
    lib::DriverWindow w = driver.window("Калькулятор");
    w.type(1, "2+3;\n1/0;\n! a comment;\n");
    w.press("Sqrt(Ex)");
    w.type(1, w.value(1).replace(w.value(1).find("Ex"), 2, "16"));
    w.press("Выполнить");
    EXPECT_EQ(w.value(4), "5\n1/01010 Неверное выражение\n4\n");
}

TEST_F(CalculatorAndPopUps, ThePopUpsAnswerFormulas)
{
    auto result = std::make_shared<std::string>();
    lib::WindowDriver driver;
    driver.start([result] {
        const std::string answers =
            rt::evaluateText("STpop('5', 'Сколько?') & '|' & LCpop('COMBO', 'Да|#1|Нет|#0', '', '')");
        *result = answers + "|" + rt::evaluateText("TS_('2', '')");
    });
    driver.window("Сколько?").type(1, "7").press("Ok");
    driver.window("Выбор").choose(2, 2).press("Ok");
    EXPECT_EQ(*result, "7|0|0");
}

} // namespace
