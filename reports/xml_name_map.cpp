// The XML transport's name maps: built from the descriptions table ZFF, written as name-map files,
// read back from such files.
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unordered_map>

#include "library/startup/work_functions.h"
#include "library/stores/library_directory.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "reports/data_handles.h"
#include "reports/formula_state.h"
#include "reports/text_helpers.h"
#include "reports/xml_instance.h"
#include "reports/xml_transport.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/collation.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

namespace reports {

// Builds QMAP, which pairs tables and their fields with XML element names, and saves it as a text
// file. loadMap picks the source: buildMap joins the descriptions in ZFF with the owner's
// registered fields, while readMapFile parses a file line by line. Both append to QMAP, take
// ROOTMAP from their source and tie the fields to the registry; writeMapFile relies on what they
// leave. CODO, "1" for UTF-8, governs conversion in both directions. An empty string returned
// means success.
std::string validElementName(std::string_view text, bool keepColons)
{
    std::string name(text);
    for (char& c : name) {
        const int code = static_cast<unsigned char>(c);
        // The ranges leave out "-" (45) and "_" (95), which stay, and bytes above 127, so
        // multi-byte UTF-8 letters pass whole.
        const bool punctuation = (code >= 32 && code <= 44) || code == 46 || code == 47 ||
                                 (code >= 59 && code <= 64) || (code >= 91 && code <= 94) || code == 96 ||
                                 (code >= 123 && code <= 126);
        if (punctuation || (c == ':' && !keepColons))
            c = '_';
    }
    // An XML name may not begin with a digit: "2nd half" is "2nd_half" by now and leaves as
    // "_2nd_half".
    if (!name.empty() && name[0] >= '0' && name[0] <= '9')
        name.insert(name.begin(), '_');
    return name;
}

namespace xml {
namespace {

constexpr std::size_t ElementNameWidth = 100;
constexpr const char* DefaultPicture = "@S20";

std::string xmlName(std::string_view text, bool keepColons)
{
    return validElementName(rt::clip(rt::lowerText(text)), keepColons);
}

// The descriptions table ZFF, open while a map is built; find() reads the record of a name.
class Descriptions {
public:
    // An empty answer counts as not opened; find() then reports each name as undescribed and the
    // destructor closes nothing.
    Descriptions() : opened_(!lib::LibraryTableDirectory("", "ZFF", 1).empty()) {}
    ~Descriptions()
    {
        if (opened_)
            lib::LibraryTableDirectory("", "ZFF", 0);
    }
    Descriptions(const Descriptions&) = delete;
    Descriptions& operator=(const Descriptions&) = delete;

    // Whether a record describes the name; its description and picture then.
    bool find(std::string_view name, std::string& description, std::string& picture)
    {
        if (!opened_)
            return false;
        rt::TableCopy& zff = lib::libraryThreadTable(lib::ZFF);
        // The key lookup takes its value from the record, so the name goes into a cleared one. On
        // a miss both outputs keep what the caller passed, which is why buildMap hands in fresh
        // strings for each table and field.
        zff.record().clear();
        lib::setField(zff, "ZFF:NAME", name);
        if (zff.get(lib::libraryKey(lib::ZFF, "ZFF:KNAME")) != 0)
            return false;
        description = lib::fieldText(zff, "ZFF:DESC");
        picture = lib::fieldText(zff, "ZFF:FM");
        return true;
    }

private:
    bool opened_;
};

// The quoted values of a line, in order.
std::vector<std::string> quotedValues(std::string_view line)
{
    std::vector<std::string> values;
    const std::vector<std::string> parts = rt::splitText(line, '"');
    // Splitting at the quotes leaves the quoted text at odd indexes: <table basename="AA15"
    // xmlname="goods"> gives AA15 and goods. Attribute names are not looked at.
    for (std::size_t i = 1; i < parts.size(); i += 2)
        values.push_back(parts[i]);
    return values;
}

bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view word)
{
    return text.size() >= at + word.size() &&
           rt::upperText(text.substr(at, word.size())) == rt::upperText(word);
}

// Tables a map read from a file may not name, by label or by a field's prefix: the library's own
// (settings stores, objects, jobs).
bool libraryOwnTable(std::string_view name)
{
    // The empty test comes first because back() on an empty view is undefined.
    return !name.empty() && (lib::libraryTableByLabel(name) != 0 ||
                             (name.back() == ':' && lib::libraryTableNumber(name) != 0));
}

} // namespace

void XmlInstance::resolveFields(MapTable& table)
{
    for (MapField& f : table.FIELDS)
        f.field = registeredField(owner_, f.FBASE);
}

// The comparison is exact and the first match wins. The pointer leads into QMAP, so it must not be
// kept while tables are being added.
const MapTable* XmlInstance::tableByName(std::string_view tbase) const
{
    for (const MapTable& t : QMAP)
        if (t.TBASE == tbase)
            return &t;
    return nullptr;
}

const MapTable* XmlInstance::tableByElement(std::string_view txml) const
{
    for (const MapTable& t : QMAP)
        if (t.TXML == txml)
            return &t;
    return nullptr;
}

std::string XmlInstance::loadMap(std::string_view parameter, std::string_view encoding,
                                 std::string_view rootTag)
{
    const std::string p(rt::clip(leftJustified(parameter)));
    // The extension alone decides, in either case: "names.Xml" is read as a file, "AA15|AA16" goes
    // to buildMap. With a file, encoding and rootTag are not used.
    if (rt::upperText(QFileInfo(QString::fromStdString(p)).suffix().toStdString()) == "XML")
        return readMapFile(p);
    return buildMap(p, encoding, rootTag);
}

std::string XmlInstance::buildMap(std::string_view tables, std::string_view encoding,
                                  std::string_view rootTag)
{
    std::vector<std::string> names;
    for (const std::string& part : rt::splitText(tables, '|')) {
        const std::string name = upperName(part);
        // The first empty name ends the list: "AA15||AA16" yields AA15 alone.
        if (name.empty())
            break;
        names.push_back(name);
    }
    if (names.empty())
        return fail("Нет таблиц!");
    Descriptions descriptions;
    for (const std::string& name : names) {
        std::string description, picture;
        // A table without a record in ZFF is left out and raises no error.
        if (!descriptions.find(name, description, picture))
            continue;
        std::string element = blank(description) ? name : description;
        // The first character is dropped here, so table "_STOCK" with a blank description gives
        // "STOCK", which xmlName turns into "stock".
        if (name[0] == '_')
            element = rt::firstChars(rt::charSlice(element, 1, std::string::npos), 40);
        // Tested before xmlName, which may itself put an underscore before a digit; those names
        // are kept.
        if (element.empty() || element[0] == '_')
            continue;
        MapTable table{name, rt::firstChars(xmlName(element, SUPPORTNAMESPACES), ElementNameWidth), {}};
        for (const RegisteredField& f : owner_.registryFields) {
            if (f.LABEL1 != name || f.STYP1 == "GROUP" || f.STYP1 == "BLOB" || f.TYP1 == 1)
                continue;
            MapField field;
            field.FBASE = f.NAM1;
            field.TYP = std::string(rt::clip(f.STYP1));
            std::string fieldDescription, fieldPicture;
            descriptions.find(f.NAM1, fieldDescription, fieldPicture);
            field.FXML = rt::firstChars(
                xmlName(blank(fieldDescription) ? f.NAM1 : fieldDescription, SUPPORTNAMESPACES),
                ElementNameWidth);
            field.FMT = blank(fieldPicture) ? DefaultPicture : fieldPicture;
            table.FIELDS.push_back(std::move(field));
        }
        resolveFields(table);
        QMAP.push_back(std::move(table));
    }
    CODO = blank(encoding) ? "1" : std::string(rt::clip(leftJustified(encoding)));
    ROOTMAP = blank(rootTag) ? lib::Work("APP") : firstWord(rootTag);
    return "";
}

std::string XmlInstance::readMapFile(const std::string& file)
{
    QFile f(QString::fromStdString(file));
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return fail("Нет NameMAP файла! " + file);
    const QByteArray content = f.readAll();
    bool rootRead = false;
    MapTable* current = nullptr;
    for (const std::string& raw :
         rt::splitText(std::string_view(content.constData(), std::size_t(content.size())), '\n')) {
        std::string line(leftJustified(raw));
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        // Only lines that begin with "<" count, so each tag needs a line of its own, as
        // writeMapFile lays them out.
        if (line.empty() || line[0] != '<')
            continue;
        if (line.starts_with("<?")) {
            if (rt::upperText(line).find("UTF-8") != std::string::npos)
                CODO = "1";
            continue;
        }
        // A closing table tag is skipped as well, so current stays set until the next table line.
        if (line.starts_with("</") || line.starts_with("<%@") || line.starts_with("<!--") ||
            line.starts_with("<!["))
            continue;
        if (CODO != "1")
            line = rt::cp1251ToUtf8(line);
        // The first tag to get past the skips is taken as the root, whatever its name: <orders
        // xmlns="x"> gives "orders".
        if (!rootRead) {
            rootRead = true;
            const std::string name = line.substr(1);
            ROOTMAP = name.substr(0, name.find_first_of(" >"));
            continue;
        }
        const std::vector<std::string> values = quotedValues(line);
        if (startsWithNoCase(line, 1, "table")) {
            // Cleared before the checks, so that the fields of a refused or incomplete table are
            // dropped instead of joining the previous table.
            current = nullptr;
            if (values.size() < 2)
                continue;
            const std::string tbase = upperName(values[0]);
            if (tbase.empty() || libraryOwnTable(tbase))
                continue; // a transport file never writes the settings, objects or jobs
            QMAP.push_back(MapTable{tbase, values[1], {}});
            // Adding to QMAP may move its elements, so the pointer is taken anew after each push.
            current = &QMAP.back();
        } else if (startsWithNoCase(line, 1, "field") && current && values.size() >= 4) {
            const std::string& fbase = values[0];
            // The prefix keeps its colon, "AA15:" from "AA15:IDMT", as libraryOwnTable expects.
            // Without a colon, npos + 1 wraps to 0 and the prefix is empty.
            if (libraryOwnTable(fbase.substr(0, fbase.find(':') + 1)))
                continue;
            // A field of a map from outside is read as a field, never evaluated as a formula.
            current->FIELDS.push_back(MapField{fbase, values[1], values[2], values[3], nullptr, true});
        }
    }
    for (MapTable& t : QMAP)
        resolveFields(t);
    return "";
}

std::string XmlInstance::writeMapFile(bool rootGiven)
{
    const std::string program = lib::Work("APP");
    NAMEASC = temporaryFolder() + "NameMAP_" + program + (rootGiven ? "_" + ROOTMAP : std::string()) + ".XML";
    // The opening line uses ROOTTAG and the closing line ROOTMAP, so ROOTTAG can carry attributes,
    // which a closing tag may not have.
    if (ROOTTAG.empty())
        ROOTTAG = ROOTMAP;
    std::vector<std::string> lines;
    lines.push_back(std::string("<?xml version=\"1.0\" encoding=\"") +
                    (CODO == "1" ? "UTF-8" : "Windows-1251") + "\" ?>");
    lines.push_back("<!-- NameSpaces (NameMap) - для приложение " + program + " от " + dateText(rt::today()) +
                    "г. " + std::string(rt::clip(lib::Sys("VERSION"))) + " -->");
    lines.push_back("<" + ROOTTAG + ">");
    for (const MapTable& t : QMAP) {
        // The order of the attributes matters here and in the field lines: readMapFile takes the
        // values by position.
        lines.push_back("<table basename=\"" + t.TBASE + "\" xmlname=\"" + t.TXML + "\">");
        for (const MapField& f : t.FIELDS)
            lines.push_back("<field basename=\"" + f.FBASE + "\" xmlname=\"" + f.FXML + "\" type=\"" + f.TYP +
                            "\" format=\"" + f.FMT + "\" />");
        lines.push_back("</table>");
    }
    lines.push_back("</" + ROOTMAP + ">");
    std::string content;
    for (const std::string& line : lines)
        content += (CODO == "1" ? line : rt::utf8ToCp1251(line)) + "\r\n";
    std::remove(NAMEASC.c_str());
    std::FILE* f = std::fopen(NAMEASC.c_str(), "wb");
    const bool written = f && std::fwrite(content.data(), 1, content.size(), f) == content.size();
    // fclose flushes buffered bytes, so a full disk may show up only here. A failed open skips
    // this and is reported by the last return.
    if (f && std::fclose(f) != 0)
        return fail("Ошибка записи файла! " + NAMEASC);
    return written ? std::string() : fail("Ошибка записи файла! " + NAMEASC);
}

} // namespace xml
} // namespace reports
