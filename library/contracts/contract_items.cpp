/*
 * Adds or removes one contract and device pair, committing only when the table operation returned
 * 0.
 */
#include "library/contracts/contract_items.h"

#include "library/recordops/record_access.h"

#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"

namespace lib {

bool writeContractItem(const std::string& contract, const std::string& device, bool add)
{
    rt::TableCopy& items = tableOf("AA18");
    rt::DataTransaction transaction(items.session(), {&items}, 1);
    if (transaction.error() != 0)
        return false;
    rt::Record& r = items.record();
    // Clearing first keeps values left in the buffer by an earlier row out of the new one.
    r.clear();
    r.setText("AA18:IDD", contract);
    r.setText("AA18:IDMT", device);
    int rc = 0;
    if (add)
        rc = items.add();
    else if ((rc = items.get(items.description().keyIndex("AA18:KIDD"))) == 0)
        rc = items.erase();
    return rc == 0 && transaction.commit() == 0;
}

} // namespace lib
