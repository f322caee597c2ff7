// The program: program start, the main code, and the exit code 0 once the frame has closed.
#include <QApplication>

#include "data/directory/thread_tables.h"
#include "dictionaries/dictionary_procedures.h"
#include "library/globals/globals.h"
#include "library/search/search_dialogs.h"
#include "library/setup/library_setup.h"
#include "reports/vocabulary.h"
#include "shell/callbyname/call_by_name.h"
#include "shell/main_code.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    glo::MainProgramStart();
    lib::installLibrary();
    reports::registerVocabulary();
    // Formula functions whose work is done by windows of the library and the shell.
    reports::setFormulaFunction("ExeProc", [](reports::Params p) {
        return shell::ExeProc(p[0], p[1], p[2], p[3], p[4], p[5]);
    });
    reports::setFormulaFunction("Wfind", [](reports::Params p) { return lib::Wfind(p[0], p[1], p[2]); });
    dict::registerDictionaryProcedures();
    const int code = shell::mainCode();
    data::MainProgramEnd();
    return code;
}
