// The record buffers the operations windows share.
#include "operations/records.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

namespace operations {

long callWith(const char* procedure, int request)
{
    glo::thread().REQUEST = request;
    glo::thread().RESPONSE = 0;
    lib::callProcedure(procedure);
    return glo::thread().RESPONSE;
}

} // namespace operations
