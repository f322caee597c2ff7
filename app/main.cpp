// The program: program start, the main code, and the exit code 0 once the frame has closed.
#include <QApplication>

#include "data/directory/thread_tables.h"
#include "dictionaries/dictionary_procedures.h"
#include "library/globals/globals.h"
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
    // The formula language opens procedures by name through the shell's call-by-name table.
    reports::setFormulaFunction("ExeProc", [](reports::Params p) {
        return shell::ExeProc(p[0], p[1], p[2], p[3], p[4], p[5]);
    });
    dict::registerDictionaryProcedures();
    const int code = shell::mainCode();
    data::MainProgramEnd();
    return code;
}
