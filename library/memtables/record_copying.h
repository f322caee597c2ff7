// Moving data between the three shapes a job works with: a text with separators, the rows of a
// memory table, and a single record (a table's record buffer or a group of variables). The
// formula language binds these under EqSQG; the library's dialogs call them directly.
//
// A separator list is a text of comma-separated elements: 1 the field separators, 2 the record
// separators, 3 a prefix that limits the fields used to those whose names (without the table's
// prefix) begin with it. A list that begins with two commas (or is one comma) has the comma as its
// field separator and its record separators in element 4. When a text is split, each separator
// text is a set of characters, any one of which separates.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rt {
class Record;
class BoundRecord;
} // namespace rt

namespace lib {

class MemoryTable;
struct MemoryRow;

// A record the copying routines read and write field by field.
class CopyRecord {
public:
    virtual ~CopyRecord() = default;
    virtual int fieldCount() const = 0;
    // The field's name without the table's prefix ("IDMT" of "AA15:IDMT", "3" of "M_3").
    virtual std::string name(int field) const = 0;
    virtual std::string text(int field) const = 0;
    virtual void setText(int field, std::string_view text) = 0;
};

// A table's record buffer; a group of variables whose labels begin with prefix ("B_1": "1"); a
// memory table's row (1..30 the texts, I1..I10 the integers).
std::unique_ptr<CopyRecord> copyRecordOf(rt::Record& record);
std::unique_ptr<CopyRecord> copyRecordOf(rt::BoundRecord& group, std::string_view prefix);
std::unique_ptr<CopyRecord> copyRecordOf(MemoryRow& row);

// What runs for each record: the program, and the filter that decides whether it is kept. Empty
// functions: no program, every record kept.
struct CopySteps {
    std::function<void()> program;
    std::function<bool()> filter;
};
// The steps as the formula vocabulary of the calling thread runs them (PRG and Filtr by name); a
// blank program or filter is left out.
CopySteps vocabularySteps(std::string_view program, std::string_view filter);

struct SeparatorList {
    std::string field;  // the characters that end a field (joining: the text put between fields)
    std::string record; // the characters that end a record
    std::string prefix; // element 3, upper-cased
};
// The list read for splitting (splitting true) or joining. Without a list, splitting separates
// fields at TAB or "~" and records at CR, "$" or BS; joining puts TAB and CR LF.
SeparatorList separatorList(std::string_view list, bool splitting);

// A memory table with its record buffer; a queue whose rows hold fewer fields uses the first of them.
struct MemoryTarget {
    MemoryTable& table;
    MemoryRow& buffer;
    int fields = 40;
};

// mode "SQ" splits text into records appended to the table, "SQF" fills the first two fields from
// a "|"-separated list of pairs, "QS" joins the table's rows into a text. SQ and SQF give the
// number of rows afterwards, QS the text; any other mode leaves "EqSQ Ош" and the mode in the
// thread's message text and gives ''.
std::string EqSQ(const MemoryTarget& table, std::string_view mode, std::string_view text,
                 std::string_view list, const CopySteps& steps);

// mode "SG" splits text (up to its first record separator) into the record's fields and gives the
// number of values stored (a value past the last field replaces the last field's); "GS" joins the
// record's fields into a text. Any other mode leaves "EqSG Ош: " and the mode in the thread's
// message text and gives ''. The filter of the steps is not used.
std::string EqSG(CopyRecord& record, std::string_view mode, std::string_view text, std::string_view list,
                 const CopySteps& steps);

// list ":=:" copies every source field into the first target field of the same name (after the
// table's prefix) and gives one more than the source's number of fields; any other list pairs the
// target fields whose names begin with element 1 with the source fields whose names begin with
// element 2, in order, and gives "0". The program runs after the copy.
std::string CopyByNames(CopyRecord& target, CopyRecord& source, std::string_view list,
                        const CopySteps& steps);

// Appends the source table's rows (those present when the copy starts) to the target table, each
// copied field by field by position into the target's buffer, after the program and when the
// filter passes. Gives the number of source rows read.
std::string CopyMemoryTable(const MemoryTarget& source, const MemoryTarget& target, const CopySteps& steps);

} // namespace lib
