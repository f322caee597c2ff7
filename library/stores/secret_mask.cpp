/*
 * Hides passwords behind stars before a setting's value is shown or copied. shownParameterValue
 * picks by the parameter's name whether to mask the whole value, mask part of it through
 * maskServer, or leave it alone. parameterClipboardText sends the record's value through the same
 * choice, so both outputs agree.
 */
#include "library/stores/secret_mask.h"

#include "runtime/data/record_buffer.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace lib {
namespace {

std::string stars(std::string_view text)
{
    return std::string(rt::charCount(text), '*');
}

// Masks the values of the password keys of a "key=value;..." connection string.
std::string maskConnectionString(std::string_view value)
{
    std::string out;
    std::size_t start = 0;
    // Equality lets an empty last part be visited too; the pass that ends at value.size() sets
    // start beyond it, which stops the loop. "UID=sa;PWD=abc" runs as two parts and gives
    // "UID=sa;PWD=***".
    while (start <= value.size()) {
        const std::size_t end = std::min(value.find(';', start), value.size());
        std::string_view part = value.substr(start, end - start);
        const std::size_t eq = part.find('=');
        if (eq != std::string_view::npos) {
            const std::string key = rt::upperText(rt::clip(part.substr(0, eq)));
            const std::string_view trimmedKey =
                std::string_view(key).substr(std::min(key.find_first_not_of(' '), key.size()));
            if (trimmedKey == "PWD" || trimmedKey == "PASSWORD") {
                out += std::string(part.substr(0, eq + 1)) + stars(part.substr(eq + 1));
                // The masked text is already in out; emptying part keeps the append below from
                // adding the password in clear.
                part = {};
            }
        }
        out += part;
        if (end < value.size())
            out += ';';
        start = end + 1;
    }
    return out;
}

std::string maskServer(std::string_view value)
{
    if (value.find('=') != std::string_view::npos)
        return maskConnectionString(value);
    // "server,database,user,password": the fourth element.
    std::size_t at = 0;
    // Moves at just past the third comma: in "srv,db,sa,abc" it goes 4, 7, 10, and the stars cover
    // 10 to 13. With fewer than three commas there is no fourth element and the value comes back
    // unchanged.
    for (int comma = 0; comma < 3; ++comma) {
        at = value.find(',', at);
        if (at == std::string_view::npos)
            return std::string(value);
        ++at;
    }
    const std::size_t end = std::min(value.find(',', at), value.size());
    return std::string(value.substr(0, at)) + stars(value.substr(at, end - at)) +
           std::string(value.substr(end));
}

} // namespace

std::string shownParameterValue(std::string_view name, std::string_view value)
{
    // A blank name gives npos, for which substr would throw, so it is treated as an empty name.
    const std::size_t first = name.find_first_not_of(' ');
    const std::string n =
        first == std::string_view::npos ? std::string() : rt::upperText(rt::clip(name.substr(first)));
    if (n == "PASSW")
        return stars(rt::clip(value));
    if (n == "SERVER")
        return maskServer(value);
    return std::string(value);
}

std::string parameterClipboardText(const rt::Record& record)
{
    const rt::TableDescription& d = record.description();
    std::string text;
    for (const char* label : {"P_:NAME", "P_:DSC", "P_:TYP", "P_:FRM"}) {
        const int f = d.fieldIndex(label);
        text += rt::fixedString(record.text(f), d.fields[std::size_t(f)].size);
    }
    std::string name;
    record.text("P_:NAME", name);
    std::string value;
    record.text("P_:VAL", value);
    return text + shownParameterValue(name, value);
}

} // namespace lib
