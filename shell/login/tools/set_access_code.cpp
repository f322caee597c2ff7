// Sets an access code of the installation: the administrator code (ADMINCODE), the centre code
// (CENTERCODE) or the code of the job window's hidden group (JOBGROUPCODE), kept hashed in the global
// settings store. The code is read from the standard input, so that it never shows in a command line.
//
//   yarven_set_access_code build/app/yarven ADMINCODE < code.txt
//   (the global base: the program folder and the application name; the store is its ".G" file)

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "library/globals/globals.h"
#include "library/setup/installation.h"
#include "library/stores/settings_store.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "shell/login/passwords.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string setting = argc == 3 ? argv[2] : "";
    if (setting != shell::AdminCodeSetting && setting != shell::CenterCodeSetting &&
        setting != "JOBGROUPCODE") {
        std::fprintf(stderr, "usage: %s GLOBAL_BASE ADMINCODE|CENTERCODE|JOBGROUPCODE < code\n", argv[0]);
        return 2;
    }
    // The settings store is made in the program folder: without the folder there is nothing to set.
    const std::filesystem::path base(argv[1]);
    const std::filesystem::path folder = base.has_parent_path() ? base.parent_path() : ".";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "%s: no program folder %s\n", argv[0], folder.c_str());
        return 2;
    }
    std::string code;
    std::getline(std::cin, code);
    if (rt::clip(code).empty()) {
        std::fprintf(stderr, "%s: an empty code is not set\n", argv[0]);
        return 2;
    }
    lib::Installation installation;
    lib::setStoreBases(argv[1], argv[1]);
    bool done = false;
    rt::start([&] {
        shell::setAccessCode(setting, code);
        done = shell::secretMatches(code, lib::Glo(setting));
    });
    rt::processUntil([&] { return done; }, 5000);
    if (!done) {
        std::fprintf(stderr, "%s: the code could not be stored\n", argv[0]);
        return 1;
    }
    std::printf("%s stored as a salted hash in the global settings %s.G\n", setting.c_str(), argv[1]);
    return 0;
}
