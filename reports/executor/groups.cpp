#include "reports/executor/groups.h"

#include "runtime/values/text.h"

namespace reports::jobs {

GroupDefinition readGroupDefinition(std::string_view text, bool wholeSelect)
{
    GroupDefinition d;
    const auto field = [&](std::size_t from, std::size_t width) {
        return std::string(rt::clip(rt::charSlice(text, from, width)));
    };
    d.NUMCOL = field(0, 2);
    d.NOTOT = field(2, 1);
    d.NOTOTHIDE = field(3, 1);
    d.ITOGO = field(4, 100);
    d.EXPITOGO = field(104, 250);
    const std::size_t semicolon = d.EXPITOGO.find(';');
    d.NOST = rt::clip(d.EXPITOGO.substr(0, semicolon));
    d.NOAB = semicolon == std::string::npos ? std::string() : std::string(rt::clip(d.EXPITOGO.substr(semicolon + 1)));
    if (rt::clip(d.NOST).empty())
        d.NOST = DefaultGroupCondition;
    if (rt::clip(d.NOAB).empty())
        d.NOAB = DefaultGroupCondition;
    if (wholeSelect && d.NOST == DefaultGroupCondition)
        d.NOST = d.NOAB = DefaultSelectCondition;
    return d;
}

} // namespace reports::jobs
