// The window of a spreadsheet cell's properties driven as a user: the text taken from the clipboard
// fills the fields, OK gives them back as a text, "Сброс" blanks them, Cancel gives back the text
// the window was opened with; the clipboard is empty afterwards.
#include "reports/cell_properties_dialog.h"

#include "library/dialogs/job_state.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "reports/record_copying.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace reports {
namespace {

constexpr const char* Title = "Свойства ячеек EXCEL";

// Every field's control, in the order of the text.
const std::vector<std::string> Fields = {"?M", "?GG", "?XXX", "?YYY", "?CC",  "?F", "?ZZ", "?B",
                                         "?I", "?U",  "?CF",  "?H",   "?V",   "?W", "?P",  "?T",
                                         "?K", "?D",  "?DD",  "?D1",  "?RRR", "?D5"};

const std::set<std::string> Switches = {"?M", "?B", "?I", "?U", "?T", "?K"};
const std::set<std::string> Choices = {"?H", "?V", "?W", "?P", "?D1"};

std::string clipboardText()
{
    return QGuiApplication::clipboard()->text().toStdString();
}

class CellPropertiesDialogTest : public ::testing::Test {
protected:
    void SetUp() override { program.install("cellprops"); }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        program.uninstall();
    }

    // Opens the window with the clipboard holding clip, lets the user act on it and gives the
    // window's result, and (in afterwards) what the handle G_ gives as a text after it closed;
    // refusal: the message a field tells on the way, answered with OK.
    std::string run(const std::string& clip, const std::string& text,
                    const std::function<void(lib::DriverWindow&)>& act, std::string* afterwards = nullptr,
                    const std::string& refusal = "")
    {
        QGuiApplication::clipboard()->setText(QString::fromStdString(clip));
        std::string result = "-";
        lib::WindowDriver driver;
        driver.start([&] {
            result = CellPropertiesDialog(text);
            if (afterwards)
                *afterwards = EqSQG("GS", "G_", "", ";,", "", "");
        });
        auto w = driver.window(Title);
        if (!refusal.empty())
            driver.expectMessage(refusal, "OK");
        act(w);
        driver.verifyScriptDone();
        EXPECT_FALSE(driver.hasWindow(Title));
        return result;
    }

    testdata::InstalledProgram program;
};

TEST_F(CellPropertiesDialogTest, TheTextFillsTheFieldsAndOkGivesThemBack)
{
    std::string handle;
    const std::string result = run(
        "'1;12'", "",
        [](lib::DriverWindow& w) {
            EXPECT_EQ(clipboardText(), "");
            EXPECT_TRUE(w.fits());
            EXPECT_EQ(w.text("?GG:PROMPT"), "Сетка (1-10)");
            EXPECT_EQ(w.text("?B"), "Вold");
            EXPECT_EQ(w.value("?M"), "1");
            EXPECT_EQ(w.value("?GG"), "12");
            EXPECT_EQ(w.value("?B"), "0");
            EXPECT_EQ(w.choice("?H"), 1); // "N/A"
            EXPECT_EQ(w.cell("?H", 1, 1), "N/A");
            EXPECT_EQ(w.value("?DD").find_first_not_of(' '), std::string::npos);
            w.press("?OK");
        },
        &handle);
    EXPECT_EQ(result, "'1;12'");
    EXPECT_EQ(handle, "1;12");
    EXPECT_EQ(clipboardText(), "");
}

TEST_F(CellPropertiesDialogTest, WhatTheUserSetsBecomesTheText)
{
    struct Case {
        const char* name;
        std::string clip;
        std::function<void(lib::DriverWindow&)> act;
        std::string result;
        std::string refusal = ""; // the message a field tells on the way
    };
    const Case cases[] = {
        {"the empty values between two set fields stay", "",
         [](lib::DriverWindow& w) { w.check("?M").type("?CC", "6"); }, "'1;;;;6'"},
        {"the choices give their item's number", "",
         [](lib::DriverWindow& w) {
             w.choose("?H", "Rigth").choose("?V", "Top").choose("?W", "No").choose("?P", "После");
             w.choose("?D1", "Text");
         },
         "';;;;;;;;;;;3;1;2;2;;;;;2'"},
        {"N/A blanks a choice and a cleared switch blanks its field", "1;2;;;;;;1;;;;3",
         [](lib::DriverWindow& w) { w.choose("?H", "N/A").check("?B", false).check("?U"); },
         "'1;2;;;;;;;;1'"},
        {"the grid takes 1 to 12", "", [](lib::DriverWindow& w) { w.type("?GG", "12"); }, "';12'"},
        {"the grid refuses 13, says so and keeps what it held", ";5",
         [](lib::DriverWindow& w) { w.type("?GG", "13"); }, "';5'",
         "Число 13 не помещается в поле \"Сетка (1-10)\": допустимо от 0 до 12"},
        {"rows from the current row may be negative and decimals 0", "",
         [](lib::DriverWindow& w) { w.type("?RRR", "-5").type("?DD", "0").type("?D5", "20"); },
         "';;;;;;;;;;;;;;;;;;0;;-5;20'"},
        {"decimals keep a digit only", "", [](lib::DriverWindow& w) { w.type("?DD", ";").type("?ZZ", "10"); },
         "';;;;;;10'"},
        {"apostrophes of the clipboard's text are dropped", "'1;'';3'", [](lib::DriverWindow&) {}, "'1;;3'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(
                      c.clip, "",
                      [&](lib::DriverWindow& w) {
                          c.act(w);
                          w.press("?OK");
                      },
                      nullptr, c.refusal),
                  c.result);
    }
}

// Opened from an editor that is testing a formula, the window still reads and empties the clipboard,
// and the editor's test mode is as it was afterwards.
TEST_F(CellPropertiesDialogTest, WorksWhateverTheTestMode)
{
    int mode = -1;
    QGuiApplication::clipboard()->setText("1;12");
    std::string result;
    lib::WindowDriver driver;
    driver.start([&] {
        lib::setTestMode(1);
        result = CellPropertiesDialog("");
        mode = lib::testMode();
        lib::setTestMode(0);
    });
    auto w = driver.window(Title);
    EXPECT_EQ(w.value("?GG"), "12");
    w.press("?OK");
    EXPECT_EQ(result, "'1;12'");
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(clipboardText(), "");
}

TEST_F(CellPropertiesDialogTest, ResetBlanksEveryField)
{
    const std::string full = "1;12;2;5;6;2;14;1;1;1;3;2;3;1;2;1;1;2;0;2;-5;20";
    const std::string result = run(full, "", [](lib::DriverWindow& w) {
        EXPECT_EQ(w.value("?D5"), "20");
        EXPECT_EQ(w.choice("?H"), 3); // "Center"
        EXPECT_EQ(w.value("?K"), "1");
        w.press("?RESET");
        for (const std::string& field : Fields) {
            if (Switches.contains(field))
                EXPECT_EQ(w.value(field), "0") << field;
            else if (Choices.contains(field))
                EXPECT_EQ(w.text(field), "N/A") << field;
            else
                EXPECT_EQ(w.text(field).find_first_not_of(' '), std::string::npos) << field << w.text(field);
        }
        w.press("?OK");
    });
    EXPECT_EQ(result, "''");
}

TEST_F(CellPropertiesDialogTest, CancelGivesBackTheTextItCameWith)
{
    for (const bool closeBox : {false, true}) {
        const std::string result = run("1;12", "2;3", [&](lib::DriverWindow& w) {
            w.type("?GG", "5").check("?B");
            if (closeBox)
                w.close();
            else
                w.press("?CANCEL");
        });
        EXPECT_EQ(result, "'2;3'");
        EXPECT_EQ(clipboardText(), "");
    }
}

} // namespace
} // namespace reports
