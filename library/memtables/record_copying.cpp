/*
 * Copies text between separated strings, memory tables and records. The three record classes give
 * tables, groups and memory rows one face of numbered, named text fields, so the copying functions
 * need not know which they hold. When a memory table is read or filled, each row passes through
 * the caller's buffer: the program step runs on it and may change it, and the filter step then
 * decides whether the row counts. separatorList() first turns the caller's list text into the
 * separators and field prefix that split() and joined() work by.
 */
#include "library/memtables/record_copying.h"

#include <array>
#include <span>
#include <vector>

#include "library/dialogs/job_state.h"
#include "library/functions/text_helpers.h"
#include "library/memtables/memory_table.h"
#include "runtime/data/record_buffer.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/value.h"
#include "runtime/values/text.h"

namespace lib {
namespace {

using texts::blank;

constexpr std::size_t PrefixWidth = 10;

// A colon wins over the prefix: "A:Name" gives "Name" whatever the prefix is. Without one, the
// prefix "Q_" turns "q_Name" into "Name", as letter case is ignored.
std::string withoutPrefix(std::string_view label, std::string_view prefix)
{
    if (const std::size_t colon = label.find(':'); colon != std::string_view::npos)
        return std::string(label.substr(colon + 1));
    if (!prefix.empty() && upperText(label.substr(0, prefix.size())) == upperText(prefix))
        return std::string(label.substr(prefix.size()));
    return std::string(label);
}

class TableRecord final : public CopyRecord {
public:
    explicit TableRecord(rt::Record& record) : record_(record) {}
    int fieldCount() const override { return record_.fieldCount(); }
    std::string name(int field) const override
    {
        return withoutPrefix(record_.description().fields[std::size_t(field)].label, {});
    }
    std::string text(int field) const override { return record_.text(field); }
    void setText(int field, std::string_view text) override { record_.setText(field, text); }

private:
    rt::Record& record_;
};

class GroupRecord final : public CopyRecord {
public:
    GroupRecord(rt::BoundRecord& group, std::string_view prefix) : group_(group), prefix_(prefix) {}
    int fieldCount() const override { return group_.fieldCount(); }
    std::string name(int field) const override { return withoutPrefix(group_.fieldLabel(field), prefix_); }
    std::string text(int field) const override
    {
        rt::Value v;
        group_.getField(field, v);
        return rt::valueText(v);
    }
    void setText(int field, std::string_view text) override { group_.setField(field, text); }

private:
    rt::BoundRecord& group_;
    std::string prefix_;
};

class RowRecord final : public CopyRecord {
public:
    static constexpr int Texts = 30, Integers = 10;
    explicit RowRecord(MemoryRow& row) : row_(row) {}
    int fieldCount() const override { return Texts + Integers; }
    std::string name(int field) const override
    {
        // Fields 0 and 29 are named "1" and "30", fields 30 and 39 "I1" and "I10"; a prefix of "I"
        // therefore picks the integers alone.
        return field < Texts ? std::to_string(field + 1) : "I" + std::to_string(field - Texts + 1);
    }
    std::string text(int field) const override
    {
        return field < Texts ? row_.text[field] : std::to_string(row_.integer[field - Texts]);
    }
    void setText(int field, std::string_view text) override
    {
        if (field < Texts)
            row_.text[field] = text;
        else
            row_.integer[field - Texts] = std::int32_t(textNumber(text));
    }

private:
    MemoryRow& row_;
};

// The comma-separated elements of a list, left-justified and clipped.
std::vector<std::string> elements(std::string_view list)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = list.find(',', from);
        // With no comma left, comma - from is larger than the rest and substr() cuts it to the
        // end. An empty list still gives one empty element.
        out.emplace_back(rt::clip(trimLeft(list.substr(from, comma - from))));
        if (comma == std::string_view::npos)
            return out;
        from = comma + 1;
    }
}

// The UTF-8 characters of a text, each as its own string.
std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = rt::firstCharsLength(text.substr(i), 1);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

bool inSet(std::string_view set, std::string_view character)
{
    for (std::string_view c : characters(set))
        if (c == character)
            return true;
    return false;
}

// The fields a separator list's prefix admits, in order.
std::vector<int> fieldsOf(const CopyRecord& record, std::string_view prefix)
{
    std::vector<int> out;
    // The names are upper-cased here but the prefix is not, so it has to arrive in capitals, as
    // separatorList() and CopyByNames() pass it.
    for (int f = 0; f < record.fieldCount(); ++f)
        if (prefix.empty() || upperText(record.name(f)).starts_with(prefix))
            out.push_back(f);
    return out;
}

void runProgram(const CopySteps& steps)
{
    if (steps.program)
        steps.program();
}

bool passes(const CopySteps& steps)
{
    return !steps.filter || steps.filter();
}

// Splits text at the separators, handing each field and each record's end to the callbacks; LF is
// left out unless the record separator is BS alone. onRecordEnd is told whether the record received
// a character, and stops the split by returning false. The end of the text ends a record that has
// begun.
template <class Field, class RecordEnd>
void split(std::string_view text, const SeparatorList& separators, Field onField, RecordEnd onRecordEnd)
{
    const bool keepLineFeeds = separators.record == "\b";
    std::string current;
    // received is set by ordinary characters only, begun by field separators too: with a comma as
    // separator, a last line of ",," is still handed on as a record, but as one that received
    // nothing.
    bool received = false;
    bool begun = false;
    for (std::string_view c : characters(text)) {
        if (c == "\n" && !keepLineFeeds)
            continue;
        if (inSet(separators.field, c)) {
            onField(std::string(rt::clip(current)));
            current.clear();
            begun = true;
        } else if (inSet(separators.record, c)) {
            onField(std::string(rt::clip(current)));
            current.clear();
            if (!onRecordEnd(received))
                return;
            received = begun = false;
        } else {
            current += c;
            received = begun = true;
        }
    }
    // A text ending in a record separator has begun nothing new, so "a" followed by CR and LF,
    // split at CR, gives one record, not two.
    if (begun) {
        onField(std::string(rt::clip(current)));
        onRecordEnd(received);
    }
}

std::string joined(const CopyRecord& record, const std::vector<int>& fields, const SeparatorList& separators,
                   bool* anyValue)
{
    std::string line;
    bool any = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string value(rt::clip(record.text(fields[i])));
        any = any || !value.empty();
        if (i)
            line += separators.field;
        line += value;
    }
    // Separators at the end are cut: the values "a", "" and "" give "a,," and then "a". The views
    // in chars point into line, so it is shortened only after the loop.
    std::vector<std::string_view> chars = characters(line);
    std::size_t end = line.size();
    while (!chars.empty() && inSet(separators.field, chars.back())) {
        end -= chars.back().size();
        chars.pop_back();
    }
    line.resize(end);
    if (anyValue)
        *anyValue = any;
    return line;
}

// The fields of the target's rows that the separator list's prefix leaves.
std::vector<int> rowFields(const MemoryTarget& target, const CopyRecord& record, const std::string& prefix)
{
    std::vector<int> fields = fieldsOf(record, prefix);
    std::erase_if(fields, [&](int f) { return f >= target.fields; });
    return fields;
}

std::string splitIntoTable(const MemoryTarget& target, std::string_view text, const SeparatorList& separators,
                           const CopySteps& steps)
{
    // An empty text leaves the table and the buffer alone and answers "0", even when the table
    // already holds rows.
    if (text.empty())
        return "0";
    auto record = copyRecordOf(target.buffer);
    const std::vector<int> fields = rowFields(target, *record, separators.prefix);
    std::size_t next = 0;
    target.buffer.clear();
    split(
        text, separators,
        [&](const std::string& value) {
            // Values beyond the last admitted field are counted but dropped.
            if (next < fields.size())
                record->setText(fields[next], value);
            ++next;
        },
        [&](bool received) {
            // The program runs for each record that ended, even one without characters, and before
            // the filter, which therefore judges the row as the program left it.
            runProgram(steps);
            if (received && passes(steps))
                target.table.append(target.buffer);
            target.buffer.clear();
            next = 0;
            return true;
        });
    // Counts the whole table, rows from before this call included.
    return std::to_string(target.table.size());
}

std::string pairsIntoTable(const MemoryTarget& target, std::string_view text, const CopySteps& steps)
{
    std::vector<std::string_view> items;
    std::size_t from = 0;
    while (true) {
        const std::size_t bar = text.find('|', from);
        items.push_back(text.substr(from, bar - from));
        if (bar == std::string_view::npos)
            break;
        from = bar + 1;
    }
    // "a|1|b|2" gives the rows (a, 1) and (b, 2). An empty second item ends the reading, and a
    // last item without a partner is not used.
    for (std::size_t i = 0; i + 1 < items.size() && !items[i + 1].empty(); i += 2) {
        target.buffer.clear();
        target.buffer.text[0] = items[i];
        target.buffer.text[1] = items[i + 1];
        runProgram(steps);
        if (passes(steps))
            target.table.append(target.buffer);
    }
    return std::to_string(target.table.size());
}

std::string joinTable(const MemoryTarget& source, const SeparatorList& separators, const CopySteps& steps)
{
    auto record = copyRecordOf(source.buffer);
    const std::vector<int> fields = rowFields(source, *record, separators.prefix);
    std::string text;
    const std::size_t count = source.table.size();
    // The program may remove rows during the loop, so the size is checked again each time, while
    // rows added beyond count are not read.
    for (std::size_t r = 0; r < count && r < source.table.size(); ++r) {
        source.table.copyRow(r, source.buffer);
        source.table.current = r;
        runProgram(steps);
        if (!passes(steps))
            continue;
        bool any = false;
        const std::string line = joined(*record, fields, separators, &any);
        if (!any)
            continue;
        text += line;
        // Judged by the row's index, not by the rows kept: the separator follows each row written
        // except the one at count - 1.
        if (r + 1 < count)
            text += separators.record;
    }
    return text;
}

} // namespace

std::unique_ptr<CopyRecord> copyRecordOf(rt::Record& record)
{
    return std::make_unique<TableRecord>(record);
}

std::unique_ptr<CopyRecord> copyRecordOf(rt::BoundRecord& group, std::string_view prefix)
{
    return std::make_unique<GroupRecord>(group, prefix);
}

std::unique_ptr<CopyRecord> copyRecordOf(MemoryRow& row)
{
    return std::make_unique<RowRecord>(row);
}

CopySteps vocabularySteps(std::string_view program, std::string_view filter)
{
    CopySteps steps;
    // The names are copied into the lambdas because the views may be gone when a step runs. A
    // blank name leaves its step unset, which runProgram() and passes() take as nothing to run and
    // nothing to hold back.
    if (!blank(program))
        steps.program = [p = std::string(program)] { rt::currentBindings().call("PRG", {p}); };
    if (!blank(filter))
        steps.filter = [f = std::string(filter)] {
            return !rt::currentBindings().call("Filtr", {f}).empty();
        };
    return steps;
}

SeparatorList separatorList(std::string_view listText, bool splitting)
{
    SeparatorList s;
    const std::string list = ParamValue(listText);
    if (blank(list)) {
        // When splitting, each character is a separator by itself, so a tab or "~" ends a field;
        // when joining, the string is written as a whole, here CR and LF together.
        s.field = splitting ? "\t~" : "\t";
        s.record = splitting ? "\r$\b" : "\r\n";
        return s;
    }
    const std::vector<std::string> e = elements(list);
    const auto at = [&](std::size_t i) { return i < e.size() ? e[i] : std::string(); };
    const std::string trimmed(rt::clip(trimLeft(list)));
    // A comma cannot stand as an element, being the list's own divider, so a leading ",," means
    // it: ",,M_,;" gives the field separator ",", the prefix "M_" and the record separator ";". A
    // lone "," leaves the record separator to the default below.
    if (trimmed == "," || trimmed.starts_with(",,")) {
        s.field = ",";
        s.record = at(3);
    } else {
        s.field = at(0);
        s.record = at(1);
    }
    if (s.field.empty())
        s.field = "\t";
    if (s.record.empty())
        s.record = "\r\n";
    s.prefix = rt::firstChars(upperText(at(2)), PrefixWidth);
    return s;
}

std::string EqSQ(const MemoryTarget& table, std::string_view mode, std::string_view text,
                 std::string_view list, const CopySteps& steps)
{
    const std::string m(rt::clip(trimLeft(upperText(mode))));
    if (m == "SQ")
        return splitIntoTable(table, text, separatorList(list, true), steps);
    if (m == "SQF")
        return pairsIntoTable(table, text, steps);
    if (m == "QS")
        return joinTable(table, separatorList(list, false), steps);
    setERR("EqSQ Ош" + std::string(mode));
    return {};
}

std::string EqSG(CopyRecord& record, std::string_view mode, std::string_view text, std::string_view list,
                 const CopySteps& steps)
{
    const std::string m(rt::clip(trimLeft(upperText(mode))));
    if (m == "SG") {
        const SeparatorList separators = separatorList(list, true);
        const std::vector<int> fields = fieldsOf(record, separators.prefix);
        // All fields are emptied, those outside the prefix too, so nothing of the former content
        // stays beside the new values.
        for (int f = 0; f < record.fieldCount(); ++f)
            record.setText(f, "");
        int stored = 0;
        // Without fields, fields.size() - 1 below would wrap around, so such a call stores
        // nothing. Only the first record is read, because the record-end callback stops the split.
        if (!text.empty() && !fields.empty())
            split(
                text, separators,
                [&](const std::string& value) {
                    // Surplus values all go to the last field, each replacing the one before: with
                    // two fields, the values a, b, c leave a and c, and the answer is 3.
                    record.setText(fields[std::min<std::size_t>(std::size_t(stored), fields.size() - 1)],
                                   value);
                    ++stored;
                },
                [](bool) { return false; });
        runProgram(steps);
        return std::to_string(stored);
    }
    if (m == "GS") {
        // The program runs before the fields are read, so its changes are in the text. The filter
        // is not asked in either mode.
        runProgram(steps);
        const SeparatorList separators = separatorList(list, false);
        return joined(record, fieldsOf(record, separators.prefix), separators, nullptr);
    }
    setERR("EqSG Ош: " + std::string(mode));
    return {};
}

std::string CopyByNames(CopyRecord& target, CopyRecord& source, std::string_view listText,
                        const CopySteps& steps)
{
    const std::string list = ParamValue(listText);
    std::string result = "0";
    // By name: each source field goes to the first target field of the same name, letter case
    // aside, and one without a match is passed over. The answer is the source's field count plus
    // one, however many matched.
    if (std::string(rt::clip(list)) == ":=:") {
        for (int s = 0; s < source.fieldCount(); ++s) {
            const std::string name = upperText(source.name(s));
            for (int t = 0; t < target.fieldCount(); ++t)
                if (upperText(target.name(t)) == name) {
                    target.setText(t, source.text(s));
                    break;
                }
        }
        result = std::to_string(source.fieldCount() + 1);
    } else {
        const std::vector<std::string> e = elements(list);
        const auto prefix = [&](std::size_t i) {
            return i < e.size() ? rt::firstChars(upperText(e[i]), PrefixWidth) : std::string();
        };
        const std::vector<int> targets = fieldsOf(target, prefix(0));
        const std::vector<int> sources = fieldsOf(source, prefix(1));
        // By position among the fields the two prefixes admit, up to the end of the shorter list;
        // the answer stays "0".
        for (std::size_t i = 0; i < targets.size() && i < sources.size(); ++i)
            target.setText(targets[i], source.text(sources[i]));
    }
    runProgram(steps);
    return result;
}

std::string CopyMemoryTable(const MemoryTarget& source, const MemoryTarget& target, const CopySteps& steps)
{
    auto from = copyRecordOf(source.buffer);
    auto into = copyRecordOf(target.buffer);
    // Fixed before the loop, so when source and target are one table the appended rows are not
    // copied again.
    const std::size_t count = source.table.size();
    for (std::size_t r = 0; r < count; ++r) {
        source.table.copyRow(r, source.buffer);
        source.table.current = r;
        // Both are memory rows of forty fields, so each pass overwrites the whole target buffer
        // and it needs no clearing.
        for (int f = 0; f < from->fieldCount() && f < into->fieldCount(); ++f)
            into->setText(f, from->text(f));
        runProgram(steps);
        if (passes(steps))
            target.table.append(target.buffer);
    }
    // Rows read from the source, including those the filter held back.
    return std::to_string(count);
}

} // namespace lib
