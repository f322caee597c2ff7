/*
 * Keeps the physical name of each application table in one process-wide array indexed by table
 * number. SETPATH fills the entries from the declared file names, and tableFileName hands out a
 * reference to an entry, first following an alias to the table it repeats. declaredTables goes the
 * other way, from a file to its tables.
 */
#include "data/directory/table_file_names.h"

#include "data/application_tables.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

#include <array>
#include <span>
#include <stdexcept>

namespace data {
namespace {

// The number of the table whose name variable table `number` uses.
int owner(int number)
{
    const std::optional<TableHeader> t = tableHeader(number);
    if (t && !t->aliasOf.empty())
        return tableNumber(t->aliasOf);
    return number;
}

std::array<std::string, kApplicationTableCount + 1>& nameVariables()
{
    // One element more than there are tables, so that a table number is the index without
    // subtracting 1.
    static std::array<std::string, kApplicationTableCount + 1> names;
    return names;
}

} // namespace

std::string& tableFileName(int number)
{
    if (number < 1 || number > kApplicationTableCount)
        throw std::out_of_range("tableFileName: no table number " + std::to_string(number));
    return nameVariables()[std::size_t(owner(number))];
}

void clearTableFileNames()
{
    for (std::string& name : nameVariables())
        name.clear();
}

std::string tableNameInFile(int number)
{
    const TableHeader t = *tableHeader(owner(number));
    // Only a data file holds tables by name; for other drivers the file is the table.
    if (t.driver != rt::FileDriver::Data || t.nameInFile.empty())
        return {};
    return "\\!" + std::string(t.nameInFile);
}

std::string SETPATH(std::string_view folder, std::string_view kind)
{
    static constexpr std::string_view dict[] = {"BASE_MT.TPS", "USER_MT.TPS"};
    static constexpr std::string_view base[] = {"LPU_MT.TPS", "REG_MT.TPS", "INV_MT.TPS"};
    static constexpr std::string_view temp[] = {"XTEMP.TPS", "TMP.TPS", "TDOS1.BIN"};
    const std::string k = rt::upperText(rt::clip(kind));
    std::span<const std::string_view> files;
    if (k == "DICT")
        files = dict;
    else if (k == "BASE")
        files = base;
    else if (k == "TEMP")
        files = temp;
    else
        return {};
    for (int number = 1; number <= kApplicationTableCount; ++number) {
        const TableHeader t = *tableHeader(number);
        // An alias is passed over because its table's own turn fills the variable they share.
        if (!t.aliasOf.empty())
            continue;
        for (std::string_view file : files) {
            // The file name must match exactly, letter case included.
            if (t.file == file) {
                // Folder D:\, file LPU_MT.TPS and inner name T give D:\LPU_MT.TPS\!T, cut to
                // TableFileNameLength if longer.
                const std::string name = std::string(folder) + std::string(t.file) + tableNameInFile(number);
                nameVariables()[std::size_t(number)] = rt::firstChars(name, TableFileNameLength);
            }
        }
    }
    return {};
}

std::vector<rt::TableInFile> declaredTables(std::string_view file)
{
    std::vector<rt::TableInFile> tables;
    for (int number = 1; number <= kApplicationTableCount; ++number) {
        const TableHeader t = *tableHeader(number);
        if (t.file != file || !t.aliasOf.empty())
            continue;
        const rt::TableDescription& d = *tableByNumber(number);
        // A table declared without an inner name is listed under its label.
        tables.push_back({&d, d.nameInFile.empty() ? d.label : d.nameInFile});
    }
    if (file == "LPU_MT.TPS" || file == "REG_MT.TPS")
        tables.push_back({tableByLabel("VERSIA"), "VERSIA"});
    return tables;
}

} // namespace data
