#include "shell/service.h"

#include <QString>
#include <QtGlobal>

#include <string>

#include "library/globals/globals.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "shell/main_frame.h"
#include "library/registry/procedure_registry.h"

namespace shell {
namespace {

constexpr const char* DataVersion = "1.91";

// STAND-IN for the start-up road (folders, data version check, level, login, layout conversion),
// which is not built yet: it takes the installation level from the environment variable
// YARVEN_LEVEL (one of the five levels, else "LPU"), sets the program's data version and tells the
// frame to show the menus of its level.
void startUpStandIn()
{
    std::string level = qEnvironmentVariable("YARVEN_LEVEL").trimmed().toUpper().toStdString();
    if (level != "LPU" && level != "REGION" && level != "REGION1" && level != "CENTER" &&
        level != "CENTER1") {
        level = DefaultLevel;
    }
    glo::ProcessGlobals& g = glo::process();
    g.LEVEL = rt::fixedString(level, 10);
    g.VERSIA = rt::fixedString(DataVersion, 10);
    if (const int frame = frameThread(); frame != 0) {
        rt::post(rt::event::MenuRefresh, frame);
    }
}

} // namespace

void SERVICE(std::string_view code)
{
    const std::string c(rt::clip(code));
    if (c == "INIT") {
        startUpStandIn();
    } else if (c == "KILL") {
        // nothing to do: the frame calls it on its way out
    } else {
        lib::logRunMessage("SERVICE " + c + ": функция не построена");
    }
}

} // namespace shell
