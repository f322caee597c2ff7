/*
 * Duplicates one contract together with the rows that hang on it in two other tables. All source
 * rows are read into memory before anything is written, so the scans never meet the rows being
 * added. The adds then share one transaction, and an empty identifier stands for every kind of
 * failure, including a contract that was not found. The three tables' record buffers serve as
 * working space and are put back before the warning appears.
 */
#include "library/contracts/contract_copy.h"

#include "library/recordops/record_access.h"

#include "data/application_tables.h"
#include "data/directory/open_tables.h"
#include "data/directory/thread_tables.h"
#include "library/functions/shared_functions.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <string>
#include <tuple>
#include <vector>

namespace lib {

namespace {

// The records of the table whose field `link` holds `value`, read by `key` from that value on.
std::vector<rt::Record> recordsOf(rt::TableCopy& t, const char* key, const char* link,
                                  const std::string& value)
{
    std::vector<rt::Record> out;
    rt::Record& r = t.record();
    const int keyIndex = t.description().keyIndex(key);
    r.clear();
    // With the other fields at their lowest, the position falls before the first row of the link,
    // whatever the remaining parts of the key hold.
    for (int i = 0; i < r.fieldCount(); ++i)
        r.setLowest(i);
    r.setText(link, value);
    if (t.setAtBuffer(keyIndex) != 0)
        return out;
    // The loop stops at the first row with another link value, so `key` must order the rows by
    // `link` first; otherwise later matches would be missed.
    while (t.next() == 0 && textOf(r, link) == value)
        out.push_back(r);
    return out;
}

// Keeps the record buffers of the tables and puts them back on the way out.
class KeptBuffers {
public:
    explicit KeptBuffers(std::vector<rt::TableCopy*> tables) : tables_(std::move(tables))
    {
        for (rt::TableCopy* t : tables_)
            kept_.push_back(t->record());
    }
    ~KeptBuffers()
    {
        for (std::size_t i = 0; i < tables_.size(); ++i)
            tables_[i]->record() = kept_[i];
    }
    KeptBuffers(const KeptBuffers&) = delete;
    KeptBuffers& operator=(const KeptBuffers&) = delete;

private:
    std::vector<rt::TableCopy*> tables_;
    std::vector<rt::Record> kept_;
};

// Moves a date, kept as a day number, one day on: 80000 becomes 80001. Zero is the empty date and
// is skipped, since adding to it would make it day 1.
void shiftDate(rt::Record& r, const char* label)
{
    const int field = r.description().fieldIndex(label);
    if (const std::int64_t day = r.integer(field); day != 0)
        r.setInteger(field, day + 1);
}

// Adds the copy `copy` of the contract, its kinds and its items in one transaction; false when any
// step failed, everything rolled back.
bool addCopy(const std::string& copy, const rt::Record& contract, const std::vector<rt::Record>& kindRows,
             const std::vector<rt::Record>& itemRows)
{
    rt::TableCopy& contracts = tableOf("AA17");
    rt::TableCopy& kinds = tableOf("AA17VD");
    rt::TableCopy& items = tableOf("AA18");
    rt::DataTransaction transaction(contracts.session(), {&contracts, &kinds, &items}, 1);
    if (transaction.error() != 0)
        return false;
    // The whole source row goes in first; the fields set below then replace their old values.
    contracts.record() = contract;
    contracts.record().setText("AA17:IDD", copy);
    // A 32-character identifier gives a number of 35 characters, so the cut at 50 removes nothing
    // from it.
    contracts.record().setText("AA17:ND", ("xx-" + copy).substr(0, 50));
    shiftDate(contracts.record(), "AA17:DN");
    shiftDate(contracts.record(), "AA17:DK");
    if (contracts.add() != 0)
        return false;
    // Only the link field is rewritten in the dependent rows; their other fields go over as read.
    for (const auto& [table, rows, link] :
         {std::tuple{&kinds, &kindRows, "AA17V:IDD"}, std::tuple{&items, &itemRows, "AA18:IDD"}}) {
        for (const rt::Record& row : *rows) {
            table->record() = row;
            table->record().setText(link, copy);
            if (table->add() != 0)
                return false;
        }
    }
    return transaction.commit() == 0;
}

} // namespace

std::string copyServiceContract(const std::string& contract)
{
    data::OpenTables open{"AA17", "AA17VD", "AA18"};
    rt::TableCopy& contracts = tableOf("AA17");
    rt::TableCopy& kinds = tableOf("AA17VD");
    rt::TableCopy& items = tableOf("AA18");
    std::string copy;
    {
        KeptBuffers kept({&contracts, &kinds, &items});
        const auto source = recordsOf(contracts, "AA17:KIDD", "AA17:IDD", contract);
        if (!source.empty()) {
            copy = NewID("");
            if (!addCopy(copy, source.front(), recordsOf(kinds, "AA17V:KIDDKOD", "AA17V:IDD", contract),
                         recordsOf(items, "AA18:KIDD", "AA18:IDD", contract)))
                copy.clear();
        }
    }
    // Also reached when no row has the identifier, as `copy` is then never set.
    if (copy.empty())
        StandardWarning(14, "", "");
    return copy;
}

} // namespace lib
