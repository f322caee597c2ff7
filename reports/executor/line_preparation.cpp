/*
 * Fills the fields of a line and its block from the numbered parts of SVAL, ready for the levels
 * to be opened. PrepSelect and PrepLookup both begin with PrepFile, because later steps depend on
 * the name and handle kind it sets. They then empty QC, let KeyOrder work on the line, and build
 * SFILTER from QC, so these steps must stay in that order. PrepSQL fills only the recordset
 * settings and takes the name from an earlier PrepFile unless the line is of kind "SQL".
 */
#include "reports/executor/line_preparation.h"

#include "reports/executor/groups.h"
#include "reports/jobs/key_items.h"

#include "data/directory/current_table.h"
#include "library/dialogs/job_state.h"
#include "library/functions/shared_functions.h"
#include "library/startup/work_functions.h"
#include "reports/data_handles.h"
#include "runtime/values/text.h"

#include <algorithm>
#include <string>

namespace reports::executor {

using namespace jobs;

namespace {

// Kept as texts rather than single characters: in UTF-8 the first takes two bytes and the second
// three.
constexpr std::string_view PartSeparator = "·";
constexpr std::string_view ElementSeparator = "‡";
constexpr std::size_t MaxKeyComponents = 10;

std::string part(const LineQueueEntry& line, int n)
{
    return lib::CarCdr(std::to_string(n), line.SVAL, PartSeparator);
}

std::string element(std::string_view text, int n)
{
    return lib::CarCdr(std::to_string(n), text, ElementSeparator);
}

// Both fields are reset first, so a name that does not resolve keeps nothing from an earlier
// preparation. The current handle and current table are read straight after ResolveHandle, before
// another call can change them.
void resolveHandle(LineQueueEntry& line)
{
    line.VID = 0;
    line.FHAND = nullptr;
    if (ResolveHandle("", line.FNAME).empty())
        return;
    line.VID = std::int32_t(currentHandle().kind);
    if (line.VID == HandleVid::Table)
        line.FHAND = data::currentTable().FILE1;
}

} // namespace

// "select(Orders<K1>)" gives OPER "SELECT", FNAME "Orders" and PARAM "K1". Without a "(" the whole
// head is the operation and the name is empty; a missing ")" or ">" takes the rest of the text.
void PrepFile(LineQueueEntry& line)
{
    const std::string head = part(line, 1);
    const std::size_t open = head.find('(');
    line.OPER = rt::clipped(lib::upperText(head.substr(0, open)), 10);
    std::string inside;
    if (open != std::string::npos) {
        const std::size_t close = head.find(')', open + 1);
        inside = head.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    }
    const std::size_t lt = inside.find('<');
    line.FNAME = rt::clipped(lib::trimLeft(inside.substr(0, lt)), 40);
    line.PARAM.clear();
    if (lt != std::string::npos) {
        const std::size_t gt = inside.find('>', lt + 1);
        line.PARAM = rt::clipped(
            inside.substr(lt + 1, gt == std::string::npos ? std::string::npos : gt - lt - 1), 255);
    }
    resolveHandle(line);
    if (line.VID == 0)
        lib::setERR(line.FNAME + " - такой таблицы нет в приложении \"" + lib::Work("APP") + "\"!");
}

void PrepSelect(LineQueueEntry& line, BlockQueueEntry& block)
{
    PrepFile(line);
    const std::string filters = part(line, 3);
    line.VFILTER = element(filters, 1);
    line.FINDBR = element(filters, 2);
    line.NFILTER = part(line, 4);
    line.HFILTER = part(line, 5);

    // Entry 0 is the definition from part 6; entry n belongs to key component n.
    block.QIT = std::make_shared<GroupDefinitions>();
    block.QIT->entries.push_back(readGroupDefinition(part(line, 6), true));

    // A group source has no key of its own, so QC, ORDERS, SFILTER, SORTS and KBRK stay as they
    // were.
    if (line.VID == HandleVid::Group)
        return;
    line.QC.clear();
    line.ORDERS = KeyOrder(line, line.SVAL);
    line.SFILTER = KeyFilter(line.QC, "");
    block.SORTS = std::int16_t(std::min(line.QC.size(), MaxKeyComponents));
    if (block.SORTS >= 1)
        block.KBRK = std::int16_t(block.SORTS - 1);
    // Components 1, 2 and 3 read parts 9, 11 and 13; the tenth and last possible one reads part
    // 27.
    for (int n = 1; n <= block.SORTS; ++n)
        block.QIT->entries.push_back(readGroupDefinition(part(line, 7 + 2 * n), false));
}

void PrepLookup(LineQueueEntry& line)
{
    PrepFile(line);
    line.VFILTER = element(part(line, 3), 1);
    // LookupLine tests only VFILTER and SFILTER, so these two are emptied.
    line.NFILTER.clear();
    line.HFILTER.clear();
    line.QC.clear();
    line.ORDERS = KeyOrder(line, line.SVAL);
    line.SFILTER = KeyFilter(line.QC, "");
}

void PrepSQL(LineQueueEntry& line)
{
    line.RS = RecordsetSource{};
    const std::string settings = part(line, 2);
    line.RS.COMM = rt::firstChars(element(settings, 1), 8000);
    line.RS.CONN = rt::firstChars(element(settings, 2), 512);
    line.RS.CURT = rt::firstChars(element(settings, 4), 10);
    // Two commas with nothing around them are a list of empty elements and count as no setting.
    if (rt::clip(line.RS.CURT) == ",,")
        line.RS.CURT.clear();
    line.RS.CURL = rt::firstChars(element(settings, 5), 3);
    line.RS.BT = rt::firstChars(element(settings, 6), 1);
    line.RS.FLTR = rt::firstChars(element(settings, 8), 255);
    if (rt::clip(line.TYP) == "SQL") {
        const std::size_t open = line.SVAL.find('(');
        line.OPER = rt::clipped(lib::upperText(line.SVAL.substr(0, open)), 10);
        line.FNAME.clear();
        if (open != std::string::npos) {
            const std::size_t close = line.SVAL.find(')', open + 1);
            line.FNAME = rt::clipped(
                line.SVAL.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1),
                40);
        }
        line.VID = ResolveHandle("", line.FNAME).empty() ? 0 : std::int32_t(currentHandle().kind);
    }
    const std::string digits = rt::charSlice(line.FNAME, 4, 3);
    // FNAME must be final by now, since the number is cut from it: the digits "2" give 1102.
    line.RS.RSN = std::int32_t(lib::textNumber(digits) + 1100);
}

} // namespace reports::executor
