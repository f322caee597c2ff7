// The XML transport's reading: a transport file walked element by element with libxml2's streaming
// reader (no DTD loading, no external entities, no network), the records of mapped tables collected
// into copies of their buffers, and written into their tables.
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <QFileInfo>
#include <QString>

#include <algorithm>

#include "data/directory/current_table.h"
#include "data/directory/table_directory.h"
#include "reports/field_group.h"
#include "reports/formula_state.h"
#include "reports/text_helpers.h"
#include "reports/xml_instance.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/program/shared_library.h"
#include "runtime/values/text.h"

namespace reports::xml {
namespace {

// libxml2 is loaded at the first file read rather than with the program: a library the program
// links costs every start its loading, and most sessions read no transport file.
struct Libxml2 {
    rt::SharedLibrary library{"libxml2.so.2"};
    // Set when the library or one of its functions is missing: the loader's words.
    std::string error;
    decltype(&xmlReaderForFile) readerForFile = function<decltype(&xmlReaderForFile)>("xmlReaderForFile");
    decltype(&xmlTextReaderSetStructuredErrorHandler) setStructuredErrorHandler =
        function<decltype(&xmlTextReaderSetStructuredErrorHandler)>("xmlTextReaderSetStructuredErrorHandler");
    decltype(&xmlFreeTextReader) freeTextReader = function<decltype(&xmlFreeTextReader)>("xmlFreeTextReader");
    decltype(&xmlTextReaderRead) read = function<decltype(&xmlTextReaderRead)>("xmlTextReaderRead");
    decltype(&xmlTextReaderNodeType) nodeType =
        function<decltype(&xmlTextReaderNodeType)>("xmlTextReaderNodeType");
    decltype(&xmlTextReaderDepth) depth = function<decltype(&xmlTextReaderDepth)>("xmlTextReaderDepth");
    decltype(&xmlTextReaderIsEmptyElement) isEmptyElement =
        function<decltype(&xmlTextReaderIsEmptyElement)>("xmlTextReaderIsEmptyElement");
    decltype(&xmlTextReaderConstName) constName =
        function<decltype(&xmlTextReaderConstName)>("xmlTextReaderConstName");
    decltype(&xmlTextReaderConstValue) constValue =
        function<decltype(&xmlTextReaderConstValue)>("xmlTextReaderConstValue");
    decltype(&xmlTextReaderConstEncoding) constEncoding =
        function<decltype(&xmlTextReaderConstEncoding)>("xmlTextReaderConstEncoding");
    decltype(&xmlTextReaderCurrentNode) currentNode =
        function<decltype(&xmlTextReaderCurrentNode)>("xmlTextReaderCurrentNode");
    decltype(&xmlGetLineNo) lineNo = function<decltype(&xmlGetLineNo)>("xmlGetLineNo");
    decltype(&xmlTextReaderGetParserLineNumber) parserLineNumber =
        function<decltype(&xmlTextReaderGetParserLineNumber)>("xmlTextReaderGetParserLineNumber");

    template <typename Function> Function function(const char* name)
    {
        const auto f = library.function<Function>(name);
        if (f == nullptr && error.empty())
            error = library.error().empty() ? std::string(name) : library.error();
        return f;
    }
};

const Libxml2& libxml2()
{
    static const Libxml2 functions;
    return functions;
}

} // namespace

// The file being read, with the first error its parser reported.
class Reader {
public:
    explicit Reader(const std::string& file) : xml_(libxml2())
    {
        if (!xml_.error.empty()) {
            message = xml_.error;
            return;
        }
        // Entities are left unexpanded, and neither a DTD nor anything over the network is loaded.
        reader_ = xml_.readerForFile(file.c_str(), nullptr, XML_PARSE_NONET);
        if (reader_)
            xml_.setStructuredErrorHandler(reader_, &Reader::onError, this);
    }
    ~Reader()
    {
        if (reader_)
            xml_.freeTextReader(reader_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    explicit operator bool() const { return reader_ != nullptr; }
    // 1 a node was read, 0 the end of the file, -1 a fault (message()).
    int read()
    {
        if (ended)
            return 0;
        const int result = xml_.read(reader_);
        if (result != 1)
            ended = true;
        return result;
    }
    int type() const { return xml_.nodeType(reader_); }
    int depth() const { return xml_.depth(reader_); }
    bool empty() const { return xml_.isEmptyElement(reader_) == 1; }
    std::string name() const { return text(xml_.constName(reader_)); }
    std::string value() const { return text(xml_.constValue(reader_)); }
    std::string encoding() const { return text(xml_.constEncoding(reader_)); }
    // The line of the current node (of its element for a node that has none of its own).
    int line() const
    {
        xmlNodePtr node = xml_.currentNode(reader_);
        long line = node ? xml_.lineNo(node) : -1;
        if (line <= 0 && node && node->parent)
            line = xml_.lineNo(node->parent);
        return line > 0 ? int(line) : xml_.parserLineNumber(reader_);
    }

    // A fault the parser does not see itself: reading stops there.
    void stop(std::string text)
    {
        if (message.empty())
            message = std::move(text);
        ended = true;
    }

    std::string message; // "строка N: " and the parser's text of the first error
    int code = 0;        // its libxml2 error number
    bool ended = false;

private:
    static std::string text(const xmlChar* t) { return t ? reinterpret_cast<const char*>(t) : ""; }
    static void onError(void* self, xmlErrorPtr error)
    {
        auto* reader = static_cast<Reader*>(self);
        if (!error || error->level < XML_ERR_ERROR || !reader->message.empty())
            return;
        std::string text = error->message ? error->message : "";
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        reader->message = "строка " + std::to_string(error->line) + ": " + text;
        reader->code = error->code;
    }

    const Libxml2& xml_;
    xmlTextReaderPtr reader_ = nullptr;
};

void ReaderDeleter::operator()(Reader* reader) const
{
    delete reader;
}

int memoryNumber(std::string_view label)
{
    return label == "_MEMORY_" ? 0 : label == "_MEM1_" ? 1 : label == "_MEM2_" ? 2 : -1;
}

namespace {

constexpr const char* EndOfFile = "Er END!";

// The map's field of a table that an element is named after, or nullptr; the first of them.
const MapField* fieldByElement(const MapTable& table, std::string_view name)
{
    for (const MapField& f : table.FIELDS)
        if (f.FXML == name)
            return &f;
    return nullptr;
}

std::string parserFault(const Reader& reader)
{
    return "Er XML! " + (reader.message.empty() ? std::string("ошибка чтения") : reader.message);
}

void clearBuffer(const RegisteredHandle& h)
{
    if (h.handle.record) {
        h.handle.record->clear();
    } else if (const int n = memoryNumber(h.handle.label); n >= 0) {
        formulaState().memory[n].clear();
    } else if (h.handle.group) {
        for (int f = 0; f < h.handle.group->fieldCount(); ++f)
            h.handle.group->setField(f, "");
    }
}

// The key by which a saved record finds its older self: the primary key, else the first unique
// one; -1 when the table has neither (every record is added).
int savingKey(const rt::TableDescription& table)
{
    for (std::size_t k = 0; k < table.keys.size(); ++k)
        if (table.keys[k].primary)
            return int(k);
    for (std::size_t k = 0; k < table.keys.size(); ++k)
        if (table.keys[k].unique)
            return int(k);
    return -1;
}

std::string saveError(const std::string& table, int code, const rt::DataError& error)
{
    std::string text = "Er LOADSAVE! " + table + ": " + std::to_string(code) + " " + rt::dataErrorText(code);
    if (!error.fileError.empty())
        text += " (" + error.fileError + ")";
    return text;
}

} // namespace

void XmlInstance::closeInput()
{
    reader_.reset();
    QSTAK.clear();
}

std::string XmlInstance::startInput(std::string_view map, std::string_view file)
{
    closeInput();
    INITI = false;
    if (upperName(map) != "NOMAP") {
        const std::string error = loadMap(map, "", "");
        if (!error.empty())
            return error;
    } else {
        ROOTMAP.clear();
    }
    ROOTTAG = ROOTMAP;
    NAMEASC = std::string(rt::clip(leftJustified(file)));
    if (NAMEASC.empty() || !QFileInfo(QString::fromStdString(NAMEASC)).isFile())
        return fail("Нет файла! " + NAMEASC);
    reader_.reset(new Reader(NAMEASC));
    if (!*reader_) {
        // A file that is there but cannot be read says why (libxml2 could not be loaded).
        const std::string why = reader_->message.empty() ? "Нет файла! " + NAMEASC : parserFault(*reader_);
        reader_.reset();
        return fail(why);
    }
    for (;;) {
        const int read = reader_->read();
        if (read == 0 || (read < 0 && (reader_->code == XML_ERR_DOCUMENT_EMPTY ||
                                       reader_->code == XML_ERR_DOCUMENT_END))) {
            closeInput();
            return fail(EndOfFile);
        }
        if (read < 0) {
            const std::string fault = parserFault(*reader_);
            closeInput();
            setERR(fault);
            return fail(fault);
        }
        if (reader_->type() == XML_READER_TYPE_ELEMENT) {
            ROOTTAG = reader_->name();
            CODO = rt::upperText(reader_->encoding()) == "UTF-8" ? "2" : "";
            if (reader_->empty())
                reader_->ended = true; // a root without records
            INITI = true;
            return "";
        }
    }
}

std::string XmlInstance::readNext()
{
    if (!INITI)
        return fail("Нет старта! INP");
    if (!reader_)
        return fail(EndOfFile);
    const std::size_t collectedBefore = QLOAD.size();
    QSTAK.clear();
    Reader& r = *reader_;

    // The innermost open record element: the table whose fields values go to.
    const auto currentRecord = [this]() -> OpenElement* {
        for (auto it = QSTAK.rbegin(); it != QSTAK.rend(); ++it)
            if (it->table)
                return &*it;
        return nullptr;
    };
    // Makes the element a record element of the table: a running number and an emptied buffer.
    const auto openRecord = [this](OpenElement& e, const MapTable& t, const RegisteredHandle& h) {
        e.table = &t;
        e.handle = &h;
        e.number = ++numbered_;
        clearBuffer(h);
    };
    // Closes the innermost element; true when a top-level record (or group of elements) is complete.
    const auto close = [&]() {
        OpenElement e = std::move(QSTAK.back());
        QSTAK.pop_back();
        if (e.table) {
            CollectedRecord c;
            c.PP = e.number;
            c.TBASE = e.table->TBASE;
            if (e.handle->handle.record)
                c.record.emplace(*e.handle->handle.record);
            else if (const int n = memoryNumber(e.handle->handle.label); n >= 0)
                c.row = formulaState().memory[n];
            if (c.record || c.row)
                QLOAD.push_back(std::move(c));
        } else if (OpenElement* owner = currentRecord(); owner && !e.hasChildren) {
            const MapField* f = fieldByElement(*owner->table, e.name);
            if (f && f->field) {
                const std::string value(leftJustified(e.text));
                f->field->ANY1.set(f->date() ? std::to_string(dateNumber(value)) : value);
            }
        }
        return QSTAK.empty() && (e.table || e.hasChildren);
    };

    for (;;) {
        const int read = r.read();
        if (read == 0 && r.message.empty())
            return fail(EndOfFile);
        if (read <= 0) {
            // The record being read when the fault came is dropped; records saved before stay.
            QLOAD.resize(collectedBefore);
            QSTAK.clear();
            const std::string fault = parserFault(r);
            setERR(fault);
            reader_.reset(); // a further LOADNEXT finds the end of the file
            return fail(fault);
        }
        switch (r.type()) {
        case XML_READER_TYPE_ELEMENT: {
            if (r.depth() == 0)
                break;
            if (!QSTAK.empty()) {
                OpenElement& parent = QSTAK.back();
                if (parent.tableIfNesting && !parent.hasChildren)
                    if (const RegisteredHandle* h = registeredHandle(parent.tableIfNesting->TBASE))
                        openRecord(parent, *parent.tableIfNesting, *h);
                parent.hasChildren = true;
            }
            OpenElement e;
            e.name = r.name();
            if (const MapTable* t = tableByElement(e.name)) {
                // Inside a record, an element named like one of its fields is that field's value (as
                // the writer writes every field) unless it turns out to hold elements.
                const OpenElement* owner = currentRecord();
                if (owner && fieldByElement(*owner->table, e.name))
                    e.tableIfNesting = t;
                else if (const RegisteredHandle* h = registeredHandle(t->TBASE))
                    openRecord(e, *t, *h);
            }
            QSTAK.push_back(std::move(e));
            if (r.empty() && close())
                return "";
            break;
        }
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
            if (!QSTAK.empty())
                QSTAK.back().text += r.value();
            break;
        case XML_READER_TYPE_ENTITY_REFERENCE:
            // Entities are not expanded: a reference is a fault of the file, not an empty text.
            r.stop("строка " + std::to_string(r.line()) + ": ссылка на сущность &" + r.name() +
                   "; не раскрывается");
            break;
        case XML_READER_TYPE_END_ELEMENT:
            if (r.depth() > 0 && !QSTAK.empty() && close())
                return "";
            break;
        default:
            break;
        }
    }
}

std::string XmlInstance::saveRecords()
{
    if (QLOAD.empty())
        return "END";
    std::vector<std::string> tables;
    for (const CollectedRecord& c : QLOAD)
        if (std::find(tables.begin(), tables.end(), c.TBASE) == tables.end())
            tables.push_back(c.TBASE);
    std::string failure;
    for (const std::string& label : tables) {
        const RegisteredHandle* h = registeredHandle(label);
        if (!h)
            continue;
        if (const int n = memoryNumber(h->handle.label); n >= 0) {
            for (const CollectedRecord& c : QLOAD)
                if (c.TBASE == label && c.row)
                    lib::memoryTable(n).append(*c.row);
            continue;
        }
        HandleOpen(label, "1");
        data::TableDirectory("HAND", std::to_string(h->tableNumber));
        rt::TableCopy* t = data::currentTable().FILE1;
        int code = rt::DataErr::FileNotOpen;
        rt::DataError detail;
        if (t && t->isOpen()) {
            const int key = savingKey(t->description());
            rt::DataTransaction transaction(t->session(), {t}, 1);
            code = transaction.error();
            for (const CollectedRecord& c : QLOAD) {
                if (code != 0)
                    break;
                if (c.TBASE != label || !c.record)
                    continue;
                t->record() = *c.record;
                const int found = key >= 0 ? t->get(key) : rt::DataErr::RecordNotFound;
                t->record() = *c.record;
                code = found == rt::DataErr::RecordNotFound ? t->add() : found == 0 ? t->put() : found;
                if (code != 0)
                    detail = t->lastError();
            }
            if (code != 0)
                transaction.rollback();
            else
                code = transaction.commit();
        }
        HandleOpen(label, "");
        if (code != 0 && failure.empty())
            failure = saveError(label, code, detail);
    }
    QLOAD.clear();
    if (!failure.empty()) {
        setERR(failure);
        return fail(failure);
    }
    return "";
}

} // namespace reports::xml
