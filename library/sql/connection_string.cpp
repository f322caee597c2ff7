/*
 * Turns a connection description, or the setting SERVER when the description is blank, into an
 * ODBC connection string, the open call that identifies it and the password to mask.
 * connectionTarget does the work: it normalises and evaluates the text, tells "server,database"
 * from a whole string and quotes the parts through connectionValue. CnSTR hands one of the two
 * resulting texts to formulas. Evaluation goes through the thread's bindings, so the result
 * depends on the calling thread.
 */
#include "library/sql/connection_string.h"

#include "library/dialogs/job_state.h"
#include "library/functions/shared_functions.h"
#include "library/sql/odbc_connection.h"
#include "library/sql/sql_functions.h"
#include "library/startup/start_app.h"
#include "runtime/expressions/bindings.h"
#include "runtime/values/text.h"

#include <algorithm>
#include <array>
#include <span>

namespace lib::sql {
namespace {

constexpr std::size_t DescriptionWidth = 511;

// A CR LF pair becomes one blank; a CR or LF alone stays.
std::string withoutLineBreaks(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += ' ';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string element(int n, const std::string& text, std::size_t width)
{
    std::string e = lib::CarCdr(std::to_string(n), text, ",");
    return rt::firstChars(rt::clip(trimLeft(e)), width);
}

// The value of a PWD= or PASSWORD= keyword of a whole connection string (braced or bare).
std::string passwordInside(std::string_view text)
{
    // Positions found in this copy index the original text, which keeps the password's case, so
    // upperText must not change the length.
    const std::string upper = rt::upperText(text);
    for (std::string_view keyword : {"PWD=", "PASSWORD="}) {
        for (std::size_t at = upper.find(keyword); at != std::string::npos;
             at = upper.find(keyword, at + 1)) {
            // Skips a keyword that is the tail of a longer one, as in "XPWD=".
            if (at > 0 && upper[at - 1] != ';' && upper[at - 1] != ' ')
                continue;
            std::size_t from = at + keyword.size();
            if (from < text.size() && text[from] == '{') {
                std::string value;
                for (std::size_t i = from + 1; i < text.size(); ++i) {
                    if (text[i] == '}') {
                        // A doubled brace is one brace of the value: "{a}}b}" gives "a}b".
                        if (i + 1 < text.size() && text[i + 1] == '}') {
                            value += '}';
                            ++i;
                            continue;
                        }
                        break;
                    }
                    value += text[i];
                }
                return value;
            }
            const std::size_t end = text.find(';', from);
            return std::string(
                text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
        }
    }
    return {};
}

std::string openCall(std::string_view connectionString)
{
    return "Open(" + sqlLiteral(connectionString) + ")";
}

} // namespace

std::string callVocabulary(std::string_view name, const std::vector<std::string>& params)
{
    return rt::currentBindings().call(name, params);
}

std::string quietValue(const std::string& text)
{
    const auto binding = rt::currentBindings().find("CALC");
    if (!binding || binding->kind != rt::Binding::Kind::Procedure || !binding->procedure)
        return text;
    return callVocabulary("CALC", {text, "1"});
}

ConnectionTarget connectionTarget(std::string_view description)
{
    ConnectionTarget target;
    std::string text = ParamValue(description);
    bool fromSetting = false;
    if (!text.empty())
        text = rt::firstChars(quietValue(text), DescriptionWidth);
    // A description that evaluates to blank falls back to SERVER as well.
    if (rt::clip(text).empty()) {
        text = std::string(rt::clip(startupGlobals().SERVER));
        fromSetting = true;
    }
    const std::string server = element(1, text, 100);
    if (server.empty())
        return target;
    const std::string database = element(2, text, 100);
    // Without a second element the text is taken as a whole connection string.
    if (database.empty()) {
        target.connectionString = withoutLineBreaks(text);
        if (!fromSetting)
            target.connectionString = quietValue(target.connectionString);
        // Searched after the evaluation, so the password comes from the string the driver gets.
        target.password = passwordInside(target.connectionString);
    } else {
        // "srv,base,me,p;w" ends up as "DSN=srv;DATABASE=base;UID=me;PWD={p;w};".
        target.connectionString =
            "DSN=" + connectionValue(server) + ";DATABASE=" + connectionValue(database) + ";";
        const std::string user = element(3, text, 100);
        if (!user.empty()) {
            // Not read through element, which would strip leading blanks that belong to the
            // password.
            target.password = rt::firstChars(rt::clip(lib::CarCdr("4", text, ",")), 50);
            target.connectionString +=
                "UID=" + connectionValue(user) + ";PWD=" + connectionValue(target.password) + ";";
        }
    }
    // Built from the finished string, so descriptions worded differently share a pooled connection
    // when they resolve to the same string.
    target.openCall = openCall(target.connectionString);
    return target;
}

std::string CnSTR(std::string_view description, std::string_view form)
{
    const ConnectionTarget target = connectionTarget(description);
    return rt::clip(form).empty() ? target.openCall : target.connectionString;
}

std::string providerName(std::string_view dbmsName)
{
    // "PostgreSQL" gives "POSTGRES", "Microsoft SQL Server" gives "SQLOLEDB".
    const std::string upper = rt::upperText(dbmsName);
    if (upper.find("SQL SERVER") != std::string::npos)
        return "SQLOLEDB";
    return rt::firstChars(upper, 8);
}

} // namespace lib::sql
