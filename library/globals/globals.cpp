/*
 * Holds the process-wide state in file-level objects and hands out references to it, while each
 * thread's globals come from the runtime's per-thread storage. The level is stored as text in
 * LEVEL, and level() and setLevel() convert on every access, so there is no second copy to keep in
 * step. installThreadRoutines() has to run before the first thread for MainThreadStart() to run at
 * thread start.
 */
#include "library/globals/globals.h"

#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

namespace glo {
namespace {
ProcessGlobals processGlobals;
int frame = 0;
CurrentGroup group;
CurrentUser user;
} // namespace

ThreadGlobals& thread()
{
    return rt::threadLocal<ThreadGlobals>();
}

ProcessGlobals& process()
{
    return processGlobals;
}

namespace {
// None is left out: a text that matches no entry, blank included, ends as None in levelNamed.
constexpr Level Levels[] = {Level::LPU, Level::REGION, Level::REGION1, Level::CENTER, Level::CENTER1};
} // namespace

const char* levelName(Level level)
{
    switch (level) {
    case Level::None:
        return "";
    case Level::LPU:
        return "LPU";
    case Level::REGION:
        return "REGION";
    case Level::REGION1:
        return "REGION1";
    case Level::CENTER:
        return "CENTER";
    case Level::CENTER1:
        return "CENTER1";
    }
    return "";
}

Level levelNamed(std::string_view text)
{
    const std::string_view clipped = rt::clip(text);
    for (Level l : Levels) {
        if (clipped == levelName(l)) {
            return l;
        }
    }
    return Level::None;
}

bool levelBeginsWithReg()
{
    return std::string_view(processGlobals.LEVEL).substr(0, 3) == "REG";
}

Level level()
{
    return levelNamed(processGlobals.LEVEL);
}

void setLevel(Level level)
{
    // Padded to ten characters: "LPU" is kept with seven blanks, which levelNamed clips again.
    processGlobals.LEVEL = rt::fixedString(levelName(level), 10);
}

CurrentGroup& currentGroup()
{
    return group;
}

CurrentUser& currentUser()
{
    return user;
}

int frameThread()
{
    return frame;
}

void setFrameThread(int number)
{
    frame = number;
}

void MainProgramStart()
{
    // The frame's thread number is not reset here.
    processGlobals = ProcessGlobals{};
    group = CurrentGroup{};
    user = CurrentUser{};
}

void MainThreadStart()
{
    ThreadGlobals& g = thread();
    g.REQUEST = 0;
    g.RESPONSE = 0;
    g.VC = 0;
}

void installThreadRoutines()
{
    // Without this guard a second call would add the same hooks again.
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    // A thread's globals are made at its start and go with the thread's context at its end.
    rt::addThreadHooks([](rt::ProgramThread&) { MainThreadStart(); }, [](rt::ProgramThread&) {});
}

} // namespace glo
