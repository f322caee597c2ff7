// Connection descriptions and the ODBC connection strings made of them. A description is
// "server,database[,user,password]" (the server names a data source of the ODBC configuration,
// which says which driver and host) or a whole connection string ("Driver=SQLite3;Database=…;");
// blank stands for the global setting SERVER, which is used as it stands, never evaluated.
//
// The password travels only inside the connection string handed to the driver: the texts of this
// module that reach ERR carry it masked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lib::sql {

// The formula function CnSTR: the description normalised by ParamValue and evaluated quietly (a
// text that is no formula stands for itself); blank: SERVER. Gives '' when no server is named;
// else with a blank form the open call "Open('" + string + "')" (apostrophes doubled), with a
// non-blank form the bare connection string.
std::string CnSTR(std::string_view description, std::string_view form);

// What a connection is opened with: the string, the open call that keys the pool, and the password
// inside the string (hidden from error texts). Empty strings when no server is named.
struct ConnectionTarget {
    std::string connectionString;
    std::string openCall;
    std::string password;
};
ConnectionTarget connectionTarget(std::string_view description);

// A text evaluated quietly as a formula through the thread's bound CALC: its value, or the text
// itself when it is no valid formula or the vocabulary is not bound.
std::string quietValue(const std::string& text);
// Calls a function of the formula vocabulary by its name in the thread's scope (library/ does not
// include the formula engine); '' when the thread has no such function.
std::string callVocabulary(std::string_view name, const std::vector<std::string>& params);

// The provider name the library compares: the server's DBMS name in capitals, 8 characters; a SQL
// Server counts as "SQLOLEDB".
std::string providerName(std::string_view dbmsName);

} // namespace lib::sql
