/*
 * Lets the user pick a report job and a root folder, then turns a press of a run button into one
 * pass over the root's sub-folders. The entry fields are bound to the process-wide SJOB and SDIR,
 * and a run reads both back, builds the job key and lists the folders through a library memory
 * table. For each folder the order matters: the tables are pointed at it, its data file is looked
 * for, the layout is checked, and then the job starts and its answer goes to the protocol. A guard
 * object created before the first switch puts the table path back.
 */
#include "shell/batch/batch_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/directory/table_file_names.h"
#include "library/dialogs/job_state.h"
#include "library/forms/described_window.h"
#include "library/globals/globals.h"
#include "library/lists/browse_any_table.h"
#include "library/memtables/memory_table.h"
#include "library/registry/job_starts.h"
#include "library/startup/work_functions.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"
#include "shell/exchange/layout_check.h"

namespace shell {
namespace {

constexpr const char* LineEnd = "\r\n";
// The entry fields use @S249, one less than this, because a CSTRING keeps one byte for its closing
// zero.
constexpr std::size_t GlobalLength = 250; // GLO:SJOB and GLO:SDIR are CSTRING(250)
constexpr const char* JobColumns = "ZSQ:GR,Группа,@N4,,<кол.симв>~ZSQ:PGR, Подгруппа, @N4,,~ZSQ:NUM, П/П, "
                                   "@N4,,~ZSQ:Name,Наименование,@S255,<UnderLine>,<кол.симв>";
constexpr const char* HospitalFile = "LPU_MT.TPS";

lib::WindowDescription batchWindow()
{
    using lib::FieldKind;
    lib::WindowDescription d;
    d.title = "Выполнение задания по дерикториям в выбранном пути";
    d.fields = {
        {.prompt = "Задание:", .kind = FieldKind::Label},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BJOB", .beside = true},
        {.picture = "@S249", .name = "?GLO:SJOB", .beside = true},
        {.prompt = "Путь:", .kind = FieldKind::Label},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDIR", .beside = true},
        {.picture = "@S249", .name = "?GLO:SDIR", .beside = true},
        {.prompt = "Протокол:", .kind = FieldKind::Label},
        {.kind = FieldKind::Text, .name = "?RT"},
        {.kind = FieldKind::Button, .name = "?BH", .tip = "Вывод в HTML", .group = "?GROUP1"},
        {.kind = FieldKind::Button,
         .name = "?BE",
         .tip = "Вывод HTML в Excel,\r\nесли есть заготовка то в Excel",
         .beside = true,
         .group = "?GROUP1"},
        {.kind = FieldKind::Button,
         .name = "?BW",
         .tip = "Вывод в Winword",
         .beside = true,
         .group = "?GROUP1"},
        {.kind = FieldKind::Button,
         .name = "?BT",
         .tip = "Вывод TXT редактор",
         .beside = true,
         .group = "?GROUP1"},
        {.prompt = "Отменить", .kind = FieldKind::Button, .name = "?CANCEL", .beside = true},
    };
    d.groups = {{.name = "?GROUP1", .caption = "Выполнить"}};
    return d;
}

// The run buttons: the output kind each adds to the job key, and its picture.
struct RunButton {
    const char* name;
    const char* suffix;
    const char* picture;
};
constexpr RunButton RunButtons[] = {
    {"?BH", ",H", "Iexpl.bmp"},
    {"?BE", ",E", "Excel.bmp"},
    {"?BW", ",W", "Word.bmp"},
    {"?BT", ",T", "Text.bmp"},
};

// Strips blanks at both ends. Text of blanks alone has no first non-blank position, so it gives an
// empty string instead of reaching substr with npos.
std::string trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(rt::clip(text.substr(first)));
}

// The data tables name the installation's own data folder again when the batch ends, however it
// ends: after the last folder, when the window closed or when the thread was cancelled meanwhile.
class OwnDataFolder {
public:
    OwnDataFolder() = default;
    OwnDataFolder(const OwnDataFolder&) = delete;
    OwnDataFolder& operator=(const OwnDataFolder&) = delete;
    ~OwnDataFolder()
    {
        data::SETPATH(lib::withSeparator(std::string(rt::clip(glo::process().PATHBASE))), "BASE");
    }
};

// The handlers capture this, so the object must stay in place while its window runs. The protocol
// text belongs to the object, and a reopened window therefore starts with an empty one.
class BatchWindow {
public:
    BatchWindow() : w_(batchWindow())
    {
        glo::ProcessGlobals& g = glo::process();
        protocolControl_ = w_.control("?RT");
        w_.bind("?GLO:SJOB", g.SJOB, GlobalLength);
        w_.bind("?GLO:SDIR", g.SDIR, GlobalLength);
        w_.on("?BJOB", [this] { chooseJob(); });
        w_.on("?BDIR", [this] { chooseFolder(); });
        for (const RunButton& b : RunButtons) {
            w_.window().setIcon(w_.control(b.name), b.picture);
            // The suffix pointer is captured by value; it points to a string literal, which
            // outlives the handler.
            w_.on(b.name, [this, suffix = b.suffix] { run(suffix); });
        }
        w_.on("?CANCEL", [this] { w_.close(); });
    }

    void run() { w_.run(); }

private:
    // The control is given the whole accumulated text each time, so lines of earlier runs stay
    // above the new one.
    void add(const std::string& line)
    {
        protocol_ += line + LineEnd;
        w_.window().setValue(protocolControl_, protocol_);
    }

    // The job from the current job file's list; jobs of group 0 are not offered.
    void chooseJob()
    {
        // An empty answer means nothing was chosen, and the job set before stays as it was.
        if (rt::clip(lib::BrVNT("SELECT,,all", "Выберите задание,maxbox", JobColumns, "ZSQL", "ZSQ:GR>0", "",
                                "<ExpLookUp>", "<LookUpFilter>", "B"))
                .empty())
            return;
        // Columns 1 to 4 become, for example, "1,2,3 Отчёт по приборам". The numbers are trimmed
        // because run() cuts the key at the first blank, so a padded number would shorten it.
        const std::string job = trimmed(lib::T_("1", "")) + "," + trimmed(lib::T_("2", "")) + "," +
                                trimmed(lib::T_("3", "")) + " " + trimmed(lib::T_("4", ""));
        glo::process().SJOB = rt::fixedCString(job, GlobalLength);
        w_.display();
    }

    void chooseFolder()
    {
        const std::string folder = lib::FILEDIAL("Заголовок", "Все|*.*", "dir");
        if (folder.empty())
            return;
        glo::process().SDIR = rt::fixedCString(folder, GlobalLength);
        w_.display();
    }

    // The sub-folders of the root, full paths without their closing separator, in name order.
    static std::vector<std::string> subFolders(const std::string& root)
    {
        lib::MemoryTable& memory = lib::memoryTable(0);
        // LISTDIR leaves its result in this table, so old rows are removed first or they would be
        // taken for folders.
        memory.clear();
        // A folder typed without its closing separator still lists its own sub-folders.
        const bool closed = root.back() == '/' || root.back() == '\\';
        // Without the added separator, "data/root" would become the pattern "data/root*" and match
        // a neighbour such as "root-beside".
        lib::Work("LISTDIR", (closed ? root : root + "/") + "*");
        std::vector<std::string> folders;
        for (std::size_t i = 0; i < memory.size(); ++i)
            folders.push_back(memory.row(i).text[0]);
        memory.clear();
        // The order comes from the runtime's text comparison, not from byte values. Names that
        // compare equal keep the order in which they were listed.
        std::stable_sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
            return rt::compareText(a, b) < 0;
        });
        return folders;
    }

    // Checks the job, then the root, then the folder list; each failure writes one line and leaves
    // before the table path is touched.
    void run(const char* suffix)
    {
        const glo::ProcessGlobals& g = glo::process();
        const std::string job = trimmed(g.SJOB);
        if (job.empty()) {
            add("Нет задания!");
            return;
        }
        const std::string root(rt::clip(g.SDIR));
        if (root.empty()) {
            add("Нет пути!");
            return;
        }
        // Only the numbers before the first blank go into the key, so the job's name does not
        // matter here. A job without a blank is taken whole, because find() then gives npos.
        const std::string key = job.substr(0, job.find(' ')) + " " + suffix;
        const std::vector<std::string> folders = subFolders(root);
        if (folders.empty()) {
            add("Нет поддиректорий с LPU_MT REG_MT!");
            return;
        }
        // Created before the first SETPATH, so both returns inside the loop and an unwinding
        // thread pass through its destructor.
        OwnDataFolder restore;
        for (const std::string& folder : folders) {
            if (!w_.repaint())
                return; // the window was closed meanwhile
            const std::string path = lib::withSeparator(folder);
            data::SETPATH(path, "BASE");
            const std::string file = path + HospitalFile;
            // An empty answer means there is no such file; the batch notes it and goes on with the
            // next folder.
            if (lib::Work("EXIST", file).empty()) {
                add("Нет базы! " + file);
                continue;
            }
            // This comes before the job starts, so that the job reads tables in the current
            // layout.
            if (!CHECKCONVERT(path))
                return; // the conversion was refused: the program is ending
            const std::string answer(rt::clip(lib::RunJobByKey(key)));
            // An empty answer counts as success; otherwise the job's own text takes the place of
            // "Ok!".
            add(answer.empty() ? "Ok!       " + file : answer + " " + file);
        }
    }

    lib::DescribedWindow w_;
    int protocolControl_ = 0;
    std::string protocol_; // kept while the window is open
};

} // namespace

// The temporary object lives until run() returns, which covers the whole life of the window and
// its handlers.
void BATCHJOB()
{
    BatchWindow().run();
}

} // namespace shell
