/*
 * Takes an unload from its dialogs to the closing message. UNLOADDATA lets preparePeriod or
 * prepareYear settle the period and the target folder, hands both to runUnload in an UnloadJob and
 * reports the outcome. A preparation returns false when the user cancels or a check refuses, and
 * nothing is unloaded then. Values travel in Prepared and also in shared run state, the slots B_n
 * and the named values: MES is stored during preparation and read back for the final message.
 */
#include "shell/exchange/unload.h"

#include <filesystem>
#include <memory>

#include "library/dialogs/date_dialogs.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/message_function.h"
#include "library/globals/globals.h"
#include "library/startup/work_functions.h"
#include "library/stores/settings_store.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/window.h"
#include "shell/exchange/data_file_copy.h"
#include "shell/exchange/unload_run.h"

namespace fs = std::filesystem;

namespace shell {
namespace {

constexpr const char* Stop = "1";
constexpr const char* Information = "4";
constexpr std::int32_t DayHundredths = 8640000;

std::string dataFolder()
{
    return lib::withSeparator(std::string(rt::clip(glo::process().PATHBASE)));
}

std::string& slot(int n) // the formula work slot B_n
{
    // Slots count from 1 while B counts from 0, so n must be at least 1; the reference writes
    // straight into the shared run state.
    return lib::runState().B[n - 1];
}

std::string named(const char* name)
{
    const auto& values = lib::runState().named;
    const auto found = values.find(name);
    return found == values.end() ? std::string() : found->second;
}

std::string twoDigits(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Hundredths of a second since start, across midnight.
std::int32_t elapsedSince(std::int32_t start)
{
    // With start 8639000 and a clock of 500 the difference is -8638500, and adding a day gives
    // 1500, or 15 seconds. One midnight is allowed for, so the span must stay under a day.
    std::int32_t e = rt::clockNow() - start;
    return e < 0 ? e + DayHundredths : e;
}

std::string hoursMinutesSeconds(std::int32_t hundredths)
{
    // 372500 hundredths are 3725 seconds, shown as 01:02:05; the rest below a second is dropped.
    const std::int32_t s = hundredths / 100;
    return twoDigits(s / 3600) + ":" + twoDigits(s / 60 % 60) + ":" + twoDigits(s % 60);
}

// What the preparation settled: the period, its texts and the target.
struct Prepared {
    std::string periodText;
    DayPeriod period;
    std::string target;
};

// The period dialog; false when it was cancelled. B_3 and B_4 take its first and last day.
bool choosePeriod(const char* title, Prepared& p)
{
    const rt::CivilDate now = rt::civilDate(rt::today());
    p.periodText = lib::Period(std::to_string(now.year), title);
    if (p.periodText.empty())
        return false;
    // The dialog returns only the text, so the days are read from the named values; a missing one
    // reads as an empty string, which atol turns into 0.
    p.period.first = std::atol(named("ОТ").c_str());
    p.period.last = std::atol(named("ДО").c_str());
    return true;
}

void setPeriodSlots(const Prepared& p)
{
    slot(3) = std::to_string(p.period.first);
    slot(4) = std::to_string(p.period.last);
}

bool refused(const std::string& text, const char* caption)
{
    lib::Mes(text, caption, "", Stop);
    return false;
}

bool preparePeriod(Prepared& p)
{
    if (!choosePeriod("Выберите копируемый период!", p))
        return false;
    lib::keepNamed("MES", "Период :" + p.periodText);
    slot(5) = p.periodText;
    setPeriodSlots(p);
    const std::string chosen =
        std::string(rt::clip(lib::FILEDIAL("Выберите маршрут для копирования выбранного периода", "Все|*.*", "Dir")));
    if (chosen.empty())
        return false;
    // Checked before ADDDIR, so a refused path gets no folder.
    if (leadsToWorkingBase(chosen, dataFolder()))
        return refused("Выберите другой путь, вы выбрали путь к рабочей базе!", "Ошибка");
    p.target = lib::withSeparator(chosen);
    slot(6) = p.target;
    // The unload's files replace those of an earlier unload there only once all of them are
    // written: a run that fails leaves the earlier unload whole.
    if (lib::Work("ADDDIR", p.target).empty())
        return refused("Не удалось создать папку " + p.target, "Ошибка");
    return true;
}

bool prepareYear(Prepared& p)
{
    std::string base = std::string(rt::clip(lib::Loc("PATHBASE")));
    if (base.empty())
        base = dataFolder();
    if (insideYearArchive(base)) {
        lib::Mes("Это уже по одному году!" + base, "Внимание");
        return false;
    }
    lib::Mes("Если вы не уверены в надежности электропитания, |то при выборе периода нажмите на кнопку "
             "\"Отменить\" |и в настройках сделать \"Сохранить базу\"!",
             "Сообщение", "", Information);
    if (!choosePeriod("Выберите выгружаемый год!", p))
        return false;
    lib::keepNamed("MES", p.periodText);
    slot(5) = p.periodText;
    // The added blank lets the word match at the very end of the text: "2023 год" passes, while a
    // text that holds only "года" does not.
    if ((p.periodText + " ").find("год ") == std::string::npos)
        return refused("Нужно выбрать год!", "Ошибка");
    const int year = rt::civilDate(std::int32_t(p.period.first)).year;
    slot(17) = std::to_string(year);
    // The current year is refused before any folder is made, so that a refusal leaves nothing.
    if (year == rt::civilDate(rt::today()).year)
        return refused("Текущий год нельзя выгружать!", "Ошибка");
    slot(6) = dataFolder() + "SAVE/";
    slot(7) = slot(6) + "YEAR/";
    p.target = slot(7) + "QJB" + slot(17) + "/";
    if (lib::Work("ADDDIR", p.target).empty())
        return refused("Не удалось создать папку " + p.target, "Ошибка");
    setPeriodSlots(p);
    return true;
}

// The unload window: the name being written and the time elapsed, redrawn at each name.
class UnloadWindow {
public:
    explicit UnloadWindow(const std::string& periodText) : start_(rt::clockNow())
    {
        // Without a current thread no window is made: showing then does nothing, but elapsed still
        // counts from start_.
        if (!rt::currentThread())
            return;
        window_ = std::make_unique<rt::Window>("Выгружаем " + periodText + " г.");
        name_ = window_->addEntry("@s200", "?PR1");
        time_ = window_->addEntry("@T04b", "?T");
        window_->disable(name_);
        window_->disable(time_);
    }
    ~UnloadWindow()
    {
        if (window_)
            window_->close();
    }
    void showing(const std::string& name)
    {
        if (!window_)
            return;
        window_->setValue(name_, name);
        const std::int32_t e = elapsedSince(start_);
        // At zero the entry is left empty; otherwise it gets one more than the elapsed hundredths,
        // so 500 is passed as 501.
        window_->setValue(time_, e == 0 ? std::string() : std::to_string(e + 1));
        // The timer bounds the wait: events are taken until its first tick, which gives the window
        // a turn to repaint, and then the run goes on.
        window_->setTimer(1);
        rt::Event ev;
        while (window_->next(ev) && ev.number != rt::event::Timer) {
        }
        window_->setTimer(0);
    }
    std::int32_t elapsed() const { return elapsedSince(start_); }

private:
    std::unique_ptr<rt::Window> window_;
    std::int32_t start_;
    int name_ = 0, time_ = 0;
};

} // namespace

bool insideYearArchive(const std::string& folder)
{
    std::error_code ec;
    // Resolves links and dots in the part of the path that exists, so an archive reached through a
    // link is still recognised.
    const fs::path p = fs::weakly_canonical(fs::absolute(fs::path(folder), ec), ec);
    std::string before;
    for (const fs::path& part : p) {
        // Only neighbouring parts count: /a/SAVE/YEAR/QJB2023 is inside, /a/SAVE/old/YEAR is not.
        if (before == "SAVE" && part.string() == "YEAR")
            return true;
        before = part.string();
    }
    return false;
}

void UNLOADDATA(std::string_view kind)
{
    const bool year = rt::clip(kind) == "ГОД";
    Prepared p;
    if (!(year ? prepareYear(p) : preparePeriod(p)))
        return;
    slot(15) = p.target;
    slot(16) = p.target + "LPU_MT.TPS";
    // Slot 5 held the period text until here; the window title takes it from p.periodText instead.
    slot(5) = "LPU_MT.TPS";

    UnloadWindow window(p.periodText);
    // Declared outside the block, so the result outlives the job and the wait cursor, which ends
    // before a message waits for the user.
    UnloadOutcome outcome;
    {
        WaitCursor cursor;
        UnloadJob job;
        job.dataFolder = dataFolder();
        job.target = p.target;
        job.temporaryFolder = lib::withSeparator(std::string(rt::clip(glo::process().PATHTEMP)));
        job.period = p.period;
        job.archive = year;
        job.showing = [&](const std::string& name) { window.showing(name); };
        outcome = runUnload(job);
    }
    if (!outcome.ok()) {
        lib::Mes("Выгрузка данных не завершена.|" + outcome.failure, "Ошибка", "", Stop);
        return;
    }
    lib::Mes("Выгрузка данных |" + named("MES") + "|в " + p.target + "|завершена!|Время выполнения : " +
                 hoursMinutesSeconds(window.elapsed()),
             "Сообщение", "", Information);
}

} // namespace shell
