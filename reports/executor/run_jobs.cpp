#include "reports/executor/run_jobs.h"

#include "reports/executor/run_output.h"

#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

#include <cstdlib>

namespace reports::executor {
namespace {

std::int64_t number(std::string_view text)
{
    const std::string digits(rt::trimBlanksAndTabs(text));
    return std::strtoll(digits.c_str(), nullptr, 10);
}

} // namespace

JobKey parseJobKey(std::string_view key)
{
    JobKey parsed;
    std::string_view rest = key;
    for (int element = 1; element <= 4; ++element) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        switch (element) {
        case 1: parsed.group = number(item); break;
        case 2: parsed.subgroup = number(item); break;
        case 3: parsed.number = number(item); break;
        default: parsed.kind = std::string(rt::trimBlanksAndTabs(item)); break;
        }
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return parsed;
}

void SetOutputKind(std::string_view kind)
{
    lib::JobState& js = lib::jobState();
    js.clear();
    const glo::ProcessGlobals& g = glo::process();
    RunOutput& out = runOutput();
    const std::string_view browser = rt::clip(g.EDITNAME3);
    if (kind == "E") {
        const std::string_view excel = rt::clip(g.EDITNAME1);
        out.viewer = std::string(excel);
        const bool template_ = !rt::clip(out.settings.YESXLS).empty() &&
                               rt::upperText(excel).find("EXCEL") != std::string::npos;
        js.YESHTML = template_ ? 0 : 1;
    } else if (kind == "W") {
        out.viewer = std::string(rt::clip(g.EDITNAME2));
        js.YESHTML = 1;
    } else if (kind == "T") {
        out.viewer = std::string(rt::clip(g.EDITNAME4));
        js.YESHTML = 0;
    } else if (kind.empty()) {
        out.viewer.clear();
        js.YESHTML = 0;
        return;
    } else { // "H" and any other kind
        out.viewer = std::string(browser);
        js.YESHTML = 1;
    }
    if (out.viewer.empty()) {
        out.viewer = std::string(browser);
        js.YESHTML = 1;
    }
}

} // namespace reports::executor
