// The settings text of a BROWSE line and the buttons each mode leaves.
#include "reports/marking_list/marking_list.h"

#include "library/dialogs/job_state.h"
#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

#include <algorithm>

namespace reports::marking {

namespace {

// The field of width characters at from (characters, from 0), blanks cut.
std::string field(std::string_view text, std::size_t from, std::size_t width)
{
    return std::string(rt::trimBlanksAndTabs(rt::charSlice(text, from, width)));
}

// Blank or unreadable text gives none; a fraction is cut off.
int number(std::string_view text, std::size_t from, std::size_t width, int none)
{
    const std::string f = field(text, from, width);
    return f.empty() || !rt::readsAsNumber(f) ? none : int(lib::textNumber(f));
}

} // namespace

// The fields stand at fixed character places, so a shifted text changes all that follows. Rows at
// 2 to 5 reading "12" give ROWMAX 12, while "3" is raised to 5; in the same way a width below 55
// becomes 55. Any character at 26 or 27 switches bold on or the locator off.
MarkingSettings readMarkingSettings(std::string_view param)
{
    MarkingSettings s;
    s.VID = field(param, 0, 2);
    s.ROWMAX = std::max(5, number(param, 2, 4, 5));
    s.COLMAX = std::max(55, number(param, 6, 4, 55));
    s.XDCF = rt::upperText(field(param, 10, 4));
    s.YDCF = rt::upperText(field(param, 14, 4));
    s.XFIX = number(param, 18, 4, 0);
    s.YFIX = number(param, 22, 4, 0);
    s.BLD = !field(param, 26, 1).empty();
    s.NOLC = !field(param, 27, 1).empty();
    s.UPDID = field(param, 28, 20);
    s.FG = number(param, 48, 10, -1);
    s.BG = number(param, 58, 10, -1);
    s.SFG = number(param, 68, 10, -1);
    s.SBG = number(param, 78, 10, -1);
    return s;
}

// Modes 1 and 2 choose one record, 3 to 6 mark several, and 7 leaves only OK. Of these, 1, 3 and 5
// also allow updates, and 3 and 4 allow inverting. A blank mode falls to the last branch and gives
// updates alone, while "8" adds invert, reset and OK but no select button.
ModeButtons modeButtons(std::string_view vid)
{
    const std::string v(rt::clip(vid));
    ModeButtons b;
    if (v == "1" || v == "2") {
        b.select = true;
        b.updates = v == "1";
    } else if (v == "3" || v == "4" || v == "5" || v == "6") {
        b.select = b.marks = true;
        b.invert = v == "3" || v == "4";
        b.reset = b.ok = true;
        b.updates = v == "3" || v == "5";
    } else if (v == "7") {
        b.ok = true;
    } else {
        // "0" and anything else: updates; the marking buttons only for values above 7.
        const bool above = rt::readsAsNumber(v) && lib::textNumber(v) > 7;
        b.invert = b.reset = b.ok = above;
        b.updates = true;
    }
    return b;
}

} // namespace reports::marking
