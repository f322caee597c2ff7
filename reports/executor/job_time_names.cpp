// The job-time names and the run's formula functions, and their supply to the vocabulary.
#include "reports/executor/job_time_names.h"
#include "reports/executor/run_output.h"
#include "reports/executor/run_output_detail.h"

#include "data/directory/table_directory.h"
#include "library/sql/recordset_registry.h"
#include "reports/blob_functions.h"
#include "reports/formula_functions.h"
#include "reports/vocabulary.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

namespace reports::executor {

using namespace detail;

namespace {

// Null when columnAt finds no entry for the number. TD, TDN and TDF then answer an empty text, and
// GrTS its own call.
ColumnEntry* column(std::string_view n)
{
    return columnAt(int(lib::textNumber(n)));
}

} // namespace

// HTML output is asked first, so a page gets the no-break space and line end even with YESXLS set.
// Only text output uses the Excel marker or the single space.
std::string LF()
{
    if (htmlOutput())
        return "\u00A0\r\n";
    if (!rt::blank(runOutput().settings.YESXLS))
        return "&LF&";
    return " ";
}

// TD gives the entry's stored value as it is, while TDF gives it through cellText.
std::string TD(std::string_view n)
{
    const ColumnEntry* entry = column(n);
    return entry ? entry->TVAL : std::string();
}

// The title is itself an expression, so it is calculated at each call.
std::string TDN(std::string_view n)
{
    const ColumnEntry* entry = column(n);
    return entry ? CALC(entry->DSCR, "1") : std::string();
}

std::string TDF(std::string_view n)
{
    const ColumnEntry* entry = column(n);
    return entry ? cellText(*entry) : std::string();
}

// A missing column or a level outside 0 to 10 is answered with the call's own text, such as
// GrTS(3,11), so that it shows up in the report.
std::string GrTS(std::string_view n, std::string_view level)
{
    const ColumnEntry* entry = column(n);
    const bool numeric = rt::readsAsNumber(level);
    const long l = lib::textNumber(level);
    if (!entry || !numeric || l < 0 || l > 10)
        return "GrTS(" + std::string(n) + "," + std::string(level) + ")";
    // The totals lie one place higher than the level: level 0 reads element 1 and level 10 reads
    // element 11.
    return rt::numberText(entry->GTSP[std::size_t(l + 1)]);
}

namespace {

std::string recordsetValue(std::string_view recordset, std::string_view field, std::string_view property,
                           std::string_view operation, std::string_view value)
{
    const std::string_view rs = rt::clip(lib::trimLeft(recordset));
    const long n = lib::textNumber(rs);
    // A recordset number that cannot be used is answered with the permitted range as text.
    if (!rt::readsAsNumber(rs) || n < 1 || n > 9)
        return "1..9";
    const std::string number = std::to_string(lib::sql::RecordsetNumberBase + n);
    // GET and PUT go to Bado under the shifted number, before the look for a held recordset. Only
    // the property reads below need one that is held and open.
    if (operation == "GET")
        return Bado(number, field, "");
    if (operation == "PUT") {
        Bado(number, field, value);
        return "";
    }
    lib::sql::HeldRecordset* held = lib::sql::heldRecordset(lib::sql::RecordsetNumberBase + n);
    if (!held || !held->recordset.isOpen())
        return "";
    const lib::sql::Recordset& r = held->recordset;
    const std::string_view f = rt::clip(lib::trimLeft(field));
    // A field of digits only is a position from 1, so "3" reads index 2 and "0" gives -1, which
    // the range test below turns into an empty text. Anything else is looked up as a column name.
    const int index = !f.empty() && f.find_first_not_of("0123456789") == std::string_view::npos
                          ? int(lib::textNumber(f)) - 1
                          : r.columnIndex(f);
    // A property the recordset cannot give reads as an empty text.
    if (index < 0 || index >= r.fieldCount())
        return "";
    if (property == "Name")
        return r.column(index).name;
    if (property == "Type")
        return std::to_string(r.column(index).type);
    // A property other than Name and Type reads the value, which is how S_ gets it with "Value".
    return std::string(r.value(index));
}

} // namespace

std::string RecordsetField(std::string_view recordset, std::string_view field, std::string_view property,
                           std::string_view operation, std::string_view value)
{
    std::string result = recordsetValue(recordset, field, property, operation, value);
    // A failure text is emptied here, so the formulas see a missing property as an empty text.
    if (result.starts_with("GetPropertyFailed"))
        result.clear();
    return result;
}

// The text is only queued and the formula itself answers an empty text, so the call adds nothing
// to its column. A kind not listed is ignored.
std::string Writeln(std::string_view kind, std::string_view mode, std::string_view text)
{
    RunOutput& out = runOutput();
    if (!rt::blank(out.settings.NOREPORT))
        return "";
    const lib::JobState& job = lib::jobState();
    const std::string k(rt::clip(lib::trimLeft(rt::upperText(kind))));
    // For A, B, TA and TB a mode of "0" switches the line off. For SA and SB the mode is the level
    // that STS must match.
    const bool notZero = rt::clip(mode) != "0";
    bool queued = false;
    if (k == "A" || k == "B") {
        queued = notZero && job.TS == 0;
    } else if (k == "SA" || k == "SB") {
        queued = job.TS == 1 && lib::textNumber(mode) == job.STS;
        // Set even when the text is not queued, for example because STS is at another level.
        out.prnNO = 1;
    } else if (k == "TA" || k == "TB") {
        queued = notZero && job.TS == 2;
        out.prnNO = 1;
    }
    // The entry keeps STS and NC as they are at the time of the call.
    if (queued)
        out.WritelnQueue.push_back(
            {rt::fixedCString(rt::clip(kind), 5), job.STS, job.NC, rt::fixedCString(text, 8001)});
    return "";
}

// Only the name COL has an effect; other names are passed over, and the answer is an empty text
// either way.
std::string SETPAR(std::string_view name, std::string_view value)
{
    if (rt::upperText(rt::clip(lib::trimLeft(name))) == "COL") {
        std::string& sheet = runOutput().settings.SHEET_XLS;
        // Padding to 40 characters makes the fixed places below exist. The first 8 are kept, the
        // next 4 take the value, and the last 28 are kept. A value of "7" is filled up with blanks
        // to 4, so the rest does not shift.
        sheet = rt::fixedString(sheet, 40);
        sheet = rt::charSlice(sheet, 0, 8) + rt::fixedString(rt::firstChars(value, 4), 4) + rt::charSlice(sheet, 12, 28);
        sheet = std::string(rt::clip(sheet));
    }
    return "";
}

std::string MakeTAB(std::string_view flag)
{
    // The second call is made only for numbers whose first call answers with a text.
    for (int n = 1; n <= 1000; ++n) {
        const std::string number = std::to_string(n);
        if (!data::TableDirectory("", number, 1, 0).empty())
            data::TableDirectory("", number, 0, 0);
    }
    // A flag that is not blank adds the numbers -20 to -1; 0 is in neither range. The flag is
    // returned unchanged.
    if (!rt::blank(flag))
        for (int n = -20; n <= -1; ++n) {
            const std::string number = std::to_string(n);
            if (!data::TableDirectory("", number, 1, 0).empty())
                data::TableDirectory("", number, 0, 0);
        }
    return std::string(flag);
}

// Supplying and withdrawing use the same list: without supply each name is set to an empty
// function, so a name added here is withdrawn as well. The functions index their parameters
// directly, so the list passed in must already be filled up to the highest index used.
void supplyRunFunctions(bool supply)
{
    const auto set = [supply](std::string_view name, FormulaFunction f) {
        setFormulaFunction(name, supply ? std::move(f) : FormulaFunction());
    };
    set("GrCount", [](Params p) { return GrCount(p[0]); });
    set("CountNS", [](Params p) { return CountNS(p[0]); });
    set("PrnNO", [](Params p) { return PrnNO(p[0]); });
    set("LF", [](Params) { return LF(); });
    set("TD", [](Params p) { return TD(p[0]); });
    set("TDN", [](Params p) { return TDN(p[0]); });
    set("TDF", [](Params p) { return TDF(p[0]); });
    set("GrTS", [](Params p) { return GrTS(p[0], p[1]); });
    set("S_", [](Params p) { return RecordsetField(p[0], p[1], "Value", "", ""); });
    set("SN_", [](Params p) { return RecordsetField(p[0], p[1], "Name", "", ""); });
    set("ST_", [](Params p) { return RecordsetField(p[0], p[1], "Type", "", ""); });
    set("SB_", [](Params p) { return RecordsetField(p[0], p[1], "", "GET", ""); });
    set("SV_", [](Params p) { return RecordsetField(p[0], p[1], "", "PUT", p[2]); });
    set("Writeln", [](Params p) { return Writeln(p[0], p[1], p[2]); });
    set("SETPAR", [](Params p) { return SETPAR(p[0], p[1]); });
    set("MakeTAB", [](Params p) { return MakeTAB(p[0]); });
}

} // namespace reports::executor
