// The dictionaries' entries in the procedure registry: the frame's menu starts the browses, and the
// names of the call-by-name table open them from formulas, job lines and batch lists.
#include "dictionaries/dictionary_procedures.h"

#include "library/registry/procedure_registry.h"

namespace dict {

void registerDictionaryProcedures()
{
    using lib::ByName;
    lib::registerProcedure("BRS5RISK", BRS5RISK);
    lib::registerProcedure("UPS5RISK", UPS5RISK, ByName::MenuOnly);
    lib::registerProcedure("BRS4VIDD", BRS4VIDD);
    lib::registerProcedure("UPS4VIDD", UPS4VIDD);
    lib::registerProcedure("BRS4VIDDOT", BRS4VIDDOT);
    lib::registerProcedure("UPS4VIDDOT", UPS4VIDDOT, ByName::MenuOnly);
    lib::registerProcedure("BRS4VIDDOC", BRS4VIDDOC);
    lib::registerProcedure("UPS4VIDDOC", UPS4VIDDOC, ByName::MenuOnly);
}

} // namespace dict
