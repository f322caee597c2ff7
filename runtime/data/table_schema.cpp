/*
 * Turns a table description into SQL text and converts field values between the record buffer and
 * the stored form. The statements take their column names from columnNames() and their types from
 * columnType(), so DDL, inserts, key orders and layout checks agree with each other. storedValue()
 * and bindStored() carry a slot towards the file, loadStored() brings it back, and fittedValue()
 * does the effect of that round trip in SQL. A change to a name, a type word or a conversion
 * therefore has to be made for both directions, and it no longer matches tables already stored the
 * old way.
 */
#include "runtime/data/table_schema.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>
#include <unordered_map>

#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

namespace rt::schema {

namespace {

bool scaledDecimal(const FieldDescription& f)
{
    // Eighteen digits is the most that fits: 10^18 - 1 is below the 64-bit limit of about 9.22 *
    // 10^18, while nineteen nines are above it.
    return f.size <= 18;
}

std::string shortName(const std::string& label)
{
    // The part after the first colon: "AA1:NAME" gives "NAME", "A:B:C" gives "B:C", and "AA1:"
    // gives an empty text, which makeColumnNames() replaces.
    const auto colon = label.find(':');
    return colon == std::string::npos ? label : label.substr(colon + 1);
}

const char* typeName(FieldType t)
{
    // These words become part of the stored signature, so changing one makes the layouts of
    // existing tables look different.
    switch (t) {
    case FieldType::Byte:
        return "BYTE";
    case FieldType::Short:
        return "SHORT";
    case FieldType::Long:
        return "LONG";
    case FieldType::Real:
        return "REAL";
    case FieldType::Date:
        return "DATE";
    case FieldType::Time:
        return "TIME";
    case FieldType::Decimal:
        return "DECIMAL";
    case FieldType::String:
        return "STRING";
    case FieldType::CString:
        return "CSTRING";
    }
    return "?";
}

std::int64_t toUnits(const Decimal& d, int places)
{
    // Relies on toFixed() writing exactly places decimals, so that dropping the point scales the
    // number: 12.5 with 2 places is "12.50", then 1250. For -0.05 the digits are "-005", which
    // base 10 reads as -5.
    std::string s = d.toFixed(places);
    std::string digits;
    for (char c : s)
        if (c != '.')
            digits += c;
    return std::strtoll(digits.c_str(), nullptr, 10);
}

Decimal fromUnits(std::int64_t u, int places)
{
    const bool negative = u < 0;
    // Adding 1 before negating keeps the lowest 64-bit value from overflowing. For u = -5 and 2
    // places the digits are "5", padded to "005" so that one stands before the point, then "0.05"
    // and finally "-0.05".
    std::string digits = std::to_string(negative ? -(u + 1) + 1ULL : std::uint64_t(u));
    if (places > 0) {
        if (digits.size() <= std::size_t(places))
            digits.insert(0, std::size_t(places) + 1 - digits.size(), '0');
        digits.insert(digits.size() - std::size_t(places), ".");
    }
    if (negative)
        digits.insert(0, "-");
    return Decimal::parse(digits).value_or(Decimal());
}

} // namespace

namespace {

std::vector<std::string> makeColumnNames(const TableDescription& d)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        std::string name = shortName(d.fields[i].label);
        // Numbered from 1 by position: an unnamed third field becomes "F3".
        if (name.empty())
            name = "F" + std::to_string(i + 1);
        // Names SQLite or this layer give a meaning of their own.
        const std::string upper = upperText(name);
        for (const char* reserved : {"ROWID", "OID", "_ROWID_", "__REV"})
            if (upper == reserved)
                name += "_";
        // SQLite compares column names without regard to case, so the upper-case form must be
        // unique. A second field called NAME at position 2 becomes "NAME_2". This runs after the
        // reserved names are changed, so that "ROWID_" is checked as well.
        while (!seen.insert(upperText(name)).second)
            name += "_" + std::to_string(i + 1);
        names.push_back(name);
    }
    return names;
}

} // namespace

const std::vector<std::string>& columnNames(const TableDescription& d)
{
    // Every statement a table copy prepares names its columns: the names of a description are made
    // once, and again only when its fields' labels are not the ones they were made from.
    struct Made {
        std::vector<std::string> labels;
        std::vector<std::string> names;
    };
    // Keyed by address, so another description may later stand at the same place; comparing the
    // labels below catches that. References into the map stay valid when entries are added, but
    // the vector returned for d is rewritten once its labels change. Being per thread, it needs no
    // lock.
    thread_local std::unordered_map<const TableDescription*, Made> made;
    Made& m = made[&d];
    bool same = m.labels.size() == d.fields.size() && !m.names.empty();
    for (std::size_t i = 0; same && i < d.fields.size(); ++i)
        same = m.labels[i] == d.fields[i].label;
    if (!same) {
        m.labels.clear();
        for (const auto& f : d.fields)
            m.labels.push_back(f.label);
        m.names = makeColumnNames(d);
    }
    return m.names;
}

std::string signature(const TableDescription& d)
{
    // One STRING(20) field NAME with a unique, case-insensitive key KNAME on it that keeps empty
    // values gives "1;NAME:STRING:20:0|KNAME:UIA,0+;". TableTransfer compares these texts whole
    // before it copies rows, so the order of fields and keys counts too.
    const auto& names = columnNames(d);
    std::string s = "1";
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        const auto& f = d.fields[i];
        s += ";" + names[i] + ":" + typeName(f.type) + ":" + std::to_string(f.size) + ":" +
             std::to_string(f.places);
    }
    s += "|";
    for (const auto& k : d.keys) {
        s += shortName(k.label) + ":" + (k.unique ? "U" : "D") + (k.caseInsensitive ? "I" : "S") +
             (k.excludeEmpty ? "E" : "A");
        for (const auto& c : k.components)
            s += "," + std::to_string(c.field) + (c.descending ? "-" : "+");
        s += ";";
    }
    return s;
}

std::string fieldExpr(const TableDescription& d, int field, bool caseInsensitive, const std::string& prefix)
{
    const auto& names = columnNames(d);
    std::string e = prefix + sql::quoted(names[std::size_t(field)]);
    // SQLite uses an index for an ordering or comparison only if the collation is the same, so
    // createSql() and keyTerms() both take the expression from here.
    if (isText(d.fields[std::size_t(field)].type))
        e += caseInsensitive ? " COLLATE RU_NOCASE" : " COLLATE RU";
    return e;
}

std::string selectColumns(const TableDescription& d, const std::string& prefix)
{
    // The order is what FirstFieldColumn counts on: rowid at 0, __rev at 1, field f at f + 2.
    std::string s = prefix + "rowid, " + prefix + "__rev";
    for (const auto& n : columnNames(d))
        s += ", " + prefix + sql::quoted(n);
    return s;
}

std::string keyCondition(const TableDescription& d, int key, const std::string& prefix)
{
    if (key < 0 || !d.keys[std::size_t(key)].excludeEmpty)
        return {};
    const auto& names = columnNames(d);
    std::string c;
    // A record is left out only when all its components are empty, hence OR: a text NAME and a
    // number NO give "NAME" <> '' OR "NO" <> 0. A caller that joins this to other conditions with
    // AND must put it in brackets.
    for (const auto& comp : d.keys[std::size_t(key)].components) {
        c += c.empty() ? "" : " OR ";
        c += prefix + sql::quoted(names[comp.field]) +
             (isText(d.fields[comp.field].type) ? " <> ''" : " <> 0");
    }
    return c;
}

std::vector<OrderTerm> keyTerms(const TableDescription& d, int key, const std::string& prefix,
                                int firstColumn)
{
    std::vector<OrderTerm> terms;
    if (key >= 0) {
        const auto& k = d.keys[std::size_t(key)];
        // The last value is where the term's value stands in the row read: with firstColumn 0,
        // field 3 is in column 5.
        for (const auto& comp : k.components)
            terms.push_back({fieldExpr(d, comp.field, k.caseInsensitive, prefix), comp.descending,
                             firstColumn + FirstFieldColumn + comp.field});
        // In a unique key the values alone fix the place of a record.
        if (k.unique && !k.components.empty())
            return terms;
    }
    // Records with equal key values need the rowid to give them a definite order. A negative key,
    // or a key without components, is ordered by the rowid alone.
    terms.push_back({prefix + "rowid", false, firstColumn});
    return terms;
}

std::string createSql(const TableDescription& d, const std::string& schemaName, const std::string& table)
{
    const auto& names = columnNames(d);
    // __rev comes first and the fields follow in order, so two tables of the same signature can be
    // copied with SELECT *.
    std::string s = "CREATE TABLE IF NOT EXISTS " + schemaName + "." + sql::quoted(table) +
                    " (__rev INTEGER NOT NULL DEFAULT 0";
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        const auto& f = d.fields[i];
        s += ", " + sql::quoted(names[i]) + " ";
        s += columnType(f);
        if (isText(f.type))
            s += " NOT NULL DEFAULT '' COLLATE RU";
        else if (f.type == FieldType::Decimal && !scaledDecimal(f))
            s += " NOT NULL DEFAULT '0'";
        else
            s += " NOT NULL DEFAULT 0";
    }
    s += ");\n";
    for (std::size_t k = 0; k < d.keys.size(); ++k) {
        const auto& key = d.keys[k];
        if (key.components.empty())
            continue;
        // Index names are shared by all tables of a file, so the name holds the table's, and the
        // key's number keeps two keys of the same label apart. SQLite allows the schema before the
        // index name but not after ON.
        s += std::string("CREATE ") + (key.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + schemaName +
             "." + sql::quoted(table + "." + shortName(key.label) + "." + std::to_string(k)) + " ON " +
             sql::quoted(table) + " (";
        for (std::size_t c = 0; c < key.components.size(); ++c) {
            s += c ? ", " : "";
            s += fieldExpr(d, key.components[c].field, key.caseInsensitive);
            s += key.components[c].descending ? " DESC" : " ASC";
        }
        s += ")";
        // Makes a partial index; a query has to state the same condition for SQLite to use it.
        if (const auto cond = keyCondition(d, int(k)); !cond.empty())
            s += " WHERE " + cond;
        s += ";\n";
    }
    return s;
}

std::string createAndListSql(const TableDescription& d, const std::string& schemaName,
                             const std::string& table)
{
    // This is a script of several statements, so it has to be executed as a whole, not prepared as
    // one. The list table must already exist in the schema.
    return createSql(d, schemaName, table) + "INSERT OR IGNORE INTO " + schemaName +
           ".yarven_tables VALUES (" + sql::literal(table) + ", " + sql::literal(signature(d)) + ");\n";
}

std::string insertSql(const TableDescription& d, const std::string& table)
{
    const auto& names = columnNames(d);
    // SQLite does not accept empty brackets for columns and values, so a table without fields
    // needs this form.
    if (names.empty())
        return "INSERT INTO " + table + " DEFAULT VALUES";
    // Two fields A and B give ("A", "B") VALUES (?1, ?2). __rev is not named and takes its default
    // of 0, and SQLite picks the rowid.
    std::string cols, params;
    for (std::size_t i = 0; i < names.size(); ++i) {
        cols += (i ? ", " : "") + sql::quoted(names[i]);
        params += (i ? ", ?" : "?") + numberText(std::int64_t(i + 1));
    }
    return "INSERT INTO " + table + " (" + cols + ") VALUES (" + params + ")";
}

const char* columnType(const FieldDescription& f)
{
    if (isText(f.type) || (f.type == FieldType::Decimal && !scaledDecimal(f)))
        return "TEXT";
    return f.type == FieldType::Real ? "REAL" : "INTEGER";
}

namespace {

// The range of a field stored as a whole number.
std::pair<std::int64_t, std::int64_t> wholeRange(const FieldDescription& f)
{
    switch (f.type) {
    case FieldType::Byte:
        return {0, 255};
    case FieldType::Short:
        return {-32768, 32767};
    case FieldType::Decimal: {
        // Callers look at columnType() first, so size is at most 18 here and top cannot overflow.
        // A size of 5 gives -99999 to 99999.
        std::int64_t top = 1;
        for (int i = 0; i < f.size; ++i)
            top *= 10;
        return {1 - top, top - 1};
    }
    default:
        return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    }
}

} // namespace

bool fits(const FieldDescription& f, const SqlValue& v)
{
    if (v.type == SqlValue::Null)
        return true;
    const std::string type = columnType(f);
    if (type == "TEXT")
        return v.type == SqlValue::Text && !v.blob;
    // A whole number is accepted for a REAL field, but a REAL such as 5.0 does not fit a
    // whole-number field below.
    if (type == "REAL")
        return v.type == SqlValue::Integer || v.type == SqlValue::Real;
    const auto [low, high] = wholeRange(f);
    return v.type == SqlValue::Integer && v.i >= low && v.i <= high;
}

std::string fitRules(const TableDescription& d)
{
    std::string rules;
    for (const FieldDescription& f : d.fields) {
        const std::string type = columnType(f);
        rules += rules.empty() ? "" : " ";
        // STRING(20), CSTRING(20), BYTE and a DECIMAL of 25 digits give "T20 T19 I0:255 T-1". The
        // floor of 0 keeps a CSTRING of size 0 from yielding -1, which means no cutting.
        if (type == "TEXT") {
            // As fittedValue keeps it: a STRING(n) n characters, a CSTRING(n) n - 1.
            rules +=
                "T" +
                numberText(std::int64_t(
                    isText(f.type) ? (f.type == FieldType::CString ? std::max(f.size - 1, 0) : f.size) : -1));
        } else if (type == "REAL") {
            rules += "R";
        } else {
            const auto [low, high] = wholeRange(f);
            rules += "I" + numberText(low) + ":" + numberText(high);
        }
    }
    return rules;
}

std::string fittedValue(const FieldDescription& f, const std::string& column)
{
    // The record buffer keeps a STRING(n) to n characters and a CSTRING(n) to n - 1, of the text
    // up to its first NUL (storedText); stored, a text loses its trailing blanks. substr() and
    // instr() count characters of a text, not bytes.
    if (isText(f.type)) {
        // For a CSTRING(5) width is 4: "abcdef" becomes "abcd", and "ab", NUL, "cd" has its NUL at
        // 3 and keeps min(4, 2) characters, "ab". Cutting comes before rtrim, so blanks that end
        // up last through the cut go too.
        const std::string width =
            numberText(std::int64_t(f.type == FieldType::CString ? std::max(f.size - 1, 0) : f.size));
        const std::string nul = "instr(" + column + ", char(0))";
        return "rtrim(substr(" + column + ", 1, CASE " + nul + " WHEN 0 THEN " + width + " ELSE min(" +
               width + ", " + nul + " - 1) END), ' ')";
    }
    return column;
}

SqlValue storedValue(const FieldDescription& f, const Record::Slot& s)
{
    SqlValue v;
    // bindStored() makes the same choices for a statement's parameter; the two must be changed
    // together.
    switch (f.type) {
    case FieldType::Real:
        v.type = SqlValue::Real;
        v.r = s.r;
        break;
    case FieldType::Decimal:
        if (scaledDecimal(f)) {
            v.type = SqlValue::Integer;
            v.i = toUnits(s.d, f.places);
        } else {
            v.type = SqlValue::Text;
            v.s = s.d.toString();
        }
        break;
    case FieldType::String:
    case FieldType::CString:
        v.type = SqlValue::Text;
        v.s = clip(s.s);
        break;
    default:
        v.type = SqlValue::Integer;
        v.i = s.i;
        break;
    }
    return v;
}

void bindStored(sql::Statement& st, int index, const FieldDescription& f, const Record::Slot& s)
{
    switch (f.type) {
    case FieldType::Real:
        st.bind(index, s.r);
        break;
    case FieldType::Decimal:
        if (scaledDecimal(f))
            st.bind(index, toUnits(s.d, f.places));
        else
            st.bind(index, std::string_view(s.d.toString()));
        break;
    case FieldType::String:
    case FieldType::CString:
        st.bindStatic(index, clip(s.s));
        break;
    default:
        st.bind(index, s.i);
        break;
    }
}

namespace {

// A stored text as the record buffer takes it: up to its first NUL, where a C string ends and where
// the windows stop showing it. A file of another program may hold texts with a NUL inside; read
// record by record or copied whole (fittedValue), the same text arrives.
std::string_view storedText(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

} // namespace

void loadStored(const FieldDescription& f, Record::Slot& s, const SqlValue& v)
{
    if (v.type == SqlValue::Null) {
        loadBlank(f, s);
        return;
    }
    // SQLite can keep a value of another type than the column declares, so the value's own type
    // decides. A REAL loses its fraction, and a text gives its leading number: "12abc" reads as
    // 12, "abc" as 0.
    auto asInt = [&] {
        return v.type == SqlValue::Real   ? std::int64_t(v.r)
               : v.type == SqlValue::Text ? std::strtoll(v.s.c_str(), nullptr, 10)
                                          : v.i;
    };
    switch (f.type) {
    case FieldType::Real:
        s.r = v.type == SqlValue::Real ? v.r : v.type == SqlValue::Integer ? double(v.i) : leadingDouble(v.s);
        break;
    case FieldType::Decimal:
        // A text is the number itself, while a whole number counts units of the last decimal: with
        // 2 places "12.5" reads as 12.5 and 1250 as 12.50. A text that does not parse gives the
        // default Decimal.
        if (v.type == SqlValue::Text)
            s.d = Decimal::parse(v.s).value_or(Decimal());
        else
            s.d = fromUnits(asInt(), f.places);
        break;
    case FieldType::String:
        // Padded in place, keeping the buffer's storage.
        assignFixedString(s.s, storedText(v.s), f.size);
        break;
    case FieldType::CString:
        s.s = fixedCString(storedText(v.s), f.size);
        break;
    default:
        s.i = asInt();
        break;
    }
}

void loadBlank(const FieldDescription& f, Record::Slot& s)
{
    switch (f.type) {
    case FieldType::Real:
        s.r = 0;
        break;
    case FieldType::Decimal:
        // Takes the same path as a stored 0, so with 2 places the value is parsed from "0.00".
        s.d = fromUnits(0, f.places);
        break;
    case FieldType::String:
        assignFixedString(s.s, {}, f.size);
        break;
    case FieldType::CString:
        s.s.clear();
        break;
    default:
        s.i = 0;
        break;
    }
}

} // namespace rt::schema
