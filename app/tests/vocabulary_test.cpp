// The whole formula vocabulary on a program thread of the installed program, in the editors' test
// mode 3: every name answers with fewer arguments than it takes, none as a placeholder, and the
// names with side effects refuse to act and say so.
#include "app/program_parts.h"

#include "library/dialogs/job_state.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/bindings.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Names left out of the whole-vocabulary run because no guard of the test modes stops them: Stop1
// closes the program thread its argument numbers (a blank one closes none, but nothing but the
// argument keeps it from acting). Every name that ends the program (CHAIN, Wrk1 "STOP" and
// "HALT"), starts a program or a thread, opens a window or writes a file is guarded and called.
const std::set<std::string> leftOut = {
    "Stop1",
};

// Calls the name on a new program thread bound for runs, in test mode 3, with the arguments
// given; the thread must finish (no window left waiting for a user).
struct Answer {
    bool finished = false;
    std::string result;
    std::string error;
};

// The answer is shared with the thread: a thread left waiting is closed down only at the driver's
// end, after this call has returned.
Answer callInTestMode(lib::WindowDriver& driver, const std::string& name, std::vector<std::string> args)
{
    auto answer = std::make_shared<Answer>();
    driver.start([answer, name, args] {
        reports::BindAll("ALL");
        reports::setTestMode(3);
        answer->result = rt::currentBindings().call(name, args);
        answer->error = lib::ERR();
        reports::setTestMode(0);
        answer->finished = true;
    });
    driver.runUntil([&] { return answer->finished; }, 3000);
    return *answer;
}

TEST(Vocabulary, EveryNameAnswersWithFewerArgumentsInTestMode)
{
    testdata::InstalledProgram program;
    program.install("programs", app::programParts());
    std::vector<std::pair<std::string, Answer>> answers;
    {
        lib::WindowDriver driver;
        for (const reports::VocabularyName& entry : reports::vocabulary()) {
            const std::string name(entry.name);
            if (leftOut.count(name))
                continue;
            const int given = entry.parameters > 0 ? entry.parameters - 1 : 0;
            answers.emplace_back(name, callInTestMode(driver, name, std::vector<std::string>(given)));
        }
    }
    program.uninstall();
    for (const auto& [name, answer] : answers) {
        EXPECT_TRUE(answer.finished) << name << " did not return";
        EXPECT_NE(answer.result, "Er " + name) << name;
    }
}

// A sample of names with side effects, per guard kind: in test mode 3 each refuses and leaves
// its guard's message ("Runtime only !" for kind 0, else "Runtime only. или TESt1 !").
struct Guarded {
    const char* name;
    std::vector<std::string> args;
    int kind;
    bool returnsMessage; // the message is also the result (else the result is '')
};

TEST(Vocabulary, NamesWithSideEffectsReturnTheirGuardsMessage)
{
    const Guarded table[] = {
        {"CHAIN", {"calc.exe"}, 0, true},
        {"ExDDE", {"POKE", "Excel", "R1C1"}, 0, true},
        {"Start1", {"NAZVANIE"}, 2, true},
        {"RUN", {"ls -l", "1"}, 2, true},
        {"RUNEXE", {"ls", "1"}, 2, true},
        {"ClipB", {"text"}, 2, true},
        {"Reg", {"SET", "Key", "Name", "Value"}, 2, true},
        {"Wrk1", {"STOP", "Конец"}, 2, true},
        {"Wrk1", {"HALT"}, 2, true},
        {"Feditor", {"a := 1;"}, 2, true},
        {"oleINIT", {"Word.Application"}, 0, true},
        {"StartBatch", {"1"}, 0, true},
        {"Fopen", {"H1", "/tmp/a.txt", "W"}, 0, true},
        {"Mes", {"Текст", "Заголовок"}, 3, false},
        {"PopMENU", {"Один|Два"}, 3, false},
        {"STpop", {"a", "Ввод"}, 3, false},
        {"UserDate", {"", "День"}, 3, false},
        {"PassW", {"secret"}, 3, false},
        {"Work", {"MKDIR", "/tmp/x"}, 3, false},
    };
    testdata::InstalledProgram program;
    program.install("programs", app::programParts());
    std::vector<Answer> answers;
    {
        lib::WindowDriver driver;
        for (const Guarded& g : table)
            answers.push_back(callInTestMode(driver, g.name, g.args));
    }
    program.uninstall();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const Guarded& g = table[i];
        const std::string message = g.kind == 0 ? "Runtime only !" : "Runtime only. или TESt1 !";
        EXPECT_TRUE(answers[i].finished) << g.name;
        EXPECT_EQ(answers[i].error, message) << g.name;
        EXPECT_EQ(answers[i].result, g.returnsMessage ? message : std::string()) << g.name;
    }
}

} // namespace
