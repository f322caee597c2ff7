// The acts' entries in the procedure registry: the menu "Акты" and the call by name open the lists.
#include "operations/acts/acts.h"

#include "library/dictionary/dictionary.h"
#include "library/dictionary/dictionary_registry.h"

namespace operations::acts {

void registerActs()
{
    lib::registerDictionary(signatories);
    lib::registerDictionary(os1Acts);
    lib::registerDictionary(os1Lines);
    lib::registerDictionary(os1bActs);
    lib::registerDictionary(os1bLines);
    lib::registerDictionary(commissioningActs);
    lib::registerDictionary(accessories);
    lib::registerDictionary(consumables);
    lib::registerDictionary(writeOffCertificates);
    lib::registerDictionary(metalsInventories);
    lib::registerDictionary(os2Acts);
    lib::registerDictionary(os2Lines);
    lib::registerDictionary(os3Acts);
    lib::registerDictionary(os3Lines);
}

} // namespace operations::acts
