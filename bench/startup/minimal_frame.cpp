// The start-up benchmark's second yardstick: a plain Qt Widgets program that does the work the
// program must do before its first input window, on the same program folder (its first argument), and
// draws what the program's first screen shows. Its work, on plain SQLite: the local store beside it
// (yarven.L) and the global one (yarven.G) opened and their settings read (the folders among them),
// the job file (yarven.J) opened and its jobs' table looked at, the users read from USER_MT.TPS of the
// dictionaries folder in the order of their names, and the version record (VERSIA) of LPU_MT.TPS and
// REG_MT.TPS of the data folder read and checked. Its screen: the frame (1024×700) with its menu bar's
// titles, its tool bar of the two folders and its status line, and in its window area the user's
// choice, a list of two columns holding the users read and four buttons. Its text is laid out without
// shaping, as the program's is. A store or file it cannot read, or a version that is not the
// program's, ends it without a window.
#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/values/collation.h"
#include "shell/folders/data_folders.h"

namespace {

// The collations RU and RU_NOCASE that the files' columns and keys name.
int collate(void* mode, int na, const void* a, int nb, const void* b)
{
    return rt::compareText(std::string_view(static_cast<const char*>(a), std::size_t(na)),
                           std::string_view(static_cast<const char*>(b), std::size_t(nb)),
                           mode ? rt::Case::Insensitive : rt::Case::Sensitive);
}

// A file opened for reading and writing, as the program opens its stores and data files, with the
// collations; closed with the object.
class File {
public:
    explicit File(const std::string& path) : path_(path)
    {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            fail(sqlite3_errmsg(db_));
            return;
        }
        sqlite3_create_collation(db_, "RU", SQLITE_UTF8, nullptr, collate);
        sqlite3_create_collation(db_, "RU_NOCASE", SQLITE_UTF8, reinterpret_cast<void*>(1), collate);
    }
    ~File() { sqlite3_close(db_); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool ok() const { return ok_; }
    // The rows of the select, each its columns' texts; nothing (and the file failed) where it fails.
    std::vector<std::vector<std::string>> rows(const char* sql)
    {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* st = nullptr;
        if (!ok_ || sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
            fail(sqlite3_errmsg(db_));
            return rows;
        }
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            auto& row = rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row.emplace_back(text ? text : "", std::size_t(sqlite3_column_bytes(st, c)));
            }
        }
        if (rc != SQLITE_DONE)
            fail(sqlite3_errmsg(db_));
        sqlite3_finalize(st);
        return rows;
    }

private:
    void fail(const char* why)
    {
        if (ok_)
            std::fprintf(stderr, "%s: %s\n", path_.c_str(), why);
        ok_ = false;
    }

    std::string path_;
    sqlite3* db_ = nullptr;
    bool ok_ = true;
};

// A store's settings by name.
std::map<std::string, std::string> settings(File& store)
{
    std::map<std::string, std::string> values;
    for (auto& row : store.rows("SELECT NAME, VAL FROM PROP"))
        values.emplace(std::move(row[0]), std::move(row[1]));
    return values;
}

// Whether the data file's version record holds the program's version.
bool versionHolds(const std::string& path)
{
    File file(path);
    const auto rows = file.rows("SELECT NAME FROM VERSIA LIMIT 1");
    if (!file.ok() || rows.empty() || rows[0][0].find(shell::DataVersion) == std::string::npos) {
        std::fprintf(stderr, "%s: not of version %s\n", path.c_str(), shell::DataVersion);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
        return 1;
    }
    const std::string folder = std::string(argv[1]) + "/";
    File local(folder + "yarven.L"), global(folder + "yarven.G"), jobs(folder + "yarven.J");
    const auto localSettings = settings(local);
    [[maybe_unused]] const auto globalSettings = settings(global); // the server, the font
    jobs.rows("SELECT * FROM FMS LIMIT 1");
    const auto setting = [&](const char* name) {
        const auto it = localSettings.find(name);
        return it == localSettings.end() ? std::string() : it->second;
    };
    const std::string dictionaries = setting("PATHDICTBASE"), data = setting("PATHBASE");
    File userFile(dictionaries + "USER_MT.TPS");
    const auto userRows =
        userFile.rows("SELECT USERID, NUM FROM ZUSER WHERE USERID <> '' ORDER BY USERID COLLATE RU_NOCASE");
    if (!local.ok() || !global.ok() || !jobs.ok() || !userFile.ok() || !versionHolds(data + "LPU_MT.TPS") ||
        !versionHolds(data + "REG_MT.TPS"))
        return 1;

    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    QApplication::setFont(font);
    QMainWindow frame;
    frame.setWindowTitle("Ярвень");
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    for (const char* title : {"Настройка  ", "Отчеты  ", "Справочники  ", "РЕГИОН  ", "ЛПУ  ", "Cервис  ",
                              "Буфер обмена  ", "Окна  ", "Справки  "})
        frame.menuBar()->addMenu(title)->menuAction()->setEnabled(false);
    QToolBar* bar = frame.addToolBar(QString());
    bar->setMovable(false);
    auto* line = new QWidget(bar);
    auto* folders = new QHBoxLayout(line);
    folders->setContentsMargins(2, 0, 2, 0);
    for (const auto& [label, path] :
         {std::pair{"Справочники:", dictionaries}, std::pair{"Данные ЛПУ:", data}}) {
        folders->addWidget(new QLabel(label, line));
        auto* edit = new QLineEdit(QString::fromStdString(path), line);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        folders->addWidget(edit, 1);
    }
    bar->addWidget(line);
    frame.statusBar()->addPermanentWidget(new QLabel(&frame));
    frame.resize(1024, 700);

    auto* users = new QWidget;
    users->setWindowTitle("Выбор пользователя");
    auto* layout = new QVBoxLayout(users);
    auto* list = new QTreeWidget(users);
    list->setHeaderLabels({"ФИО", "N группы"});
    for (const auto& row : userRows)
        list->addTopLevelItem(
            new QTreeWidgetItem(QStringList{QString::fromStdString(row[0]), QString::fromStdString(row[1])}));
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    for (const char* text : {"Выбрать", "Добавить", "Изменить", "Удалить"})
        buttons->addWidget(new QPushButton(text, users));
    layout->addLayout(buttons);
    QMdiSubWindow* sub = area->addSubWindow(users);
    frame.show();
    sub->show();
    return QApplication::exec();
}
