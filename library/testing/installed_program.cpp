/*
 * Gives a test a fresh temporary data folder with a lib::Installation over it, and takes both away
 * again. install() first undoes an earlier install, then points the data settings at the new
 * folder before it builds the installation. A set installation_ is what tells uninstall() that
 * there is something to undo.
 */
#include "library/testing/installed_program.h"

#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/stores/library_tables.h"
#include "runtime/data/data_session.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testdata {

InstalledProgram::InstalledProgram() = default;

InstalledProgram::~InstalledProgram()
{
    uninstall();
}

void InstalledProgram::install(std::string_view kind, std::vector<lib::InstallationPart> parts)
{
    uninstall();
    // mkdtemp() replaces the six X's in place, so after it pattern is the real folder's path.
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("yarven-" + std::string(kind) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("no temporary folder for the test");
    folder = pattern + "/";
    data::MainProgramEnd();
    data::clearTableFileNames();
    lib::clearLibraryTableFileNames();
    rt::setDataWorkFolder(folder);
    rt::setWorkingDataFiles({});
    installation_ = std::make_unique<lib::Installation>(std::move(parts));
}

void InstalledProgram::uninstall()
{
    if (!installation_)
        return;
    installation_.reset();
    std::error_code ec;
    // With ec a failed removal does not throw, which the destructor calling this relies on.
    std::filesystem::remove_all(folder, ec);
}

} // namespace testdata
