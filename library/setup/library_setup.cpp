#include "library/setup/library_setup.h"

#include "data/links/integrity.h"
#include "library/checked/checked_open.h"
#include "library/checked/checked_steps.h"
#include "library/globals/globals.h"
#include "library/stores/library_directory.h"
#include "library/stores/property_editor.h"
#include "runtime/program/program_runtime.h"

namespace lib {

void installLibrary()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The runtime's own thread routines come first: the binding scope of a thread must outlive
    // every other per-thread state that binds names into it.
    rt::installProgramRuntime();
    glo::installThreadRoutines();
    installCheckedOpen();
    data::setCheckedSteps(&CheckedPut, &CheckedDelete);
    installLibraryTables();
    installStoreEditors();
}

} // namespace lib
