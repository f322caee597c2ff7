// The formula functions over threads, outside programs, the registry's replacement and the locale,
// called through the vocabulary on program threads, on files in the test's own folder.
#include "reports/program_functions.h"

#include "library/dialogs/job_state.h"
#include "library/startup/work_functions.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "reports/formula_state.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/runtime_texts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>
#include <functional>
#include <string>

namespace reports {
namespace {

// Evaluates formula texts on program threads and checks the text each returns, what is left in
// ERR, and effects such as files written, menus opened and calls of the program's close action.
// Most of the set-up is shared: a program folder is installed, then the vocabulary is registered
// and its functions supplied. Names resolve in a thread after its BindAll call, which withFormulas
// makes for its body. Tests that must answer a message or a menu drive a WindowDriver themselves
// and call BindAll in their own body. What a test changes beyond the fixture, such as the close
// action, the program's location or PATH, it puts back itself.
class ProgramFunctions : public ::testing::Test, protected testdata::InstalledProgram {
protected:
    void SetUp() override
    {
        install("programs");
        registerVocabulary();
        supplyProgramFunctions(true);
        setRegistryFile(folder + "registry.ini");
    }
    void TearDown() override
    {
        // Undoes SetUp from the end: the registry lets go of its file in the folder before
        // uninstall.
        setRegistryFile({});
        supplyProgramFunctions(false);
        uninstall();
    }
    // Runs body on a program thread with the vocabulary bound; the driver waits for every thread
    // the body started.
    static void withFormulas(std::function<void()> body)
    {
        lib::WindowDriver driver;
        bool ended = false;
        driver.start([body = std::move(body), &ended] {
            BindAll("ALL");
            body();
            // Some bodies end with a test mode still set, so it goes back to 0 here. The flag
            // comes last: it stays false if the body never returns, and runUntil then reports it.
            lib::setTestMode(0);
            ended = true;
        });
        // A thread that waits for an outside program is idle meanwhile: wait for its end.
        EXPECT_TRUE(driver.runUntil([&] { return ended; }, 20000)) << "the formulas' thread did not end";
    }
    static std::string eval(const std::string& text) { return rt::evaluateText(text); }
    // Quotes inside the text are not doubled here; the caller has to write them as '' already.
    static std::string quoted(const std::string& text) { return "'" + text + "'"; }
};

TEST_F(ProgramFunctions, AreSuppliedToTheVocabulary)
{
    // A name still listed as a placeholder has no function supplied for it. The comparison is
    // exact, so each name must be spelled in the vocabulary's own case.
    const std::vector<std::string> placeholders = placeholderNames();
    for (const char* name : {"Start1", "Stop1", "CHAIN", "RUN", "RUNEXE", "RUNWIN", "ExDDE", "PopMENU", "Reg",
                             "SysMetrics", "SysInfo", "LocInfo", "Work", "Wrk1"})
        EXPECT_EQ(std::count(placeholders.begin(), placeholders.end(), name), 0) << name;
}

// The editors' test modes 0 to 3 against a function of each guard kind: what it answers and what
// it leaves in ERR.
TEST_F(ProgramFunctions, EachGuardKindAnswersInEveryTestMode)
{
    struct Case {
        const char* formula;
        const char* answers[4]; // in test modes 0, 1, 2, 3
    };
    // The table below keeps pointers into this string, so it must outlive the cases and stay
    // unchanged.
    const std::string later = "Runtime only. или TESt1 !";
    // Read across, the rows show the guards: kind 3 refuses in mode 3 alone, with an empty text;
    // kind 2 refuses in modes 1 and 3 with the longer text; kind 0 refuses in every mode but 0.
    // Where two guards apply the first decides, so ADDDIR gives '' in mode 3 although kind 2 would
    // give its text there.
    const Case cases[] = {
        {"Stop1('7')", {"7", "7", "7", "7"}},                   // no guard
        {"SysMetrics('999', '', '')", {"0", "0", "0", "0"}},   // no guard
        {"LocInfo('LOCSEP', '', '')", {",", ",", ",", ""}},      // kind 3, refused ''
        {"SysInfo('1', '0', '0')", {"0", "0", "0", ""}},        // kind 3
        {"Work('APP', '', '', '', '')", {"MYAPP", "MYAPP", "MYAPP", ""}},
        {"Reg('NOPE', '', '', '')",
         {"Reg! Нет функции ! NOPE", later.c_str(), "Reg! Нет функции ! NOPE", later.c_str()}}, // kind 2
        {"Work('ADDDIR', '', '', '', '')", {"", later.c_str(), "", ""}}, // kind 3, then 2
        {"ExDDE('XYZ', '', '')", {"", "Runtime only !", "Runtime only !", "Runtime only !"}}, // kind 0
        {"Work('NAME', 'AA15', '', '', '')",
         {nullptr, "Runtime only !", "Runtime only !", ""}}, // kind 3, then 0; mode 0: the file name
    };
    // Work('APP') is expected to answer this name, so it is set before any formula runs.
    lib::setProgramLocation(folder, "MYAPP");
    withFormulas([&] {
        for (int mode = 0; mode < 4; ++mode) {
            lib::setTestMode(mode);
            for (const Case& c : cases) {
                const std::string got = eval(c.formula);
                // A null answer leaves the value unchecked, but the formula has still been run in
                // that mode.
                if (c.answers[mode]) {
                    EXPECT_EQ(got, c.answers[mode]) << c.formula << " in mode " << mode;
                }
            }
            // A blank menu shows nothing in any mode.
            EXPECT_EQ(eval("PopMENU('', '1', '1')"), "") << mode;
        }
        lib::setTestMode(3); // the menu's guard refuses: nothing is shown
        EXPECT_EQ(eval("PopMENU('a|b', '', '')"), "");
        lib::setTestMode(1);
        // The value is dropped on purpose: here the refusal is looked for in ERR, and for ExDDE
        // below through TmpERR.
        eval("Work('ADDDIR', 'x', '', '', '')");
        EXPECT_EQ(lib::ERR(), later);
        eval("ExDDE('CLIENT', 'a', 'b')");
        EXPECT_EQ(eval("TmpERR('')"), "Runtime only !");
    });
    lib::setProgramLocation({}, {});
}

TEST_F(ProgramFunctions, Start1RunsAProgramOnANewThread)
{
    const std::string first = folder + "first.ini";
    const std::string second = folder + "second.ini";
    std::string number;
    withFormulas([&] {
        // The program is a literal inside a literal, so its quotes are doubled and an empty text
        // takes four. The first statement keeps 'yes' under KEPT and the second reads it back with
        // an empty second argument, so E=yes in the file shows that both ran and the value lasted
        // between them.
        number = eval("Start1(" +
                      quoted("B_1 := TS_(''KEPT'', ''yes''); B_2 := Wrk1(''PUTINI'', ''S'', ''E'', "
                             "TS_(''KEPT'', ''''), ''" +
                             first + "'')") +
                      ")");
        EXPECT_EQ(clipboardText().substr(0, 5), "B_1 :");
        // An empty Start1 takes its program from the clipboard; the existence of second.ini is the
        // proof that this text was run.
        setClipboardText("B_1 := Wrk1('PUTINI', 'S', 'E', 'two', '" + second + "')");
        EXPECT_NE(eval("Start1('')"), "");
        EXPECT_EQ(eval("Stop1('7')"), "7");
        EXPECT_EQ(eval("ExDDE('XYZ', 'a', 'b')"), "");
        EXPECT_EQ(eval("ExDDE('client', 'a', 'b')"), "Err: ExDDE CLIENT");
        EXPECT_EQ(lib::ERR(), "Err: ExDDE CLIENT");
        EXPECT_EQ(eval("ExDDE('CLOSE', '1', '')"), "");
    });
    // The files and the number are examined only after withFormulas returns, when the started
    // threads have finished writing.
    EXPECT_GT(std::stoi(number), 0);
    QFile one(QString::fromStdString(first));
    ASSERT_TRUE(one.open(QIODevice::ReadOnly));
    EXPECT_EQ(one.readAll().toStdString(), "[S]\r\nE=yes\r\n");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(second)));
}

TEST_F(ProgramFunctions, RunStartsProgramsWithoutAShell)
{
    const std::string marker = folder + "marker";
    withFormulas([&] {
        // 'true' and 'false' answer alike: the exit status is not reported, only a failure to
        // start. The 'exit 3' case below shows the same.
        EXPECT_EQ(eval("RUN('true', '1')"), "");
        EXPECT_EQ(eval("RUN('false', '1')"), "");
        const std::string missing = "2 " + rt::errorText(2);
        EXPECT_EQ(eval("RUN('no-such-program-of-yarven', '1')"), missing);
        EXPECT_EQ(lib::ERR(), missing);
        // A failed start is told through the value and ERR, while the evaluation itself counts as
        // free of error.
        EXPECT_EQ(rt::currentBindings().errorCode(), 0);
        EXPECT_EQ(eval("RUN('', '1')"), missing);
        // With no shell, the semicolon and touch are mere arguments of echo, so the marker must
        // not exist at the end. A shell would have created it.
        EXPECT_EQ(eval("RUN('echo x; touch " + marker + "', '1')"), "");
        EXPECT_EQ(eval("RUN('sh -c \"exit 3\"', '1')"), "");
        // Unlike RUN, these two answer with a bare number: 33 for a started program, 2 for a
        // missing one.
        EXPECT_EQ(eval("RUNWIN('true', '1')"), "33");
        EXPECT_EQ(eval("RUNWIN('no-such-program-of-yarven', '1')"), "2");
        EXPECT_EQ(eval("RUNEXE('" + folder + "no-such-file.txt', '1')"), "2");
    });
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(marker)));
}

// STOP asks whether to end the program, HALT ends it; the end goes the normal way (here the
// test's own action in its place), and the formula's thread goes no further.
TEST_F(ProgramFunctions, Wrk1StopsAndEndsTheProgram)
{
    int ends = 0;
    // Counting here takes the place of really closing, which would end the test run.
    setProgramClose([&] { ++ends; });
    struct Case {
        const char* formula;
        const char* caption;
        const char* reply;
        int ends;
        // Whether the statement after the formula is reached; it is not when the program is ended.
        bool goesOn;
    };
    const Case cases[] = {
        {"Wrk1('STOP', 'Дальше?', '', '', '')", "Stop", "Пропустить", 0, true},
        {"Wrk1('stop', 'Дальше?', '', '', '')", "Stop", "Прервать", 1, false},
        {"Wrk1('HALT', 'Конец', '', '', '')", "Halt", "OK", 1, false},
    };
    for (const Case& c : cases) {
        ends = 0;
        bool wentOn = false;
        lib::WindowDriver driver;
        // The reply must be arranged before the thread starts, since the formula waits on its
        // message.
        driver.expectMessage(std::string(c.formula).find("HALT") != std::string::npos ? "Конец" : "Дальше?",
                             c.reply, c.caption);
        driver.start([&] {
            BindAll("ALL");
            EXPECT_EQ(eval(c.formula), "");
            wentOn = true;
        });
        EXPECT_EQ(ends, c.ends) << c.formula;
        EXPECT_EQ(wentOn, c.goesOn) << c.formula;
    }
    // The action refers to the local counter, so it must be dropped before the test returns.
    setProgramClose({});
}

TEST_F(ProgramFunctions, ChainStartsTheProgramAndEndsThisOne)
{
    int ends = 0;
    setProgramClose([&] { ++ends; });
    bool wentOn = false;
    {
        lib::WindowDriver driver;
        driver.start([&] {
            BindAll("ALL");
            // A program that cannot be started leaves this one running, so the close action is
            // called once in all, by the second CHAIN.
            EXPECT_EQ(eval("CHAIN('no-such-program-of-yarven')"), "2 " + rt::errorText(2));
            eval("CHAIN('true')");
            wentOn = true;
        });
    }
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(wentOn);
    setProgramClose({});
}

// The menu opens where the formula says and answers with the chosen item's number.
TEST_F(ProgramFunctions, PopMenuOpensAtAPlaceAndAnswersTheChoice)
{
    struct Case {
        const char* formula;
        int choose; // the item chosen (from 1); 0 closes the menu without a choice
        const char* answer;
    };
    // The first case chooses the second item past a separator and expects 2: separators take no
    // number.
    const Case cases[] = {
        {"PopMENU('Один|-|Два|Три', '40', '30')", 2, "2"},
        {"PopMENU('Один|Два', '', '')", 1, "1"},
        {"PopMENU('Один|Два', '40', '')", 0, ""},
    };
    for (const Case& c : cases) {
        // A menu closed without a choice answers '', so the starting value must be something else
        // to show that the formula has returned.
        std::string answer = "<none>";
        lib::WindowDriver driver;
        driver.start([&] {
            BindAll("ALL");
            answer = eval(c.formula);
        });
        QMenu* menu = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "rtPopupMenu" && w->isVisible())
                menu = qobject_cast<QMenu*>(w);
        ASSERT_NE(menu, nullptr) << c.formula;
        // The place is checked only where the formula gives both coordinates.
        if (std::string(c.formula).find("'40', '30'") != std::string::npos) {
            EXPECT_EQ(menu->pos(), QPoint(40, 30));
        }
        QList<QAction*> items;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                items.push_back(a);
        if (c.choose > 0)
            items[c.choose - 1]->trigger();
        // Triggering an action does not close its menu, so it is closed in either case. The answer
        // arrives later on the formula's thread, hence the wait.
        menu->close();
        EXPECT_TRUE(driver.runUntil([&] { return answer != "<none>"; }));
        EXPECT_EQ(answer, c.answer) << c.formula;
    }
}

TEST_F(ProgramFunctions, Wrk1PostsEventsToThreads)
{
    withFormulas([&] {
        EXPECT_EQ(eval("Wrk1('POST', '1024', '0', '', '')"), "");
        EXPECT_TRUE(rt::currentThread()->hasPostedEvent(rt::event::MenuRefresh));
        rt::Event taken;
        // The first event is taken off the queue, so that an event found after the refused POST
        // could only come from it.
        rt::currentThread()->takePosted(taken);
        lib::setTestMode(2);
        EXPECT_EQ(eval("Wrk1('POST', '1024', '0', '', '')"), "Runtime only !");
        EXPECT_FALSE(rt::currentThread()->hasPosted());
    });
}

TEST_F(ProgramFunctions, RegKeepsKeysInTheProgramsOwnStore)
{
    QDir().mkpath(QString::fromStdString(folder + "bin"));
    // The file is lower case with no extension, yet FIND is asked for YARVENPROBE.EXE and must
    // still reach it through PATH.
    const std::string probe = folder + "bin/yarvenprobe";
    {
        QFile file(QString::fromStdString(probe));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(folder + "bin:") + path);
    withFormulas([&] {
        // Trailing blanks are cut from the value. The next lines show that 1 and HKEY_CURRENT_USER
        // name the same root, and that 2 is a different one.
        EXPECT_EQ(eval("Reg('SET', '1\\Software\\Yarven', 'Name', 'Значение  ')"), "Значение");
        EXPECT_EQ(eval("Reg('get', 'HKEY_CURRENT_USER\\Software\\Yarven', 'Name', '')"), "Значение");
        EXPECT_EQ(eval("Reg('GET', '2\\Software\\Yarven', 'Name', '')"), "");
        EXPECT_EQ(eval("Reg('GET', '1\\Software\\Yarven', 'Other', '')"), "");
        // A key whose first element names no root lies whole under HKEY_CURRENT_USER.
        EXPECT_EQ(eval("Reg('SET', 'Software\\X', 'N', 'v')"), "v");
        EXPECT_EQ(eval("Reg('GET', '1\\Software\\X', 'N', '')"), "v");
        // With no value name the key's values go, while the neighbouring key X keeps its own.
        EXPECT_EQ(eval("Reg('DEL', '1\\Software\\Yarven', '', '')"), "");
        EXPECT_EQ(eval("Reg('GET', '1\\Software\\Yarven', 'Name', '')"), "");
        EXPECT_EQ(eval("Reg('GET', '1\\Software\\X', 'N', '')"), "v");
        EXPECT_EQ(eval("Reg('NOPE', '', '', '')"), "Reg! Нет функции ! NOPE");
        EXPECT_EQ(eval("Reg('FIND', 'YARVENPROBE.EXE', '', '')"), probe);
        EXPECT_EQ(eval("Reg('FIND', 'NO-SUCH-PROGRAM-OF-YARVEN.EXE', '', '')"), "");
    });
    qputenv("PATH", path);
}

TEST_F(ProgramFunctions, LocInfoReadsAndSetsTheProcesssLocaleItems)
{
    withFormulas([&] {
        EXPECT_EQ(eval("LocInfo('abc', '', '')"), "Er=abc");
        EXPECT_EQ(eval("LocInfo('LOCSEP', '<>', '')"), ",");
        // 14 and LOCSEP are one item: what is set by number is read back by name. The comma is put
        // back further down because the items belong to the process, and other tests expect it.
        EXPECT_EQ(eval("LocInfo('14', '.', '')"), ".");
        EXPECT_EQ(eval("LocInfo('LOCSEP', '', '')"), ".");
        EXPECT_EQ(eval("LocInfo('14', '', '1')"), ","); // the system's items are apart
        EXPECT_EQ(eval("LocInfo('14', ',', '')"), ",");
        EXPECT_EQ(eval("LocInfo('9999', '', '')"), "Нет значения!");
        EXPECT_GT(std::stoi(eval("SysMetrics('0', '', '')")), 0); // the offscreen screen's width
        EXPECT_EQ(eval("SysMetrics('5', '', '')"), "0");
        EXPECT_NE(eval("Work('OSVER', '', '', '', '')"), "");
    });
    EXPECT_EQ(OsVersion("OSX"), "Er=OSX");
}

} // namespace
} // namespace reports
