// The program: the installation, the main code, and the main code's exit code once the frame has
// closed.
#include <QApplication>

#include "app/program_parts.h"
#include "shell/main_code.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    lib::Installation installation(app::programParts());
    return shell::mainCode();
}
