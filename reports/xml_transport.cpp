// XMLio: the operations on the instance "XMLinXMLio", and the writing of transport files.
#include "reports/xml_transport.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <map>
#include <mutex>

#include "library/globals/globals.h"
#include "library/startup/work_functions.h"
#include "library/stores/settings_store.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/text_helpers.h"
#include "reports/vocabulary.h"
#include "reports/xml_instance.h"
#include "runtime/values/collation.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/values/utf8.h"

namespace reports {
namespace xml {
namespace {

// Successive XMLio() calls find the same object under this name, so an open file and a loaded map
// survive from one call to the next.
constexpr const char* InstanceName = "XMLinXMLio";
constexpr const char* LineEnd = "\r\n";
// endLine() compares the buffer with this only after a whole line, so a write of 65536 bytes or
// more ends at a line end.
constexpr std::size_t FlushSize = 1 << 16;

// Live XML instances per formula state: the first builds the state's handle registry, the last
// one gone releases it. Counted here rather than asked of the class registry, because the last
// instance may go while the thread's state itself is being taken down.
std::mutex liveMutex;
// Callers hold liveMutex for as long as they use the returned map; the function itself takes no
// lock.
std::map<const FormulaState*, int>& liveInstances()
{
    static std::map<const FormulaState*, int> live;
    return live;
}

// A sign, a blank or an empty text makes this false, so callers that accept surrounding blanks
// trim first.
bool digitsOnly(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

// Unescaped stretches are appended in one piece: for "a<b" the loop appends "a" and "&lt;", moves
// run to the "b", and the last append adds it. With windows1251 set, out is still UTF-8;
// converting it is left to the caller.
void appendEscaped(std::string& out, std::string_view value, bool windows1251)
{
    value = rt::clip(value);
    std::size_t run = 0; // where the characters not yet appended, which need no escaping, begin
    for (std::size_t i = 0; i < value.size();) {
        const char c = value[i];
        const char* reference = nullptr;
        switch (c) {
        case '&':
            reference = "&amp;";
            break;
        case '>':
            reference = "&gt;";
            break;
        case '<':
            reference = "&lt;";
            break;
        case '\'':
            reference = "&apos;";
            break;
        case '"':
            reference = "&quot;";
            break;
        // Written as a reference because an XML parser turns a literal CR LF into a single LF,
        // which would change the value on the way back.
        case '\r':
            reference = "&#13;";
            break;
        case '\n':
            reference = "&#10;";
            break;
        default:
            // A character without a Windows-1251 code would be lost in the later conversion, so it
            // becomes a numeric reference: U+4E2D is written as "&#20013;". Characters that have a
            // code, and malformed bytes, stay in the current run. The decoder has already moved i
            // on, hence the continue without an increment.
            if (windows1251 && static_cast<unsigned char>(c) >= 0x80) {
                const std::size_t start = i;
                const char32_t ch = rt::utf8::next(value, i);
                if (ch != rt::utf8::Malformed && rt::cp1251Code(ch) < 0) {
                    out.append(value.substr(run, start - run));
                    out += "&#" + std::to_string(std::uint32_t(ch)) + ";";
                    run = i;
                }
                continue;
            }
            ++i;
            continue;
        }
        out.append(value.substr(run, i - run));
        out += reference;
        run = ++i;
    }
    out.append(value.substr(run));
}

// The second character of the format decides: "@D" is a date, a lone "D" is not.
bool MapField::date() const
{
    return FMT.size() >= 2 && (FMT[1] == 'D' || FMT[1] == 'd');
}

std::string upperName(std::string_view text)
{
    return rt::upperText(rt::clip(leftJustified(text)));
}

// Cuts a tag down to its element name: "devices version='2'" gives "devices". Without a blank,
// find() gives npos and the whole text is kept.
std::string firstWord(std::string_view text)
{
    const std::string t(leftJustified(text));
    return t.substr(0, t.find(' '));
}

std::string temporaryFolder()
{
    std::string folder(rt::clip(lib::Loc("PATHTEMP")));
    if (folder.empty())
        folder = glo::process().PATHTEMP;
    // An empty folder stays empty: a slash added to it would send the file to the root directory
    // instead of the current one.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

// The setting is split like a command line, so it may hold a quoted program path and arguments of
// its own; the file goes last. A blank setting opens nothing, and the program is started without
// waiting for it to end.
void openInViewer(const std::string& file)
{
    const QString setting = QString::fromStdString(std::string(rt::clip(lib::Loc("IEXPLORE")))).trimmed();
    QStringList arguments = QProcess::splitCommand(setting);
    if (arguments.isEmpty())
        return;
    const QString program = arguments.takeFirst();
    arguments << QString::fromStdString(file);
    QProcess::startDetached(program, arguments);
}

// Gives dd.mm.yyyy. Day 0 stands for no date and becomes an empty text, as does a day for which
// civilDate() reports year 0.
std::string dateText(std::int64_t day)
{
    if (day == 0)
        return "";
    const rt::CivilDate d = rt::civilDate(std::int32_t(day));
    if (d.year == 0)
        return "";
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", d.day, d.month, d.year);
    return text;
}

// Reverse of dateText(), used when a date field is read: "05.03.2024" splits into 5, 3 and 2024
// and is passed on as year, month, day. Anything but three groups of digits, such as "2024-03-05"
// or an empty text, gives 0, the value for no date.
std::int64_t dateNumber(std::string_view text)
{
    const std::vector<std::string> parts = rt::splitText(trimmed(text), '.');
    if (parts.size() != 3)
        return 0;
    int values[3];
    for (int i = 0; i < 3; ++i) {
        if (!digitsOnly(parts[std::size_t(i)]))
            return 0;
        values[i] = int(wholeNumber(parts[std::size_t(i)]));
    }
    return rt::dayNumber(values[2], values[1], values[0]);
}

// The label is brought to upper case before the exact comparison, so the registry's labels must be
// upper case to be found. The pointer leads into the registry itself and must not outlive it.
const RegisteredHandle* registeredHandle(std::string_view label)
{
    const std::string wanted = upperName(label);
    for (const RegisteredHandle& r : formulaState().registry)
        if (r.handle.label == wanted)
            return &r;
    return nullptr;
}

// ---- The instance

XmlInstance::XmlInstance() : owner_(formulaState())
{
    std::lock_guard lock(liveMutex);
    // operator[] creates a zero count for a state not seen before, so just the first instance of a
    // state finds 0 here.
    if (liveInstances()[&owner_]++ == 0)
        HandleRegistry("INIT");
}

// Releases what an unfinished transport still holds. The lines left in pending_ and the closing
// root tag are written by endOutput(), not here, so a complete file needs finish() beforehand.
XmlInstance::~XmlInstance()
{
    if (out_)
        std::fclose(out_);
    closeInput();
    std::lock_guard lock(liveMutex);
    if (--liveInstances()[&owner_] == 0) {
        liveInstances().erase(&owner_);
        // As HandleRegistry("KILL"), on the state the instance was made in.
        freeRegistry(owner_);
    }
}

std::string XmlInstance::operate(std::string_view, std::string_view)
{
    return "";
}

// Returns its argument so that a caller can record and report an error in one statement. ERR is
// not touched; operations that must set it call setERR() themselves.
std::string XmlInstance::fail(std::string text)
{
    ER = text;
    return text;
}

// ---- Writing

std::string XmlInstance::startOutput(std::string_view map, std::string_view encoding,
                                     std::string_view rootTag)
{
    if (INITO)
        endOutput(); // a second start ends the file begun before

    const std::string root(rt::clip(leftJustified(rootTag)));
    SUPPORTNAMESPACES = root.find(':') != std::string::npos;
    if (upperName(map) != "NOMAP") {
        const std::string error = loadMap(map, encoding, root);
        if (!error.empty())
            return error;
    } else {
        ROOTMAP = root.empty() ? "NOROOT" : firstWord(root);
    }
    // ROOTTAG keeps the attributes for the opening tag, while ROOTMAP is the bare name, since a
    // closing tag may not carry attributes.
    ROOTTAG = root.empty() ? ROOTMAP : root;
    // The field tags are built once per start, so that writeRecord() need not assemble them for
    // every record.
    for (MapTable& t : QMAP)
        for (MapField& f : t.FIELDS) {
            f.OPEN = "<" + f.FXML + ">";
            f.CLOSE = "</" + f.FXML + ">";
        }
    std::string warning;
    // Only a root element that differs from the map's is worth the warning: attributes in the tag
    // (namespaces, say) are no difference.
    if (firstWord(ROOTTAG) != ROOTMAP) {
        warning = "Тэг ROOT<>ROOT в MAP! " + ROOTTAG + "<>" + ROOTMAP;
        // endOutput() closes the root with ROOTMAP, so it has to follow the tag actually opened or
        // the file would not be well formed.
        ROOTMAP = firstWord(ROOTTAG);
    }
    // A given encoding replaces the CODO set before, and a blank one leaves it. "1" means UTF-8;
    // with any other value the file is written in Windows-1251.
    if (!blank(encoding))
        CODO = std::string(rt::clip(leftJustified(encoding)));
    NAMEASC = temporaryFolder() + "Transport_" + lib::Work("APP") + ".XML";
    std::remove(NAMEASC.c_str());
    // Binary mode keeps the "\r\n" line ends and the converted bytes exactly as they were put
    // together.
    out_ = std::fopen(NAMEASC.c_str(), "wb");
    if (!out_)
        return fail("Ошибка записи файла! " + NAMEASC);
    writeFailed_ = false;
    pending_.clear();
    // Must precede the first writeLine(), which refuses to write while INITO is false.
    INITO = true;
    writeLine(std::string("<?xml version=\"1.0\" encoding=\"") + (CODO == "1" ? "UTF-8" : "Windows-1251") +
              "\"?>");
    writeLine("<" + ROOTTAG + ">");
    // Set last: reading the settings on the way empties ERR.
    if (!warning.empty())
        setERR(warning);
    return "";
}

// Takes finished markup and escapes nothing, so values must have gone through appendEscaped()
// before.
void XmlInstance::writeLine(std::string_view line)
{
    if (!INITO) {
        ER = "Нет старта OUT! ";
        return;
    }
    if (CODO == "1")
        pending_.append(line);
    else
        pending_ += rt::utf8ToCp1251(line);
    endLine();
}

// A failed write is only remembered in writeFailed_; endOutput() reports it when the file is
// closed.
void XmlInstance::endLine()
{
    pending_ += LineEnd;
    if (pending_.size() >= FlushSize) {
        if (std::fwrite(pending_.data(), 1, pending_.size(), out_) != pending_.size())
            writeFailed_ = true;
        pending_.clear();
    }
}

// The two flags allow nesting: "OUTREC" for one table, "OUTRECEND" for a second and "OUTEND" for
// the first put the second record inside the first one's element.
std::string XmlInstance::writeRecord(std::string_view table, bool open, bool close)
{
    if (!INITO)
        return fail("Нет старта! IFTAB");
    const std::string name = upperName(table);
    const MapTable* t = tableByName(name);
    if (!t)
        return fail("Нет таблици! " + name);
    // A UTF-8 file takes each element straight into the buffer; a Windows-1251 one takes its line
    // once converted.
    const bool windows1251 = CODO != "1";
    std::string& line = windows1251 ? line_ : pending_;
    const auto tag = [&](std::string_view open, std::string_view name) {
        // In UTF-8 mode line is pending_ itself, and clearing it would throw away the lines not
        // yet written to the file.
        if (windows1251)
            line.clear();
        line += open;
        line += name;
        line += '>';
    };
    const auto lineDone = [&] {
        if (windows1251)
            pending_ += rt::utf8ToCp1251(line);
        endLine();
    };
    if (open) {
        tag("<", t->TXML);
        lineDone();
        for (const MapField& f : t->FIELDS) {
            // A text field of a table is read where it stands; any other value is made.
            std::string_view value;
            // An outside field without a table field keeps the empty value and is written as an
            // empty element. The result of CALC() is stored in value_ because value is only a view
            // and needs a string that outlives the statement.
            if (f.field)
                value = f.field->ANY1.view(value_);
            else if (!f.outside)
                value = value_ = CALC(f.FBASE, "1");
            // Windows-1251 goes through tag() even when OPEN is ready, because tag() also empties
            // line_; otherwise the previous field's line would be written again.
            if (windows1251 || f.OPEN.empty())
                tag("<", f.FXML);
            else
                line += f.OPEN;
            // A date held as a day number is turned into dd.mm.yyyy, and 0 into nothing. A date
            // field with any other text is written as it stands, escaped.
            if (f.date() && digitsOnly(trimmed(value)))
                line += dateText(wholeNumber(trimmed(value)));
            else
                appendEscaped(line, value, windows1251);
            if (f.CLOSE.empty()) {
                line += "</";
                line += f.FXML;
                line += '>';
            } else {
                line += f.CLOSE;
            }
            lineDone();
        }
    }
    if (close) {
        tag("</", t->TXML);
        lineDone();
    }
    return "";
}

std::string XmlInstance::endOutput()
{
    if (!INITO)
        return "";
    writeLine("</" + ROOTMAP + ">");
    if (!pending_.empty() && std::fwrite(pending_.data(), 1, pending_.size(), out_) != pending_.size())
        writeFailed_ = true;
    pending_.clear();
    // fclose() writes out what the C library still buffers, so a full disk may show only here.
    if (std::fclose(out_) != 0)
        writeFailed_ = true;
    out_ = nullptr;
    // Reset only now, since the writeLine() above needs INITO to be true.
    INITO = false;
    return writeFailed_ ? fail("Ошибка записи файла! " + NAMEASC) : std::string();
}

// Ends both directions, whichever was started; the result is that of the output, as closing the
// input reports nothing.
std::string XmlInstance::finish()
{
    const std::string result = endOutput();
    if (INITI)
        closeInput();
    INITI = false;
    return result;
}

} // namespace xml

namespace {

using xml::XmlInstance;

// The instance of the thread, made on first use; nullptr with the reason in ERR when the name is
// held by an instance of another class or the class is not registered.
XmlInstance* instance()
{
    ClassInstance* found = findClassInstance(xml::InstanceName);
    if (!found) {
        found = createClassInstance(xml::InstanceName, "XML");
        if (!found) {
            setERR("XML - неизвестный CLASS");
            return nullptr;
        }
    }
    auto* own = dynamic_cast<XmlInstance*>(found);
    if (!own)
        setERR("Уже используется! " + className(xml::InstanceName) + ">" + found->kind);
    return own;
}

void dispose()
{
    disposeClassInstance(xml::InstanceName);
}

} // namespace

// OUTSTART or LOADSTART sets up the instance, the calls after it work on that state, and OUTSTOP
// or LOADSTOP finishes and disposes of it. ERR is emptied first, so whatever it holds afterwards
// comes from this call.
std::string XMLio(std::string_view op, std::string_view p2, std::string_view p3, std::string_view p4)
{
    if (testMode() != 0)
        return "Rutime only!";
    setERR("");
    XmlInstance* x = instance();
    if (!x)
        return ERR();
    const std::string o = xml::upperName(op);
    if (o == "MAP") {
        const std::string root(rt::clip(leftJustified(ParamValue(p4))));
        x->SUPPORTNAMESPACES = root.find(':') != std::string::npos;
        x->ROOTTAG = root;
        std::string error = x->buildMap(ParamValue(p2), ParamValue(p3), root);
        if (error.empty())
            error = x->writeMapFile(!root.empty());
        if (!error.empty())
            return error;
        // Copied because x must not be used after dispose().
        const std::string file = x->NAMEASC;
        dispose();
        xml::openInViewer(file);
        return "";
    }
    if (o == "OUTSTART")
        return x->startOutput(ParamValue(p2), ParamValue(p3), ParamValue(p4));
    if (o == "OUTCOMM" || o == "OUTCDATA" || o == "OUTATTR") {
        if (!blank(p2)) {
            const std::string text(p2);
            x->writeLine(o == "OUTCOMM"    ? "<!-- " + text + " -->"
                         : o == "OUTCDATA" ? "<![CDATA[" + text + "]]>"
                                           : "<" + text + " />");
        }
        return "";
    }
    // The operation becomes the two flags of writeRecord(): "OUTREC" opens, "OUTEND" closes,
    // "OUTRECEND" does both.
    if (o == "OUTREC" || o == "OUTRECEND" || o == "OUTEND")
        return x->writeRecord(p2, o != "OUTEND", o != "OUTREC");
    if (o == "OUTTAG" || o == "OUTTAGEND") {
        x->writeLine((o == "OUTTAG" ? "<" : "</") + std::string(rt::clip(p2)) + ">");
        return "";
    }
    // Only the value is escaped; the name goes unchanged into both tags, so it cannot carry
    // attributes.
    if (o == "OUTTAGVALEND") {
        const std::string name(rt::clip(p2));
        std::string line = "<" + name + ">";
        xml::appendEscaped(line, p3, x->CODO != "1");
        line += "</" + name + ">";
        x->writeLine(line);
        return "";
    }
    if (o == "OUTSTOP" || o == "LOADSTOP") {
        // Taken before finish(), which resets INITO. The viewer is opened just for an "OUTSTOP"
        // that ends a started output.
        const bool written = x->INITO;
        const std::string file = x->NAMEASC;
        const std::string result = x->finish();
        dispose();
        if (o == "OUTSTOP" && written)
            xml::openInViewer(file);
        return result;
    }
    if (o == "LOADSTART")
        return x->startInput(ParamValue(p2), ParamValue(p3));
    // Each successful call adds the records of one completed top-level element to QLOAD, so
    // several may be read before one "LOADSAVE" writes them together.
    if (o == "LOADNEXT")
        return x->readNext();
    if (o == "LOADSAVE")
        return x->saveRecords();
    setERR(std::string(xml::InstanceName) + " - XMLio! Нет функции - " + o);
    return ERR();
}

// instance() can create its object only once the class is registered. Withdrawing the function
// leaves that registration in place.
void supplyXmlTransport(bool supply)
{
    if (supply)
        registerClassKind("XML", [] { return std::make_unique<XmlInstance>(); });
    setFormulaFunction("XMLio", supply
                                    ? FormulaFunction([](Params p) { return XMLio(p[0], p[1], p[2], p[3]); })
                                    : FormulaFunction());
}

} // namespace reports
