/*
 * Exercises the job state and the run-time log through their public functions. Bodies that touch
 * the job state go through onThread, which runs them on a program thread; ParamValue is called
 * straight from the test. RuntimeOnly and ParamValue are checked against tables, the named strings
 * and the log by a running sequence in which later lines depend on what earlier ones stored. The
 * last test leaves its program thread waiting in a window while the test itself presses the
 * button.
 */
#include "library/dialogs/job_state.h"
#include "library/dialogs/run_time_log.h"
#include "library/testing/window_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Runs the body on a program thread, where the job state lives.
void onThread(const std::function<void()>& body)
{
    lib::WindowDriver driver;
    driver.start(body);
}

struct ModeCase {
    int mode;
    int kind;
    bool refused;
    const char* message;
};

// The editors' test modes: 1 lets kinds 1 and 3 act, 2 kinds 1 to 3, 3 and above none.
const ModeCase modeCases[] = {
    {0, 0, false, ""},
    {0, 3, false, ""},
    {1, 0, true, "Runtime only !"},
    {1, 1, false, ""},
    {1, 2, true, "Runtime only. или TESt1 !"},
    {1, 3, false, ""},
    {2, 0, true, "Runtime only !"},
    {2, 2, false, ""},
    {2, 3, false, ""},
    {3, 2, true, "Runtime only. или TESt1 !"},
    {5, 0, true, "Runtime only !"},
    {5, 3, true, "Runtime only. или TESt1 !"},
};

TEST(JobState, RuntimeOnlyFollowsTheTestMode)
{
    onThread([] {
        for (const ModeCase& c : modeCases) {
            // The mode must be set before the call, as the refusal depends on mode and kind
            // together: kind 2 is refused in mode 1 and allowed in mode 2.
            lib::setTestMode(c.mode);
            // A leftover message shows that a permitted call also rewrites ERR, leaving it empty.
            lib::jobState().ERR = "old";
            EXPECT_EQ(lib::RuntimeOnly(c.kind), c.refused) << c.mode << "/" << c.kind;
            EXPECT_EQ(lib::jobState().ERR, c.message) << c.mode << "/" << c.kind;
        }
    });
}

TEST(JobState, NamedStringsStoreTakeAndCount)
{
    onThread([] {
        EXPECT_EQ(lib::TS_("дата", "123"), "123");
        EXPECT_EQ(lib::TS_("x", "1"), "1");
        // Two names are stored by now, so the count is 2; asking for it removes neither.
        EXPECT_EQ(lib::TS_("REC", ""), "2");
        EXPECT_EQ(lib::TS_("ДАТА", ""), "123"); // names are kept in capitals
        EXPECT_EQ(lib::TS_("ДАТА", ""), "");    // and taking removes
        // After "ДАТА" was taken, "x" is still stored. FREE drops it, which is why the count below
        // is 0 and not 1.
        lib::TS_("FREE", "");
        EXPECT_EQ(lib::TS_("REC", ""), "0");
    });
}

struct ParamCase {
    const char* in;
    const char* out;
};
// Leading blanks go and trailing ones stay. A lone placeholder or line break becomes empty, while
// tags around real text and breaks inside it are kept.
const ParamCase paramCases[] = {
    {"", ""},           {"   ", ""},          {"<ИМЯ>", ""}, {"<b>x</b>", "<b>x</b>"},
    {"  abc ", "abc "}, {"a\r\nb", "a\r\nb"}, {"\r\n", ""},
};

TEST(JobState, ParamValueNormalises)
{
    for (const ParamCase& c : paramCases)
        EXPECT_EQ(lib::ParamValue(c.in), c.out) << c.in;
}

TEST(RunTimeLog, AppendsLinesAndIgnoresBlanks)
{
    onThread([] {
        lib::SetTEMP("RTMESS", "первая");
        lib::SetTEMP("RTMESS", "   ");
        lib::SetTEMP("RTMESS", "<ПАРАМЕТР>");
        lib::SetTEMP("RTMESS", "");
        EXPECT_EQ(lib::jobState().RTMESS, "первая");
        // The name is matched without regard to leading blanks or case, and the new line is joined
        // to the old one with CR LF.
        lib::SetTEMP("  rtmess", "вторая");
        EXPECT_EQ(lib::jobState().RTMESS, "первая\r\nвторая");
        lib::SetTEMP("RTNOSORT");
        EXPECT_EQ(lib::jobState().RTNOSORT, 1);
        lib::SetTEMP("OTHER", "x");
        EXPECT_EQ(lib::jobState().RTMESS, "первая\r\nвторая");
    });
}

TEST(RunTimeLog, ViewOfOneLineShowsNothingAndEmpties)
{
    onThread([] {
        lib::SetTEMP("RTMESS", "одна");
        EXPECT_EQ(lib::SetTEMP("RTVIEW"), "");
        EXPECT_EQ(lib::jobState().RTMESS, "");
        EXPECT_TRUE(rt::threadWindows(rt::threadNumber()).empty());
    });
}

TEST(RunTimeLog, ViewOfTwoLinesShowsBoth)
{
    lib::WindowDriver driver;
    // Shared ownership keeps the string alive for both the program thread and the test. It is
    // written after RTVIEW returns, that is, once the window has closed.
    auto after = std::make_shared<std::string>("unset");
    driver.start([after] {
        lib::SetTEMP("RTMESS", "первая");
        lib::SetTEMP("RTMESS", "вторая");
        lib::SetTEMP("RTVIEW");
        *after = lib::jobState().RTMESS;
    });
    auto box = driver.window("RunTime сообщения!");
    EXPECT_EQ(box.value("?TEXT"), "первая\nвторая");
    box.press("?OK");
    EXPECT_FALSE(driver.hasWindow("RunTime сообщения!"));
    EXPECT_EQ(*after, "");
}

} // namespace
