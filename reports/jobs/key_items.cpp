/*
 * Turns key items written as text into queue entries, picks the table key that leads with them,
 * and builds the order string and the record condition. KeyOrder drives the work: it has
 * ParseItems append the entries to the line's QC queue, then tries matchKey on the table's keys in
 * turn. A match replaces the queue with one completed from the key, and the order string is made
 * from whatever the queue then holds. KeyFilter needs only a queue and passes over entries without
 * a value, which include those a match has added.
 */
#include "reports/jobs/key_items.h"

#include "library/dialogs/job_state.h"
#include "library/functions/shared_functions.h"
#include "reports/formula_functions.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <optional>

namespace reports::jobs {
namespace {

constexpr std::size_t MaxKeyItems = 10;
constexpr std::size_t OrderChars = 255;

// The pieces are joined without a blank, so a name broken over two lines becomes whole again.
std::string withoutLineBreaks(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

std::string_view leftTrimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return text;
}

// Where ":=" stands outside apostrophes; npos when it does not.
std::size_t assignmentAt(std::string_view text)
{
    // An apostrophe flips the state, so in 'a:=b':=c the inner pair at 2 is passed over and 6 is
    // returned.
    bool quoted = false;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\'')
            quoted = !quoted;
        else if (!quoted && text[i] == ':' && text[i + 1] == '=')
            return i;
    }
    return std::string_view::npos;
}

std::string direction(bool descending)
{
    return descending ? "-" : "+";
}

// Matches the items against one key; the items completed by its remaining components, or nothing
// when the key does not lead with them.
std::optional<ItemQueue> matchKey(const ItemQueue& items, rt::TableCopy& table, const rt::KeyDescription& key)
{
    // A key shorter than the item list cannot hold every item.
    if (key.components.size() < items.size())
        return std::nullopt;
    const rt::TableDescription& description = table.description();
    ItemQueue matched = items;
    for (std::size_t c = 0; c < key.components.size(); ++c) {
        const rt::KeyComponent& component = key.components[c];
        const std::string& label = description.fields[component.field].label;
        const FieldTarget field{FieldTarget::Kind::TableField, &table.record(), nullptr, component.field, {}};
        // Past the given items the key fills in the rest, with no value: item +A against a key of
        // A ascending and B descending gives +A,-B.
        if (c >= items.size()) {
            matched.push_back({" ", direction(component.descending), label, "", field});
            continue;
        }
        ItemQueueEntry& item = matched[c];
        // Names are compared without regard to case, but the direction must be equal: a descending
        // item does not match an ascending component.
        if (lib::upperText(rt::clip(item.FIE)) != lib::upperText(label) ||
            item.AD != direction(component.descending))
            return std::nullopt;
        item.AF = field;
        item.AD = direction(component.descending);
    }
    return matched;
}

} // namespace

void ParseItems(ItemQueue& items, std::string_view text, std::string_view mode)
{
    const bool keyMode = mode == KeyItemMode;
    for (long position = 0;;) {
        const std::string item = withoutLineBreaks(NextToken(position, text, ";", "'"));
        std::string_view rest = item;
        if (rt::clip(rest).empty())
            return;
        // The text is known not to be blank here, so front() has a character to read. A comment is
        // skipped as a whole item, up to its ";".
        if (leftTrimmed(rest).front() == '!') {
            if (position == 0)
                return;
            continue;
        }
        ItemQueueEntry entry;
        if (keyMode) {
            // Lengths are taken per character and used as byte counts, as a group character may
            // take more than one byte.
            const std::size_t group = rt::firstCharsLength(rest, 1);
            entry.GR = std::string(rest.substr(0, group));
            rest.remove_prefix(group);
            const std::size_t ad = rt::firstCharsLength(rest, 1);
            entry.AD = std::string(rest.substr(0, ad));
            rest.remove_prefix(ad);
            if (rt::clip(entry.AD).empty())
                entry.AD = "+";
        }
        rest = leftTrimmed(rest);
        const std::size_t at = assignmentAt(rest);
        // Without ":=" the position is npos and substr takes the whole rest as the name. In key
        // mode "1-NAME := 5" gives GR "1", AD "-", FIE "NAME" and SOP " 5".
        entry.FIE = std::string(rt::clip(rest.substr(0, at)));
        if (at != std::string_view::npos)
            entry.SOP = std::string(rest.substr(at + 2));
        // A value of blanks only counts as none, so the name is not resolved as a field.
        if (rt::clip(entry.SOP).empty())
            entry.SOP.clear();
        else
            entry.AF = fieldRefTarget(entry.FIE);
        items.push_back(std::move(entry));
        if (position == 0)
            return;
    }
}

std::string KeyOrder(LineQueueEntry& line, std::string_view text)
{
    ItemQueue& items = line.QC;
    for (std::size_t i = 1; i <= MaxKeyItems; ++i) {
        const std::string element = lib::CarCdr(std::to_string(6 + 2 * i), text, KeyItemMode);
        if (rt::clip(element).empty())
            break;
        ParseItems(items, element, KeyItemMode);
    }
    rt::TableCopy* table = line.FHAND;
    // The items are already in the queue at this point and stay there unmatched.
    if (table && table->description().driver != rt::FileDriver::Data) {
        line.TYPE = 0;
        return {};
    }
    line.TYPE = 1;
    if (table && !items.empty()) {
        const auto& keys = table->description().keys;
        // The first matching key wins, even if a later one would need fewer added components. HKEY
        // is its index from 0 and is left as it was when none matches.
        for (std::size_t k = 0; k < keys.size(); ++k) {
            std::optional<ItemQueue> matched = matchKey(items, *table, keys[k]);
            if (!matched)
                continue;
            items = std::move(*matched);
            line.HKEY = int(k);
            line.TYPE = 2;
            for (const ItemQueueEntry& item : items)
                if (!item.SOP.empty())
                    line.TYPE = 3;
            break;
        }
    }
    std::string order;
    for (const ItemQueueEntry& item : items)
        order += (order.empty() ? "" : ",") + item.AD + std::string(rt::clip(item.FIE));
    return rt::firstChars(rt::clip(order), OrderChars);
}

// The value goes into the condition as written, so a text value has to carry its own apostrophes.
std::string KeyFilter(const ItemQueue& items, std::string_view extra)
{
    std::string condition;
    for (const ItemQueueEntry& item : items)
        if (!rt::clip(item.SOP).empty())
            condition = lib::MkEXP(condition, "and", item.FIE + " = " + item.SOP);
    return lib::MkEXP(condition, "and", extra);
}

} // namespace reports::jobs
