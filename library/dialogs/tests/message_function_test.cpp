/*
 * Checks the message box, the OLE helpers, the code page conversion and the pause. Message boxes
 * are answered by a script: the expected text, title and reply are queued before the thread
 * starts, and verifyScriptDone then confirms that the script was used up. Results come back
 * through shared strings, which start as "unset" where an empty answer is expected.
 */
#include "library/dialogs/job_state.h"
#include "library/dialogs/message_function.h"
#include "library/testing/window_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct MesCase {
    const char* name;
    const char* buttons;
    const char* defaultAndStyle;
    const char* reply;
    const char* result;
};

// Numeric button sets are sums of the values returned: 6 is 2 for "Да" plus 4 for "Нет", and 80
// contains the 16 of "Повторить". Captions separated by bars give their position instead, so the
// third, "Вернуться", returns 3.
const MesCase mesCases[] = {
    {"EmptyButtonsGiveOk", "", "", "OK", "1"},
    {"YesNoAnsweredYes", "6", "2,1", "Да", "2"},
    {"YesNoAnsweredNo", "6", "", "Нет", "4"},
    {"RetryCancel", "80", "", "Повторить", "16"},
    {"OwnCaptionsGiveTheirNumber", "Записать|Не записывать|Вернуться", "2", "Вернуться", "3"},
};

class MesButtons : public ::testing::TestWithParam<MesCase> {};

TEST_P(MesButtons, ReturnsThePressedButton)
{
    const MesCase& c = GetParam();
    lib::WindowDriver driver;
    auto result = std::make_shared<std::string>();
    // The bar in the text passed to Mes is expected as a line break in the box.
    driver.expectMessage("Строка 1\nСтрока 2", c.reply, "Заголовок");
    driver.start([result, c] {
        *result = lib::Mes("Строка 1|Строка 2", "Заголовок", c.buttons, "2", c.defaultAndStyle);
    });
    driver.verifyScriptDone();
    EXPECT_EQ(*result, c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, MesButtons, ::testing::ValuesIn(mesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mes, TestModeShowsNothing)
{
    lib::WindowDriver driver;
    auto result = std::make_shared<std::string>("unset");
    driver.start([result] {
        lib::setTestMode(3);
        *result = lib::Mes("Текст", "Заголовок");
    });
    EXPECT_EQ(*result, "");
    EXPECT_TRUE(driver.messagesShown().empty());
}

struct OleCase {
    const char* object;
    int digits;
    int control;
};
// The number after "OLE_" is added to 1100, so OLE_3 gives 1103. The second field limits the
// digits read: OLE_12 with one digit reads 1 and gives 1101, with two it names no control and
// gives 0. A plain 1105 is already a control number.
const OleCase oleCases[] = {
    {"OLE_3", 2, 1103},  {"OLE_0", 2, 0},   {"OLE_X", 2, 0},    {"OLE_12", 2, 0},
    {"OLE_12", 1, 1101}, {"1105", 2, 1105}, {"OLE_9", 1, 1109},
};

TEST(Ole, ReferencesNameControls)
{
    for (const OleCase& c : oleCases)
        EXPECT_EQ(lib::oleControl(c.object, c.digits), c.control) << c.object << "/" << c.digits;
}

TEST(Ole, ChecksAndErrorTexts)
{
    lib::WindowDriver driver;
    driver.start([] {
        // oleINIT reports a missing name through ERR and returns nothing, whereas oleSET returns
        // the same text as its result.
        EXPECT_EQ(lib::oleINIT(""), "");
        EXPECT_EQ(lib::jobState().ERR, "Нет имени объекта");
        EXPECT_EQ(lib::oleINIT("Excel.Application"), "Err: oleINIT Excel.Application");
        EXPECT_EQ(lib::oleSET("", "Visible", "1"), "Нет имени объекта");
        EXPECT_EQ(lib::oleSET("OLE_3", "", "1"), "Нет имени операции!");
        EXPECT_EQ(lib::oleGEX("OLE_0", "Value"), "Er=OLE_0");
        EXPECT_EQ(lib::oleGEX("OLE_X", "Value"), "Er=OLE_X");
        EXPECT_EQ(lib::oleSET("OLE_12", "Visible", "1"), "Er=OLE_12");
        EXPECT_EQ(lib::oleKILL("OLE_12"), "Err: oleKILL OLE_12");
        EXPECT_EQ(lib::oleSET("OLE_3", "Visible", "1"), "Err: oleSET OLE_3");
        // OLE_3 is a valid reference, so the refusal below comes from the test mode and not from
        // the name.
        lib::setTestMode(3);
        EXPECT_EQ(lib::oleGEX("OLE_3", "Value"), "Runtime only !");
    });
}

TEST(ToASCOEM, ConvertsBetweenCodePages)
{
    // "А" is 0xC0 in Windows-1251 and 0x80 in the OEM page, where 0x80 reads "Ђ" in Windows-1251.
    EXPECT_EQ(lib::ToASCOEM("oem", "А1"), "Ђ1");
    EXPECT_EQ(lib::ToASCOEM("ОЕМ", "А1"), "Ђ1");
    EXPECT_EQ(lib::ToASCOEM("", "Ђ1"), "А1");
    // A round trip through the OEM page must bring back letters, blanks and punctuation unchanged.
    EXPECT_EQ(lib::ToASCOEM("ANSI", lib::ToASCOEM("OEM", "Привет, мир!")), "Привет, мир!");
}

TEST(Sleep, ReturnsEmpty)
{
    lib::WindowDriver driver;
    auto result = std::make_shared<std::string>("unset");
    driver.start([result] { *result = lib::Sleep("1"); });
    // The thread may still be sleeping when start returns, so the test waits for the result to
    // change from "unset".
    driver.runUntil([result] { return result->empty(); });
    EXPECT_EQ(*result, "");
}

} // namespace
