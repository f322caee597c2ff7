// The program: program start, the main code, and the exit code 0 once the frame has closed.
#include <QApplication>

#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/setup/library_setup.h"
#include "reports/vocabulary.h"
#include "shell/main_code.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    glo::MainProgramStart();
    lib::installLibrary();
    reports::registerVocabulary();
    const int code = shell::mainCode();
    data::MainProgramEnd();
    return code;
}
