// The record buffers the operations windows share.
#include "operations/records.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/browse/tree_browse.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

namespace operations {

// Calls procedures by name, passing the request and taking the answer through the thread's
// globals, with RESPONSE zeroed first so that an earlier answer is not returned, and sets up the
// upper levels of the trees.
long callWith(const char* procedure, int request)
{
    glo::thread().REQUEST = request;
    glo::thread().RESPONSE = 0;
    lib::callProcedure(procedure);
    return glo::thread().RESPONSE;
}

void addPlaceLevels(lib::TreeBrowse& tree, bool update)
{
    using lib::fieldOf;
    using lib::keyOf;
    rt::TableCopy& hospitals = tableOf("AA1");
    rt::TableCopy& units = tableOf("AA10");
    rt::TableCopy& departments = tableOf("AA11");
    // The order of calls fixes the nesting: each range follows the level it limits and ties it to
    // the level above by their shared identifier.
    tree.AddLevel(hospitals, keyOf(hospitals, "AA1:KNAME"), false, update);
    tree.AddLevel(units, keyOf(units, "AA10:KID"), false, update);
    tree.AddRange(fieldOf(units, "AA10:ID"), fieldOf(hospitals, "AA1:ID"));
    tree.AddLevel(departments, keyOf(departments, "AA11:KPP"), false, update);
    tree.AddRange(fieldOf(departments, "AA11:IDF"), fieldOf(units, "AA10:IDF"));
}

} // namespace operations
