#include "library/setup/installation.h"

#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "library/checked/checked_open.h"
#include "library/checked/checked_steps.h"
#include "library/dictionary/dictionary_registry.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/stores/library_directory.h"
#include "library/stores/property_editor.h"
#include "library/stores/settings_store.h"
#include "runtime/program/program_runtime.h"

#include <stdexcept>

namespace lib {
namespace {

bool inForce = false;

} // namespace

Installation::Installation(std::vector<InstallationPart> parts) : parts_(std::move(parts))
{
    if (inForce)
        throw std::logic_error("a second installation while one is in force");
    inForce = true;
    glo::MainProgramStart();
    // The runtime's own thread routines come first: the binding scope of a thread must outlive
    // every other per-thread state that binds names into it.
    rt::installProgramRuntime();
    glo::installThreadRoutines();
    installCheckedOpen();
    data::setCheckedSteps(&CheckedPut, &CheckedDelete);
    installLibraryTables();
    installStoreEditors();
    for (const InstallationPart& part : parts_)
        if (part.wire)
            part.wire();
}

Installation::~Installation()
{
    for (auto part = parts_.rbegin(); part != parts_.rend(); ++part)
        if (part->unwire)
            part->unwire();
    clearProcedures();
    clearDictionaries();
    // The process's tables are closed while the checked open and the library's directory still
    // answer for them.
    data::MainProgramEnd();
    setPropertyListProcedure({});
    data::setLibraryKeySnapshot(nullptr);
    data::setLibraryTableRefByName(nullptr);
    data::setLibraryTableDirectory(nullptr);
    data::setCheckedSteps(nullptr, nullptr);
    data::setCheckedOpen(nullptr);
    inForce = false;
}

bool Installation::active()
{
    return inForce;
}

} // namespace lib
