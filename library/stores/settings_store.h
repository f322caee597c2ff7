// The settings stores: the system store (the application's global base followed by ".S"), the
// global store (".G") and the local store (the local base followed by ".L"), each a data file
// with the parameter table PROP; the system and global stores also hold the object table ZOBJ.
// All functions take texts and return a text, as formula functions do.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lib {

// The global base (program folder and application name, "/opt/yarven/yarven") and the local base
// (local folder and application name). Set by the library start-up; blank before it, when every
// Prop and Obj call returns '' and touches no file.
const std::string& globalBase();
const std::string& localBase();
void setStoreBases(std::string global, std::string local);

// operation: the store "LOC", "GLO" or "SYS" followed by the verb "GET", "SET", "DEL", "LIST" or
// "EDIT" (letter case and leading blanks ignored). SET creates a missing parameter with the
// description, hidden when hide is not blank (in the global store also a system parameter; every
// parameter the system store gets is one), and otherwise changes only the value. Returns the
// parameter's value after the verb ('' when there is none); an unknown store or verb gives
// "PROP - нет функции ! " followed by the operation.
std::string Prop(std::string_view operation, std::string_view name = {}, std::string_view value = {},
                 std::string_view description = {}, std::string_view hide = {});
std::string Loc(std::string_view name);
std::string Glo(std::string_view name);
std::string Sys(std::string_view name);

// While a guard lives, the settings reads of its thread (Prop "GET", Loc, Glo, Sys) share one read
// transaction of the stores instead of one each. It is ended before a write of a store, before a
// store table is opened and before "EDIT" and "LIST", and begun again by the next read; the guard's
// end ends it. Only around a run of reads with no wait between them and no write of a store file
// through another session: another writer of the stores waits until the transaction ends.
class SettingsReads {
public:
    SettingsReads();
    ~SettingsReads();
    SettingsReads(const SettingsReads&) = delete;
    SettingsReads& operator=(const SettingsReads&) = delete;
};

// The physical name of a store's table: store "LOC", "GLO" or "SYS", table "PROP" or "ZOBJ";
// '' for an unknown store or before the bases are set.
std::string storeTableName(std::string_view store, std::string_view table);

// The formula editor's list of names of the calling thread: four texts a row (call text,
// description, type, picture). Prop "LIST" fills it.
struct FormulaName {
    std::string call, description, type, picture;
};
std::vector<FormulaName>& formulaNameList();

// The parameter list window that Prop "EDIT" opens, given the parameter table's physical name.
// The window is plugged in by the store editors; until then "EDIT" only returns ''.
using PropertyListProcedure = std::function<void(const std::string& propTable)>;
void setPropertyListProcedure(PropertyListProcedure procedure);

} // namespace lib
