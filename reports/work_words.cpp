// The work functions: Work answers questions about the program, paths, disks, files and tables and
// maintains folders, files and tables; Wrk1 stops or ends the program, reads and writes
// initialisation files and posts events. The words the library's start-up also answers come from
// lib::Work; where this function answers otherwise ("EXIST" gives "1", "ADDDIR" makes only the
// last folder), that is said here.
#include "reports/program_functions.h"

#include "data/directory/current_table.h"
#include "data/directory/table_directory.h"
#include "library/checked/checked_open.h"
#include "library/dialogs/job_state.h"
#include "library/startup/start_app.h"
#include "library/startup/work_functions.h"
#include "reports/editors/name_lists.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/jobs/table_operations.h"
#include "runtime/data/data_file_moves.h"
#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/looked_at_file.h"
#include "runtime/data/physical_name.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"

#include <QDir>
#include <QFileInfo>

#include <fstream>
#include <optional>
#include <sstream>

namespace reports {
namespace {

using lib::ERR;
using lib::RuntimeOnly;
using lib::setERR;

constexpr std::size_t ResultChars = 60;

// An operation word: CR LF read as blanks, left-justified, upper-cased, at most limit characters.
std::string operationWord(std::string_view text, std::size_t limit)
{
    std::string word(text);
    for (char& c : word)
        if (c == '\r' || c == '\n')
            c = ' ';
    return std::string(rt::clip(rt::firstChars(lib::upperText(lib::trimLeft(word)), limit)));
}

QString qText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A path as the disk reads it: either separator.
QString diskPath(std::string_view path)
{
    QString p = qText(rt::clip(lib::trimLeft(path)));
    p.replace('\\', '/');
    return p;
}

// A part of a path ("DIR", "FILE", "FILE1", "EXT", "TAB") with either separator: the parts are
// found on the path read with "\" and taken from the path as written.
std::string pathPart(const std::string& word, std::string_view path)
{
    const std::string written(rt::clip(path));
    std::string backslashed = written;
    for (char& c : backslashed)
        if (c == '/')
            c = '\\';
    const std::string part = PathPart(word, backslashed);
    if (word == "DIR")
        return written.substr(0, part.size());
    if (word == "FILE")
        return written.substr(written.size() - part.size());
    return part;
}

// The finish of a file or table operation: a runtime error left by it becomes ERR and the result.
std::string finish(std::string result)
{
    if (rt::currentBindings().errorCode() == 0)
        return result;
    setERR(rt::firstChars(lib::ERR_("1"), ResultChars));
    return ERR();
}

// ---- Information, folder and list words

bool informationWord(const std::string& word, std::string_view p2, std::string& result)
{
    if (word == "APP" || word == "APPPATH" || word == "APPPARAM" || word == "TEMP" || word == "USER" ||
        word == "TYPEDISK")
        result = lib::Work(word, p2);
    else if (word == "OSVER")
        result = OsVersion("OSVER");
    else if (word == "DIR" || word == "FILE" || word == "FILE1" || word == "EXT" || word == "TAB")
        result = pathPart(word, p2);
    else if (word == "EXIST") // the library's own answer is the name; formulas get "1"
        result = !rt::blank(p2) && QFileInfo::exists(diskPath(p2)) ? "1" : "";
    else if (word == "LABEL")
        result = data::TableDirectory("HAND", p2);
    else
        return false;
    return true;
}

bool folderWord(const std::string& word, std::string_view p2, std::string& result)
{
    if (word != "ADDDIR" && word != "DELDIR" && word != "DELMASK")
        return false;
    if (RuntimeOnly(2)) {
        result = ERR();
        return true;
    }
    const std::string name(rt::clip(p2));
    if (word == "ADDDIR") // unlike the library's, the folder above must exist
        result = !rt::blank(p2) && QDir().mkdir(diskPath(p2)) ? name : "";
    else if (word == "DELDIR")
        result = !rt::blank(p2) && QDir().rmdir(diskPath(p2)) ? name : "";
    else {
        // Folders among the matches, working data files and data files that a table of the program
        // holds fail harmlessly.
        for (const std::string& entry : lib::matchingEntries(rt::firstChars(rt::clip(p2), 255)))
            rt::removeFile(diskPath(entry).toStdString());
        result.clear();
    }
    return true;
}

bool listWord(const std::string& word, std::string_view p2, std::string& result)
{
    if (word != "LISTMASK" && word != "LISTDIR" && word != "LISTOLE")
        return false;
    lib::MemoryRow& buffer = formulaState().memory[0];
    const std::string mask = rt::firstChars(rt::clip(p2), 255);
    if (word == "LISTMASK")
        result = std::to_string(lib::listFolder(mask, lib::ListedFile, buffer));
    else if (word == "LISTDIR")
        result = std::to_string(lib::listFolder(mask, lib::ListedFolder, buffer));
    else // no OLE classes are registered here
        result = std::to_string(lib::memoryTable(0).size());
    return true;
}

// ---- Table words

std::string missingParameter(std::string_view op, std::string_view p2)
{
    setERR("Er нет параметра=" + std::string(op) + " " + std::string(p2));
    return ERR();
}

struct TableAt {
    rt::TableCopy* table;
    std::string* name; // the physical name variable
    std::string driver;
};

int formerMode(const rt::TableCopy& table)
{
    return table.readOnly() ? lib::ModeReadOnlyShared : lib::ModeReadWriteShared;
}

// The table's data file and its name inside it.
rt::PhysicalName whereIs(const TableAt& t)
{
    if (t.table->isOpen())
        return {t.table->path(), t.table->nameInFile()};
    rt::PhysicalName where = rt::splitPhysicalName(*t.name);
    if (where.nameInFile.empty())
        where.nameInFile = t.table->description().nameInFile;
    return where;
}

// Key rebuilding, emptying and packing: the table is closed, the work is done on the file alone,
// and the table is opened again in its former mode when it was open.
std::string workAlone(const TableAt& t, rt::TableWork work)
{
    const bool wasOpen = t.table->isOpen();
    const int mode = formerMode(*t.table);
    const rt::PhysicalName where = whereIs(t);
    if (wasOpen)
        t.table->close();
    rt::DataError error;
    const int code = rt::workOnTableAlone(where.path, where.nameInFile, work, &error);
    if (wasOpen)
        t.table->open(where.path, where.nameInFile, mode);
    if (code != 0)
        rt::currentBindings().setError(code, error.fileError);
    return finish({});
}

std::string newPath(const TableAt& t, std::string_view op, std::string_view p2, std::string_view p3)
{
    if (rt::blank(p3))
        return missingParameter(op, p2);
    const bool wasOpen = t.table->isOpen();
    const int mode = formerMode(*t.table);
    if (wasOpen)
        t.table->close();
    *t.name = std::string(rt::clip(lib::trimLeft(p3)));
    if (wasOpen)
        lib::CheckOpen(*t.table, *t.name, 1, 0, mode);
    return finish({});
}

std::string tableWord(const std::string& word, std::string_view op, std::string_view p2, std::string_view p3,
                      std::string_view p4, std::string_view p5)
{
    data::CurrentTable& current = data::currentTable();
    if (!current.FILE1 || !current.NAME1)
        return jobs::FileOp(op, p2, p3, p4, p5);
    const TableAt t{current.FILE1, current.NAME1, current.DRIVER1};
    if (word == "NEWPATH")
        return newPath(t, op, p2, p3);
    if (word == "BUILD")
        return workAlone(t, rt::TableWork::RebuildKeys);
    if (word == "PACK")
        return workAlone(t, rt::TableWork::Pack);
    if (word == "EMPTY")
        return workAlone(t, rt::TableWork::Empty);
    if (word == "NAME")
        return std::string(rt::clip(*t.name));
    if (word == "OWNER")
        return QFileInfo(qText(whereIs(t).path)).owner().toStdString();
    if (word == "DRIVER")
        return t.driver;
    return jobs::FileOp(op, p2, p3, p4, p5);
}

// ---- File words (p2 names no table)

// A data file among them is moved, removed or copied as the table words do it: a working data file
// never, another one refused while a table of the program holds it, never copied and then removed,
// copied through the database.
std::string fileWord(const std::string& word, std::string_view op, std::string_view p2, std::string_view p3,
                     std::string_view p4, std::string_view p5)
{
    const bool rename = word == "RENAME", copy = word == "COPY";
    if (!rename && !copy && word != "REMOVE")
        return jobs::FileOp(op, p2, p3, p4, p5);
    if ((rename || copy) && rt::blank(p3))
        return missingParameter(op, p2);
    const std::string from = diskPath(p2).toStdString();
    const std::string to = diskPath(p3).toStdString();
    rt::DataError error;
    if (rename)
        rt::moveFile(from, to, &error);
    else if (copy)
        rt::copyFile(from, to, &error);
    else
        rt::removeFile(from, &error);
    if (error.code != 0) {
        rt::currentBindings().setError(error.code, error.fileError);
        return finish({});
    }
    return rename || copy ? std::string(rt::clip(p3)) : std::string();
}

// ---- Initialisation files: plain texts in Windows-1251 with "[section]" lines and "entry=value"
// lines, names compared without regard to letter case, as Windows programs write them.

std::string iniFile(std::string_view file)
{
    if (!rt::blank(file))
        return diskPath(rt::firstChars(rt::clip(lib::trimLeft(file)), 260)).toStdString();
    std::string folder = lib::localFolder();
    if (folder.empty())
        folder = lib::Work("APPPATH");
    return folder + lib::Work("APP") + ".INI";
}

// A data file of the system is no initialisation file: read through a descriptor of its own, its
// close would drop the locks the program's connections hold on it, and written as text it would be
// lost. It is known by its header, looked at through the data layer; the place of a working data
// file is never written either, even while that file is away. The refusal's text, or empty.
std::string refusedDataFile(const std::string& path, bool write)
{
    if (rt::LookedAtFile(path).kind() != rt::FileKind::Ours && !(write && rt::isWorkingDataFile(path)))
        return {};
    return std::string(write ? "Файл данных не записывается как файл настроек: "
                             : "Файл данных не читается как файл настроек: ") +
           path;
}

std::vector<std::string> iniLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::vector<std::string> lines;
    std::string line;
    std::istringstream text(rt::cp1251ToUtf8(bytes.str()));
    while (std::getline(text, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string trimmed(std::string_view text)
{
    return std::string(rt::clip(lib::trimLeft(text)));
}

bool sameName(std::string_view a, std::string_view b)
{
    return lib::upperText(trimmed(a)) == lib::upperText(trimmed(b));
}

// The section a "[name]" line opens, or nullopt for any other line.
std::optional<std::string> sectionOf(const std::string& line)
{
    const std::string t = trimmed(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return std::nullopt;
    return t.substr(1, t.size() - 2);
}

// Where the entry of the section stands: the index of its line, and of the line after the
// section's last entry (lines.size() when the section is missing).
struct IniPlace {
    std::optional<std::size_t> entry;
    std::optional<std::size_t> sectionEnd;
};

IniPlace findEntry(const std::vector<std::string>& lines, std::string_view section, std::string_view entry)
{
    IniPlace place;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto s = sectionOf(lines[i])) {
            if (inSection)
                break;
            inSection = sameName(*s, section);
            continue;
        }
        if (!inSection)
            continue;
        if (!trimmed(lines[i]).empty())
            place.sectionEnd = i + 1;
        const std::size_t equals = lines[i].find('=');
        if (!place.entry && equals != std::string::npos && sameName(lines[i].substr(0, equals), entry))
            place.entry = i;
    }
    if (inSection && !place.sectionEnd) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (const auto s = sectionOf(lines[i]); s && sameName(*s, section))
                place.sectionEnd = i + 1;
    }
    return place;
}

std::string getIni(std::string_view section, std::string_view entry, std::string_view fallback,
                   std::string_view file)
{
    const std::string path = iniFile(file);
    if (const std::string refusal = refusedDataFile(path, false); !refusal.empty()) {
        setERR(refusal);
        return ERR();
    }
    const std::vector<std::string> lines = iniLines(path);
    const IniPlace place = findEntry(lines, section, entry);
    if (!place.entry)
        return std::string(fallback);
    const std::string& line = lines[*place.entry];
    std::string value = trimmed(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return rt::firstChars(value, 1024);
}

std::string putIni(std::string_view section, std::string_view entry, std::string_view value,
                   std::string_view file)
{
    const std::string path = iniFile(file);
    if (const std::string refusal = refusedDataFile(path, true); !refusal.empty()) {
        setERR(refusal);
        return ERR();
    }
    std::vector<std::string> lines = iniLines(path);
    const IniPlace place = findEntry(lines, section, entry);
    const std::string line = trimmed(entry) + "=" + rt::firstChars(value, 1024);
    if (place.entry) {
        lines[*place.entry] = line;
    } else if (place.sectionEnd) {
        lines.insert(lines.begin() + std::ptrdiff_t(*place.sectionEnd), line);
    } else {
        lines.push_back("[" + trimmed(section) + "]");
        lines.push_back(line);
    }
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << rt::utf8ToCp1251(text);
    return {};
}

} // namespace

std::string Work(std::string_view op, std::string_view p2, std::string_view p3, std::string_view p4,
                 std::string_view p5)
{
    if (RuntimeOnly(3))
        return {};
    const std::string word = operationWord(op, 30);
    std::string result;
    if (informationWord(word, p2, result) || folderWord(word, p2, result))
        return result;
    if (RuntimeOnly(0))
        return ERR();
    if (listWord(word, p2, result))
        return result;
    if (rt::blank(p2)) {
        setERR("Er=" + std::string(op) + " " + std::string(p2));
        return ERR();
    }
    rt::currentBindings().clearError();
    if (!data::TableDirectory("HAND", p2).empty())
        return tableWord(word, op, p2, p3, p4, p5);
    return fileWord(word, op, p2, p3, p4, p5);
}

std::string Wrk1(std::string_view op, std::string_view p2, std::string_view p3, std::string_view p4,
                 std::string_view p5)
{
    if (RuntimeOnly(2))
        return ERR();
    const std::string word = operationWord(op, 19);
    if (word == "STOP") {
        const int answer = rt::message(std::string(p2), "Stop", rt::MessageIcon::Hand,
                                       rt::button::Abort | rt::button::Ignore);
        if (answer == rt::button::Abort)
            closeProgramDown();
        return {};
    }
    if (word == "HALT") {
        rt::message(std::string(p2), "Halt", rt::MessageIcon::Hand);
        closeProgramDown();
        return {};
    }
    if (word == "GETINI")
        return getIni(p2, p3, p4, p5);
    if (word == "PUTINI")
        return putIni(p2, p3, p4, p5);
    if (word == "POST") {
        if (RuntimeOnly(0))
            return ERR();
        // The runtime numbers its events as the system does (514 close-down, 1023 and up the
        // program's own), so the number is posted as it is.
        rt::post(int(lib::textNumber(p2)), int(lib::textNumber(p3)));
        return {};
    }
    if (word == "LIST" || word == "FIELD") {
        if (RuntimeOnly(0))
            return ERR();
        // The editors' name list of the kind p2 (over the table or list p4), one entry a row: name,
        // description, type, picture. An unknown kind leaves _MEMORY_ as it was.
        editors::Names names;
        if (const std::string failed = editors::NameList(names, p2, p4); !failed.empty())
            return failed;
        lib::MemoryTable& memory = lib::memoryTable(0);
        memory.clear();
        for (const editors::NameEntry& e : names) {
            lib::MemoryRow row;
            row.text[0] = e.call;
            row.text[1] = e.description;
            row.text[2] = e.type;
            row.text[3] = e.picture;
            memory.append(row);
        }
        return std::to_string(memory.size());
    }
    setERR("Work! Нет функции! " + word);
    return ERR();
}

} // namespace reports
