/*
 * Stores, fetches, copies, deletes and lists files as named records with a blob in a ZOBJ table,
 * and reads and writes whole files for that. Obj splits its operation into store and verb,
 * resolves the store's table name, opens a private copy of that table for the call and carries out
 * the verb. The record buffer of that copy is the shared state: find loads it, and erase, add and
 * the blob calls act on whatever it holds, so their order matters.
 */
#include "library/stores/object_store.h"

#include "data/directory/thread_tables.h"
#include "library/checked/checked_open.h"
#include "library/dialogs/job_state.h"
#include "library/stores/blob_store.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/collation.h"
#include "runtime/values/runtime_texts.h"
#include "runtime/values/text.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace lib {
namespace {

constexpr int ObjectBlob = 1;

std::string element(const std::vector<std::string>& parts, std::size_t n)
{
    return n <= parts.size() ? std::string(rt::clip(trimLeft(parts[n - 1]))) : std::string();
}

// Opened by the constructor and closed by the destructor, so the returns in Obj need no closing
// call. Being a separate copy, it leaves the thread's own ZOBJ copy and its current record alone.
class ObjectTable {
public:
    explicit ObjectTable(const std::string& physical) : table_(libraryTable(ZOBJ), data::threadSession())
    {
        CheckOpen(table_, physical, 1, 0, ModeReadWriteShared, 0);
    }
    ~ObjectTable()
    {
        if (table_.isOpen())
            table_.close();
    }
    rt::TableCopy& t() { return table_; }
    bool find(const std::string& name)
    {
        // Clears leftovers of an earlier record before the search by name; a hit leaves the found
        // record in the buffer for erase and DUP.
        table_.record().clear();
        setField(table_, "ZOBJ:NAME", name);
        return table_.get(0) == 0;
    }
    void erase()
    {
        // The blobs are kept by record id, so the id is taken before the record goes; they are
        // removed only if the delete succeeded.
        const std::int64_t rowid = table_.recordId();
        if (table_.erase() == 0)
            eraseBlobs(table_, rowid);
    }
    // Adds the buffer as a new record with that content.
    void add(std::string_view content)
    {
        // A refused add, such as a duplicate name, must not touch any blobs.
        if (table_.add() != 0)
            return;
        eraseBlobs(table_, table_.recordId()); // a deleted record's place starts empty
        writeBlob(table_, ObjectBlob, content);
    }

private:
    rt::TableCopy table_;
};

// The objects as text: name, description and kind of each, separated as the target list says.
std::string listText(rt::TableCopy& t, std::string_view target)
{
    std::string fieldSep = "\t", recordSep = "\r\n";
    const std::string list = ParamValue(target);
    if (!list.empty()) {
        const std::vector<std::string> parts = rt::splitText(list, ',');
        if (list == "," || list.starts_with(",,")) {
            fieldSep = ",";
            recordSep = element(parts, 4);
        } else {
            fieldSep = element(parts, 1);
            recordSep = element(parts, 2);
        }
        if (fieldSep.empty())
            fieldSep = "\t";
        if (recordSep.empty())
            recordSep = "\r\n";
    }
    std::string text;
    bool any = false;
    t.setStart();
    while (t.next() == 0) {
        // Goes before each record but the first, so the text has no separator at its end.
        if (any)
            text += recordSep;
        any = true;
        text += fieldText(t, "ZOBJ:NAME") + fieldSep + fieldText(t, "ZOBJ:DSC") + fieldSep +
                fieldText(t, "ZOBJ:DOP");
    }
    return text;
}

} // namespace

// The error code is dropped: a missing file and an empty one both give ''.
std::string readWholeFile(std::string_view file)
{
    std::string bytes;
    readWholeFile(file, bytes);
    return bytes;
}

int readWholeFile(std::string_view file, std::string& bytes)
{
    bytes.clear();
    const std::string name(rt::clip(file));
    std::error_code ec;
    if (name.empty() || !std::filesystem::exists(name, ec))
        return rt::DataErr::FileNotFound;
    // A folder opens as a stream and reads as nothing.
    if (std::filesystem::is_directory(name, ec))
        return rt::DataErr::AccessDenied;
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return rt::DataErr::AccessDenied;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        bytes.clear();
        return rt::DataErr::AccessDenied;
    }
    return 0;
}

bool writeWholeFile(std::string_view file, std::string_view bytes)
{
    const std::string name(rt::clip(file));
    if (name.empty())
        return false;
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

std::string Obj(std::string_view operation, std::string_view name, std::string_view file,
                std::string_view description)
{
    if (RuntimeOnly(0))
        return jobState().ERR;
    std::string op(operation);
    for (char& c : op)
        if (c == '\r' || c == '\n')
            c = ' ';
    op = rt::upperText(trimLeft(op));
    // GLOLIST splits into GLO and LIST, GLOSET into GLO and SET; the verb window is four
    // characters wide.
    const std::string store = rt::charSlice(op, 0, 3);
    const std::string verb(rt::clip(rt::charSlice(op, 3, 4)));
    const std::string physical = storeTableName(store, "ZOBJ");
    const bool knownVerb = verb == "SET" || verb == "OUT" || verb == "DUP" || verb == "DEL" || verb == "LIST";
    if ((store != "GLO" && store != "SYS") || !knownVerb) {
        jobState().ERR = "OBJECT! Нет функции! " + op;
        return jobState().ERR;
    }
    if (physical.empty())
        return {}; // the library start-up has not named the stores yet

    // The key is trimmed, upper-cased and cut to 32 characters, and DUP treats the new name the
    // same way, so that a later search finds it.
    const std::string key = rt::firstChars(rt::upperText(rt::clip(trimLeft(name))), 32);
    ObjectTable objects(physical);
    rt::TableCopy& t = objects.t();
    if (verb == "SET") {
        // A file that cannot be read leaves the stored object as it was.
        std::string content;
        if (const int e = readWholeFile(file, content)) {
            setERR(std::to_string(e) + " " + rt::errorText(e));
            return {};
        }
        if (objects.find(key))
            objects.erase();
        // The buffer may still hold the replaced record, so it is emptied before the new fields go
        // in.
        t.record().clear();
        setField(t, "ZOBJ:NAME", key);
        setField(t, "ZOBJ:DSC", description);
        // The kind is the file name's second element at "." (the extension of a name with one point).
        const std::vector<std::string> parts = rt::splitText(file, '.');
        setField(t, "ZOBJ:DOP", parts.size() > 1 ? parts[1] : std::string());
        objects.add(content);
        return std::string(file);
    }
    if (verb == "OUT") {
        if (!objects.find(key))
            return {};
        std::string content;
        readBlob(t, ObjectBlob, content);
        // Empty content leaves the target file as it was.
        if (!content.empty())
            writeWholeFile(file, content);
        return std::string(file);
    }
    if (verb == "DUP") {
        if (!objects.find(key))
            return {};
        // Content is read while the source is still the current record; after that only the name
        // changes, so description and kind go into the duplicate.
        std::string content;
        readBlob(t, ObjectBlob, content);
        setField(t, "ZOBJ:NAME", rt::firstChars(rt::upperText(rt::clip(trimLeft(file))), 32));
        objects.add(content); // a name that exists already adds nothing
        return std::string(file);
    }
    if (verb == "DEL") {
        if (objects.find(key))
            objects.erase();
        return {};
    }
    return listText(t, name);
}

} // namespace lib
