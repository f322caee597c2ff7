/*
 * Turns the stored operation and SQL texts into the structs the dialogs edit, and back. Reading
 * splits a text at its separators and cuts the fixed-width parts into fields by the width tables;
 * writing pads the fields by the same tables, clips each part and joins the parts in the same
 * order. A reader therefore has to accept parts that are shorter than their full width or absent.
 */
#include "reports/operation_dialogs/operation_text.h"

#include "runtime/values/text.h"

#include <charconv>

namespace reports::opdlg {

namespace {

constexpr std::size_t SettingsChars = 88;
constexpr std::size_t TotalChars = 354;
constexpr std::size_t KeyChars = 102;
constexpr std::size_t FilterChars = 255;
constexpr std::size_t FormulaChars = 6000;
constexpr std::size_t SqlChars = 8000;
constexpr std::size_t StatementChars = 6000;
constexpr std::size_t ConnectChars = 1000;

std::string trimmed(std::string_view text)
{
    // A text of blanks only has to stop here, because substr at npos would throw.
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(rt::clip(text.substr(first)));
}

// Cuts a fixed-width text into fields of the given widths, each clipped.
template <std::size_t N>
void readFields(std::string_view text, const std::size_t (&widths)[N], std::string* (&&out)[N])
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < N; ++i) {
        *out[i] = rt::clipped(rt::charSlice(text, at, widths[i]));
        // The offset moves by the full width even when the field is blank, so later fields keep
        // their places.
        at += widths[i];
    }
}

// N is deduced from both arrays, so a field list that doesn't match its width table in length does
// not compile. Only the order is left to the caller.
template <std::size_t N> std::string writeFields(const std::size_t (&widths)[N], const std::string* (&&in)[N])
{
    std::string text;
    for (std::size_t i = 0; i < N; ++i)
        text += rt::fixedString(*in[i], widths[i]);
    return text;
}

// The widths add up to 88, 354 and 102 characters. Changing one moves every field after it in
// texts already stored: UPDID starts at 2 + 6*4 + 1 + 1 = 28.
constexpr std::size_t SettingsWidths[] = {2, 4, 4, 4, 4, 4, 4, 1, 1, 20, 10, 10, 10, 10};
constexpr std::size_t TotalWidths[] = {2, 1, 1, 100, 250};
constexpr std::size_t KeyWidths[] = {1, 1, 100};

// A decimal option; blank and anything that is no number read as 0.
long optionNumber(std::string_view text)
{
    const std::string t = trimmed(text);
    long value = 0;
    // On failure from_chars leaves value at 0, overflow included. It reads leading digits only, so
    // "12x" gives 12, and it takes no plus sign, so "+3" gives 0.
    std::from_chars(t.data(), t.data() + t.size(), value);
    return value;
}

} // namespace

// There is at least one part, even for an empty text, and "a‡‡b" gives three with an empty middle
// one. The separator must not be empty, or the scan would never advance.
std::vector<std::string> splitParts(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.emplace_back(
            text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            return parts;
        from = at + separator.size();
    }
}

bool BrowseSettings::blank() const
{
    return rt::clip(writeBrowseSettings(*this)).empty();
}

BrowseSettings readBrowseSettings(std::string_view text)
{
    BrowseSettings s;
    readFields(text, SettingsWidths,
               {&s.VID, &s.ROWMAX, &s.COLMAX, &s.XDCF, &s.YDCF, &s.XFIX, &s.YFIX, &s.BLD, &s.NOLC, &s.UPDID,
                &s.FG, &s.BG, &s.SFG, &s.SBG});
    return s;
}

std::string writeBrowseSettings(const BrowseSettings& s)
{
    return writeFields(SettingsWidths, {&s.VID, &s.ROWMAX, &s.COLMAX, &s.XDCF, &s.YDCF, &s.XFIX, &s.YFIX,
                                        &s.BLD, &s.NOLC, &s.UPDID, &s.FG, &s.BG, &s.SFG, &s.SBG});
}

TotalGroup readTotalGroup(std::string_view text)
{
    TotalGroup g;
    readFields(text, TotalWidths, {&g.NUMCOL, &g.NOTOT, &g.NOTOTHIDE, &g.ITOGO, &g.EXPITOGO});
    return g;
}

std::string writeTotalGroup(const TotalGroup& g)
{
    return writeFields(TotalWidths, {&g.NUMCOL, &g.NOTOT, &g.NOTOTHIDE, &g.ITOGO, &g.EXPITOGO});
}

FieldEntry newEntry(std::string_view typed)
{
    FieldEntry e;
    std::string text = trimmed(typed);
    // Only one sign is taken: "-SUM" gives ASC "-" and formula "SUM", while "--SUM" keeps the
    // second minus in the formula.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        e.ASC = text.substr(0, 1);
        text.erase(0, 1);
    }
    e.FFORMULA = rt::clipped(text, 100);
    e.GRIT.ITOGO = DefaultItogo;
    return e;
}

OperationText readOperation(std::string_view prog)
{
    OperationText op;
    const std::vector<std::string> parts = splitParts(prog, PartSeparator);
    // Parts are numbered from 1 as in the stored format; a number past the end reads as empty, so
    // short texts need no checks.
    const auto part = [&](std::size_t n) { return n <= parts.size() ? parts[n - 1] : std::string(); };

    const std::string head = part(1);
    const std::size_t open = head.find('(');
    op.OPER = trimmed(head.substr(0, open));
    if (open != std::string::npos) {
        // The last ")" closes the head, so brackets inside it survive; without one the rest of the
        // head is taken. "BROWSE(ORD<...>)" gives OPER "BROWSE" and NAME "ORD".
        const std::size_t close = head.rfind(')');
        std::string inside = head.substr(
            open + 1, close == std::string::npos || close < open ? std::string::npos : close - open - 1);
        if (const std::size_t lt = inside.find('<'); lt != std::string::npos) {
            const std::size_t gt = inside.find('>', lt + 1);
            op.settings = readBrowseSettings(
                inside.substr(lt + 1, gt == std::string::npos ? std::string::npos : gt - lt - 1));
            // Everything from "<" on goes only after the settings have been read from it, leaving
            // the name.
            inside.erase(lt);
        }
        op.NAME = trimmed(inside);
    }
    op.SQLF = rt::clipped(part(2));
    const std::vector<std::string> filters = splitParts(part(3), ElementSeparator);
    op.FILTER = rt::clipped(filters[0], FilterChars);
    op.BRSEARCH = filters.size() > 1 ? rt::clipped(filters[1], FilterChars) : std::string();
    op.LOOKFLT = rt::clipped(part(4), FilterChars);
    op.EXITCOND = rt::clipped(part(5), FilterChars);
    op.BCE = readTotalGroup(part(6));
    if (op.BCE.ITOGO.empty())
        op.BCE.ITOGO = DefaultTotal;
    // Keys sit at even parts from 8, each followed by its total; with ten entries the last pair is
    // 26 and 27. The first blank key ends the list.
    for (std::size_t n = 8; n <= parts.size() && op.entries.size() < MaxEntries; n += 2) {
        if (rt::clip(parts[n - 1]).empty())
            break;
        FieldEntry e;
        readFields(parts[n - 1], KeyWidths, {&e.GRUP, &e.ASC, &e.FFORMULA});
        e.GRIT = readTotalGroup(part(n + 1));
        op.entries.push_back(std::move(e));
    }
    return op;
}

std::string writeOperation(const OperationText& op)
{
    std::string text = op.OPER + "(" + op.NAME;
    if (!op.settings.blank())
        text += "<" + rt::clipped(writeBrowseSettings(op.settings)) + ">";
    text += ")" + std::string(30, ' ');
    // The separator goes before each part, so the order of the add calls sets the part numbers.
    const auto add = [&](std::string_view part) {
        text += PartSeparator;
        text += part;
    };
    add(rt::clipped(op.SQLF, FormulaChars));
    add(rt::clipped(rt::clipped(op.FILTER, FilterChars) + std::string(ElementSeparator) +
                    rt::clipped(op.BRSEARCH, FilterChars)));
    add(rt::clipped(op.LOOKFLT, FilterChars));
    add(rt::clipped(op.EXITCOND, FilterChars));
    add(rt::clipped(writeTotalGroup(op.BCE)));
    // Holds the place of part 7, so that entries start at 8, where readOperation looks.
    add("");
    for (std::size_t i = 0; i < op.entries.size() && i < MaxEntries; ++i) {
        const FieldEntry& e = op.entries[i];
        add(rt::clipped(writeFields(KeyWidths, {&e.GRUP, &e.ASC, &e.FFORMULA})));
        add(rt::clipped(writeTotalGroup(e.GRIT)));
    }
    return rt::firstChars(text, OperationChars);
}

SqlText readSqlText(std::string_view text)
{
    const std::vector<std::string> e = splitParts(text, ElementSeparator);
    const auto element = [&](std::size_t n) { return n <= e.size() ? e[n - 1] : std::string(); };
    SqlText sql;
    sql.statement = trimmed(element(1));
    sql.connect = rt::clipped(element(2), ConnectChars);
    const std::vector<std::string> options = splitParts(element(4), ",");
    // Same order as writeSqlText joins them; "3" alone fills cursorType and leaves the other two
    // empty.
    std::string* fields[] = {&sql.cursorType, &sql.lockType, &sql.commandType};
    for (std::size_t i = 0; i < 3; ++i)
        *fields[i] = i < options.size() ? trimmed(options[i]) : std::string();
    sql.location = trimmed(element(5));
    sql.beginTrans = trimmed(element(6)) == "1";
    sql.filter = rt::clipped(element(8), ConnectChars);
    return sql;
}

void defaultSelect(SqlText& sql)
{
    sql.cursorType = "3";
    sql.lockType = sql.commandType = "1";
    sql.location = "3";
}

void defaultUpdate(SqlText& sql)
{
    sql.cursorType = "1";
    sql.lockType = "3";
    sql.commandType = "1";
    sql.location = "3";
}

std::string writeSqlText(SqlText sql)
{
    // One option other than 0 is enough to keep all four: cursor 1 with the rest blank is stored
    // as "1,0,0" and location 0.
    if (optionNumber(sql.cursorType) == 0 && optionNumber(sql.lockType) == 0 &&
        optionNumber(sql.commandType) == 0 && optionNumber(sql.location) == 0)
        defaultSelect(sql);
    const std::string sep(ElementSeparator);
    // With default options and nothing else filled in, "SELECT 1" becomes "SELECT 1‡‡‡3,1,1‡3‡‡
    // ‡", which readSqlText splits into eight elements again.
    const std::string text =
        rt::firstChars(trimmed(sql.statement), StatementChars) + sep +
        rt::clipped(sql.connect, ConnectChars) + sep + sep + std::to_string(optionNumber(sql.cursorType)) +
        "," + std::to_string(optionNumber(sql.lockType)) + "," +
        std::to_string(optionNumber(sql.commandType)) + sep + std::to_string(optionNumber(sql.location)) +
        sep + (sql.beginTrans ? "1" : "") + sep + " " + sep + rt::clipped(sql.filter, ConnectChars);
    return rt::firstChars(text, SqlChars);
}

} // namespace reports::opdlg
