#include "shell/exchange/load_window.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <chrono>
#include <memory>

#include "data/application_tables.h"
#include "data/directory/table_file_names.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/message_function.h"
#include "library/globals/globals.h"
#include "library/startup/work_functions.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/window.h"
#include "shell/exchange/data_file_copy.h"
#include "shell/exchange/exchange_load.h"
#include "shell/exchange/layout_check.h"
#include "shell/exchange/unload_stamp.h"
#include "shell/folders/data_folders.h"

namespace shell {
namespace {

constexpr const char* LineEnd = "\r\n";
constexpr const char* SelfWrite = "Запись в самого себя запрещено!";
constexpr const char* NotWhole = "Файл загружен не полностью, см. протокол загрузки.";

// The loader's state lives as long as the program: the last folder is remembered between loads.
struct LoaderState {
    std::string lastFolder;
    std::string regionPath, hospitalPath;
    bool regionFromDialog = false;
};

LoaderState& state()
{
    static LoaderState s;
    return s;
}

// The process's current folder, put back on every way out (the file dialog may change it).
struct KeepCurrentFolder {
    QString saved = QDir::currentPath();
    ~KeepCurrentFolder() { QDir::setCurrent(saved); }
};

std::string baseFolder()
{
    return lib::withSeparator(std::string(rt::clip(glo::process().PATHBASE)));
}

// Whether the file is one of the working base's data files, by whatever path it was reached.
bool workingFile(const std::string& file)
{
    if (file.empty())
        return false;
    for (const std::string& name : workingFileNames())
        if (rt::sameFileOrFolder(file, baseFolder() + name))
            return true;
    return false;
}

std::string folderOf(const std::string& file)
{
    return lib::withSeparator(QFileInfo(QString::fromStdString(file)).absolutePath().toStdString());
}

// The data version of an exchange file held: '' when it passed, otherwise the reason (and the
// thread's message text is cleared).
std::string versionProblem(HeldFile& file)
{
    const bool passed = !checkHeldVersion(file.version(), file.error(), file.path()).empty();
    std::string reason = passed ? std::string() : lib::jobState().ERR;
    lib::jobState().ERR.clear();
    return reason;
}

// The exchange files of a load, held before either is read: a hospital file with the region file
// beside it as one set (refused when they are not), a region file alone as it is.
HeldSet holdFiles(const std::string& regionPath, const std::string& hospitalPath)
{
    if (!hospitalPath.empty())
        return holdSet(regionPath, hospitalPath);
    HeldSet held;
    held.region = std::make_unique<HeldFile>(regionPath);
    return held;
}

// The working base's files checked (one missing from the data folder this station used is not made
// anew).
void checkWorkingBase()
{
    const int versia = data::tableNumber("VERSIA");
    const std::string saved = data::tableFileName(versia);
    CHECKVERSIA();
    data::tableFileName(versia) = saved;
    lib::jobState().ERR.clear();
}

// The loader window QJB007$WIN: the log, the progress, the elapsed time and "Ok".
class LoaderWindow {
public:
    LoaderWindow(bool replace, bool interactive) : interactive_(interactive)
    {
        start_ = std::chrono::steady_clock::now();
        if (!rt::currentThread())
            return;
        window_ = std::make_unique<rt::Window>(replace ? "Замена!" : "Дополнение");
        log_ = window_->addText("?S1");
        window_->setFont(log_, rt::Font{"Courier New"});
        progress_ = window_->addProgress(0, 100, "?PR1");
        time_ = window_->addEntry("@T4", "?T");
        window_->disable(time_);
        ok_ = window_->addButton("Ok", "?BOK");
    }

    rt::Window* window() { return window_.get(); }
    int ok() const { return ok_; }
    const std::string& log() const { return text_; }
    void setLog(std::string text)
    {
        text_ = std::move(text);
        show(true);
    }
    void clearLog() { text_.clear(); }

    LoadHooks hooks()
    {
        return {[this](const std::string& line) {
                    text_ += line + LineEnd;
                    show(true);
                },
                [this] {
                    counter_ = counter_ >= 100 ? 0 : counter_ + 1;
                    show(false);
                },
                [this] {
                    counter_ = 0;
                    show(true);
                }};
    }

    void busy(bool on)
    {
        if (!window_)
            return;
        if (on) {
            window_->disable(log_);
            window_->disable(ok_);
            show(true);
        } else {
            window_->enable(log_);
            window_->enable(ok_);
            // Nothing more to wait for: the user's "Ok" must reach the window's loop.
            show(true, false);
        }
    }

private:
    // Redraws the log (scrolled to its end), the progress and the elapsed time. An interactive load
    // lets the window repaint a few times a second; a load called by name (other windows may be
    // open meanwhile) never gives way while its transaction runs.
    void show(bool now, bool repaint = true)
    {
        if (!window_)
            return;
        const auto t = std::chrono::steady_clock::now();
        if (!now && t - drawn_ < std::chrono::milliseconds(200))
            return;
        drawn_ = t;
        window_->setValue(log_, text_);
        if (auto* edit = dynamic_cast<QPlainTextEdit*>(window_->control(log_))) {
            edit->moveCursor(QTextCursor::End);
            edit->ensureCursorVisible();
        }
        window_->setValue(progress_, std::to_string(counter_));
        const auto hundredths =
            std::chrono::duration_cast<std::chrono::milliseconds>(t - start_).count() / 10;
        window_->setValue(time_, std::to_string(hundredths + 1));
        if (!interactive_ || !repaint)
            return;
        window_->setTimer(1);
        rt::Event ev;
        while (window_->next(ev) && ev.number != rt::event::Timer) {
        }
        window_->setTimer(0);
    }

    bool interactive_;
    std::unique_ptr<rt::Window> window_;
    int log_ = 0, progress_ = 0, time_ = 0, ok_ = 0;
    int counter_ = 0;
    std::string text_;
    std::chrono::steady_clock::time_point start_, drawn_;
};

// Loads the files held into the base; false when a file failed its version check (shown).
bool loadChosenFiles(LoaderWindow& w, bool replace, HeldSet& held)
{
    LoaderState& s = state();
    const std::string base = baseFolder();
    std::vector<std::string> problems;
    const auto oneFile = [&](HeldFile& file, bool region) {
        if (const std::string reason = versionProblem(file); !reason.empty()) {
            lib::Mes(reason);
            return false;
        }
        checkWorkingBase();
        const FileLoad f = region ? loadRegionFile(file, base, s.regionFromDialog, w.hooks())
                                  : loadHospitalFile(file, base, replace, w.hooks());
        if (f.error)
            problems.push_back("Файл " + file.path() + " не загружен: " + f.reason);
        else if (!f.whole)
            problems.push_back(file.path() + ": " + NotWhole);
        return true;
    };
    if (held.region && !oneFile(*held.region, true))
        return false;
    if (held.hospital && !oneFile(*held.hospital, false))
        return false;
    // Told once the files' transactions have ended.
    for (const std::string& p : problems)
        rt::message(p, "Ошибка", rt::MessageIcon::Exclamation);
    return true;
}

void runLoaderWindow(bool replace)
{
    LoaderState& s = state();
    if (s.regionPath.empty() && s.hospitalPath.empty())
        return;
    // The region file beside a hospital file may be the working one reached by another path.
    if (workingFile(s.regionPath) || workingFile(s.hospitalPath)) {
        rt::message(SelfWrite, "Ошибка", rt::MessageIcon::Exclamation);
        return;
    }
    // Held before anything of them is read, their layout first: a hospital file and the region
    // file beside it are one unload's, or neither is loaded.
    HeldSet held = holdFiles(s.regionPath, s.hospitalPath);
    if (!held.refusal.empty()) {
        lib::Mes(held.refusal, "Ошибка", "", "1");
        return;
    }
    // The layout of the files held: a set placed there since is not the one loaded.
    if (!CHECKCONVERT(s.lastFolder, {held.region.get(), held.hospital.get()}))
        return;
    LoaderWindow w(replace, true);
    rt::Window* win = w.window();
    if (!win)
        return;
    // The window starts the load itself, without the user.
    win->post(rt::event::Accepted, w.ok());
    rt::Event ev;
    while (win->next(ev)) {
        if (ev.number != rt::event::Accepted || ev.control != w.ok())
            continue;
        if (!w.log().empty()) {
            win->close();
            w.clearLog();
            continue;
        }
        bool loaded;
        {
            WaitCursor cursor;
            w.busy(true);
            loaded = loadChosenFiles(w, replace, held);
        }
        if (!loaded) {
            win->close();
            w.clearLog();
            continue;
        }
        w.busy(false);
        if (w.log().empty())
            w.setLog(std::string(LineEnd));
    }
}

// Asks for the exchange file; '' when cancelled or refused (said).
std::string chooseFile(const char* title, const char* filter, const char* name)
{
    const std::string file = lib::FILEDIAL(title, filter, "File", state().lastFolder);
    if (file.empty())
        return {};
    if (rt::sameFileOrFolder(file, baseFolder() + name) || workingFile(file)) {
        rt::message(SelfWrite, "Ошибка", rt::MessageIcon::Exclamation);
        return {};
    }
    state().lastFolder = folderOf(file);
    return file;
}

std::string loadFolder(const std::string& given, bool replace)
{
    LoaderState& s = state();
    const std::string folder = lib::withSeparator(given);
    s.lastFolder = folder;
    if (rt::sameFileOrFolder(folder, baseFolder()) || workingFile(folder + "REG_MT.TPS") ||
        workingFile(folder + "LPU_MT.TPS"))
        return SelfWrite;
    // Both files held before anything of them is read, their layout first: one unload's, or
    // neither is loaded.
    HeldSet held = holdSet(folder + "REG_MT.TPS", folder + "LPU_MT.TPS");
    if (!held.refusal.empty())
        return folder + "REG_MT.TPS" + LineEnd + held.refusal;
    if (!CHECKCONVERT(folder, {held.region.get(), held.hospital.get()}))
        return "Требуется конвертирование!";
    LoaderWindow w(replace, false);
    std::string current = folder + "REG_MT.TPS";
    w.setLog(current + LineEnd);
    if (const std::string reason = versionProblem(*held.region); !reason.empty())
        return current + LineEnd + reason;
    checkWorkingBase();
    loadRegionFile(*held.region, baseFolder(), false, w.hooks());
    current = folder + "LPU_MT.TPS";
    w.setLog(w.log() + LineEnd + current + LineEnd);
    if (const std::string reason = versionProblem(*held.hospital); !reason.empty())
        return current + LineEnd + reason;
    checkWorkingBase();
    loadHospitalFile(*held.hospital, baseFolder(), replace, w.hooks());
    return w.log();
}

} // namespace

std::string loaderLastFolder()
{
    return state().lastFolder;
}

std::string LOADLPU(std::string_view kind, std::string_view replaceArg)
{
    KeepCurrentFolder keep;
    const std::string k(rt::clip(kind));
    const bool replace = !rt::clip(replaceArg).empty();
    const std::string upper = rt::upperText(k);
    if (!k.empty() && upper != "R" && upper != "L")
        return loadFolder(k, replace);
    LoaderState& s = state();
    s.regionPath.clear();
    s.hospitalPath.clear();
    s.regionFromDialog = false;
    if (upper == "R") {
        s.regionFromDialog = true;
        s.regionPath = chooseFile("Найдите файл региона (REG_MT.TPS)", "TPS|REG_MT.TPS", "REG_MT.TPS");
        if (s.regionPath.empty())
            return {};
    } else {
        s.hospitalPath = chooseFile("Найдите файл ЛПУ (LPU_MT.TPS)", "TPS|LPU_MT.TPS", "LPU_MT.TPS");
        if (s.hospitalPath.empty())
            return {};
        s.regionPath = s.lastFolder + "REG_MT.TPS";
    }
    runLoaderWindow(replace);
    return {};
}

} // namespace shell
