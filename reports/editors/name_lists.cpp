/*
 * Builds the name lists by walking the library tables SYSTAB and ZFF in key order and turning
 * visible rows into entries of name, description, type and picture. NameList picks the sources by
 * an upper-cased kind word, collects into a local list and replaces the caller's list only at the
 * end, so an unknown kind leaves it untouched. ParamList builds on it to fill the field list
 * shared with the settings stores. A table is held open only while its rows are read, and one that
 * can't be opened adds no rows and raises no error here.
 */
#include "reports/editors/name_lists.h"

#include "data/directory/current_table.h"
#include "data/directory/table_directory.h"
#include "library/dialogs/job_state.h"
#include "library/startup/start_app.h"
#include "library/stores/library_directory.h"
#include "library/stores/library_tables.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

#include <algorithm>
#include <climits>

namespace reports::editors {
namespace {

// Requested names and stored names both pass through this before they are compared, so case and
// leading blanks don't prevent a match.
std::string word(std::string_view text)
{
    return lib::upperText(rt::clip(lib::trimLeft(text)));
}

bool sqlConfigured()
{
    return lib::startupGlobals().SQLMODE < 2;
}

// A library table opened through the library's directory for the length of one list.
class OpenTable {
public:
    // Keeps the pointer, not a copy, so the label must outlive the object; the callers here pass
    // string literals.
    explicit OpenTable(const char* label) : label_(label)
    {
        open_ = !lib::LibraryTableDirectory("", label_, 1, 0).empty();
    }
    // Closes only what the constructor opened, so that each successful open is matched by one
    // close.
    ~OpenTable()
    {
        if (open_)
            lib::LibraryTableDirectory("", label_, 0, 0);
    }
    // A copy would close the table a second time.
    OpenTable(const OpenTable&) = delete;
    OpenTable& operator=(const OpenTable&) = delete;
    bool open() const { return open_; }

private:
    const char* label_;
    bool open_ = false;
};

// The rows of one SYSTAB list in their order, hidden rows left out.
void addSystemList(Names& out, std::string_view listName, bool withoutEmptyNames = false)
{
    OpenTable opened("SYSTAB");
    if (!opened.open())
        return;
    rt::TableCopy& t = lib::libraryThreadTable(lib::SYSTAB);
    const std::string wanted = word(listName);
    t.record().clear();
    lib::setField(t, "SS_:GR", wanted);
    // The lowest position number places the start before the first row of the group, so rows with
    // zero or negative positions are read too.
    lib::setFieldNumber(t, "SS_:PP", INT32_MIN);
    if (t.setAtBuffer(lib::libraryKey(lib::SYSTAB, "SS_:KNUM")) != 0)
        return;
    while (t.next() == 0) {
        // The key keeps a group's rows together, so the first row of another group ends the list.
        if (word(lib::fieldText(t, "SS_:GR")) != wanted)
            break;
        if (lib::fieldNumber(t, "SS_:HID") != 0)
            continue;
        const std::string name = lib::fieldText(t, "SS_:VAL");
        if (withoutEmptyNames && name.empty())
            continue;
        out.push_back({name, lib::fieldText(t, "SS_:DESC") + "     \r\n" + lib::fieldText(t, "SS_:COMM"),
                       lib::fieldText(t, "SS_:TYP"), lib::fieldText(t, "SS_:FM")});
    }
}

// Only the row's picture is upper-cased here, so a lower-case entry in excludedPictures() would
// never match. A blank picture is never excluded.
bool excluded(const std::string& picture)
{
    const std::string p = word(picture);
    if (p.empty())
        return false;
    const std::vector<std::string>& list = excludedPictures();
    return std::find(list.begin(), list.end(), p) != list.end();
}

// The ZFF rows of one kind ("1" tables, "2" fields, "3" keys) of a table (any table for "1").
void addDescriptions(Names& out, const char* vid, std::string_view table)
{
    OpenTable opened("ZFF");
    if (!opened.open())
        return;
    rt::TableCopy& t = lib::libraryThreadTable(lib::ZFF);
    const std::string wanted = word(table);
    // Kind "1" rows describe the tables themselves, so neither the start position nor the end test
    // looks at the table name, and the walk runs until the kind changes.
    const bool anyTable = std::string_view(vid) == "1";
    t.record().clear();
    lib::setField(t, "ZFF:VID", vid);
    if (!anyTable)
        lib::setField(t, "ZFF:FILE", wanted);
    if (t.setAtBuffer(lib::libraryKey(lib::ZFF, "ZFF:KNUM")) != 0)
        return;
    while (t.next() == 0) {
        if (lib::fieldText(t, "ZFF:VID") != vid ||
            (!anyTable && word(lib::fieldText(t, "ZFF:FILE")) != wanted))
            break;
        const std::string picture = lib::fieldText(t, "ZFF:FM");
        if (lib::fieldNumber(t, "ZFF:HID") != 0 || excluded(picture))
            continue;
        out.push_back({lib::fieldText(t, "ZFF:NAME"), lib::fieldText(t, "ZFF:DESC"),
                       lib::fieldText(t, "ZFF:TYP"), picture});
    }
}

// The fields of a table; when the table directory knows the table, the last entry's picture
// carries the thread's open count of it.
void addFields(Names& out, std::string_view table)
{
    const std::size_t first = out.size();
    addDescriptions(out, "2", table);
    // out may already hold entries from another source; without the size check, back() could
    // change one of those, or be called on an empty list.
    if (out.size() == first || data::TableDirectory("HAND", table).empty())
        return;
    // A null counter gives "@S0"; a table opened three times by the thread gives "@S3". This
    // overwrites the last field's own picture.
    const int* opens = data::currentTable().USEF1;
    out.back().picture = "@S" + std::to_string(opens ? *opens : 0);
}

void addTemporaries(Names& out)
{
    // This heading has an empty name and is added first, so the list has one entry even when the
    // thread has no temporary strings.
    out.push_back({"", "== Список временных переменных", "", ""});
    for (const auto& [name, value] : lib::runState().named)
        out.push_back({"T_('" + name + "')", value, "", ""});
}

// The prefixes are upper case, so the name must already have gone through word(). "_S1" is a
// handle, while "S5RISK" is looked up as a table.
bool handleName(const std::string& name)
{
    for (const char* prefix : {"_S", "_B", "_M", "_E", "R_"})
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
}

struct ThreadNames {
    ThreadNameLists lists;
};

} // namespace

Names& ThreadNameLists::fields()
{
    return lib::formulaNameList();
}

ThreadNameLists& nameLists()
{
    return rt::threadLocal<ThreadNames>().lists;
}

std::vector<std::string>& excludedPictures()
{
    static std::vector<std::string> pictures;
    return pictures;
}

std::string NameList(Names& list, std::string_view kindText, std::string_view nameText)
{
    const std::string kind = word(kindText);
    const std::string name = word(nameText);
    Names out;
    if (kind == "FIELD") {
        if (handleName(name))
            addSystemList(out, name);
        else
            addFields(out, name);
    } else if (kind == "KEY") {
        addDescriptions(out, "3", name);
    } else if (kind == "BIND") {
        // Returns before the final move, so binding a table leaves the caller's list as it was.
        data::TableDirectory("BIND", name);
        return {};
    } else if (kind == "LIST") {
        if (name == "FILEAPP")
            addDescriptions(out, "1", {});
        else
            addSystemList(out, name);
    } else if (kind == "OPER" || kind == "OPERSQL" || kind == "RUNTIME" || kind == "EXTENSION" ||
               kind == "FUNCVNT" || kind == "FUNCVNTWORK" || kind == "FUNCHTML" || kind == "FUNCSQL") {
        addSystemList(out, kind);
    } else if (kind == "TEMP") {
        addTemporaries(out);
    } else if (kind == "FILENEW" || kind == "ALLNEW") {
        if (kind == "ALLNEW")
            addSystemList(out, "LISTGLO");
        addSystemList(out, "LIST", kind == "FILENEW");
        addDescriptions(out, "1", {});
        if (sqlConfigured())
            addSystemList(out, "LISTSQL");
        addSystemList(out, "LISTEXCEL");
    } else if (kind == "SELECT" || kind == "SQL" || kind == "SQLSTART") {
        addSystemList(out, "FUNCSELECT");
        addSystemList(out, "FUNCUPDATE");
    } else if (kind == "SQLFUN") {
        addSystemList(out, "FUNCUPDATE");
        addSystemList(out, "FUNCSELECT");
    } else {
        const std::string message = "Err: GetList(FUNC) " + std::string(rt::clip(lib::trimLeft(kindText)));
        lib::setERR(message);
        return message;
    }
    // Reached for every known kind except "BIND"; a source without rows therefore empties the list
    // instead of keeping old entries.
    list = std::move(out);
    return {};
}

void ParamList(std::string_view modeText, bool keysFirst)
{
    const std::string mode = word(modeText);
    Names& fields = nameLists().fields();
    if (mode == "GLOBAL" || mode == "LOCAL" || mode == "SYSTEM") {
        // The store's own list fills the field list.
        lib::Prop(mode == "GLOBAL" ? "GLOLIST" : mode == "LOCAL" ? "LOCLIST" : "SYSLIST");
        return;
    }
    if (mode == "RUNTIME" || mode == "EXTENSION") {
        NameList(fields, "LIST", mode);
    } else if (mode == "T_" || mode == "TEMP") {
        NameList(fields, "TEMP");
    } else {
        // NameList replaces its target, so fields and keys are gathered separately and then joined
        // in the wanted order.
        Names first, second;
        NameList(first, keysFirst ? "KEY" : "FIELD", mode);
        NameList(second, keysFirst ? "FIELD" : "KEY", mode);
        first.insert(first.end(), second.begin(), second.end());
        fields = std::move(first);
    }
}

} // namespace reports::editors
