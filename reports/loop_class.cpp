/*
 * Lets formulas walk the rows of one table across separate calls, one row for each NEXT. USE and
 * the settings only collect table names and texts; the first NEXT opens the table through start
 * and builds the view, and later ones read on from where that view stands. The order therefore has
 * to be given before the first NEXT. Once the view is closed, by CLOSE, by a failed opening or by
 * the end of the rows, ended_ makes NEXT answer "33" from then on, while the opened table is held
 * until the object is destroyed.
 */
#include "reports/loop_class.h"

#include "data/directory/table_directory.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/text_helpers.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/data_view.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/runtime_texts.h"
#include "runtime/values/text.h"

namespace reports {
namespace {

constexpr const char* EndOfData = "33";
constexpr std::size_t SettingWidth = 254; // CSTRING(255)
constexpr std::size_t SettingNameWidth = 49;

// The settings by the word that sets them, as an operation and as a name of the settings text.
struct Setting {
    std::string_view word;
    std::string LoopCLS::*field;
};
constexpr Setting Settings[] = {
    {"STOP", &LoopCLS::STOPFLT},  {"FILTER", &LoopCLS::NEXTFLT}, {"VFILTER", &LoopCLS::VIEWFLT},
    {"ORDER", &LoopCLS::ORDERBY}, {"GROUP", &LoopCLS::GROUPBY},
};

// Gives a null member pointer for an unknown word: operate answers that with an error text, while
// the INIT text passes over such a name silently.
std::string LoopCLS::*settingNamed(std::string_view word)
{
    for (const Setting& s : Settings)
        if (s.word == word)
            return s.field;
    return nullptr;
}

} // namespace

LoopCLS::LoopCLS() = default;

LoopCLS::~LoopCLS()
{
    // The view reads from the table, so it goes before the table is given back. OP is 1 only when
    // start opened one.
    view_.reset();
    if (OP == 1)
        data::TableDirectory("", opened_, 0);
    OP = 0;
}

std::string LoopCLS::operate(std::string_view op, std::string_view parameter)
{
    const std::string word = rt::upperText(rt::clip(op));
    if (word == "NEXT")
        return next();
    if (word == "INIT")
        return settings(parameter);
    if (word == "USE")
        return use(parameter);
    if (word == "CLOSE") {
        if (view_ && view_->isOpen()) {
            view_->close();
            ended_ = true;
        }
        return "";
    }
    if (std::string LoopCLS::*field = settingNamed(word)) {
        // A blank parameter only asks for the present value, so a setting cannot be emptied this
        // way; INIT assigns a blank value too.
        if (!blank(parameter))
            this->*field = rt::firstChars(parameter, SettingWidth);
        return this->*field;
    }
    setERR("LoopCLS." + word + " - неизвестное действие с CLASS");
    return "";
}

std::string LoopCLS::use(std::string_view table)
{
    if (blank(table))
        return "Нет параметра!";
    if (data::TableDirectory("BIND", table).empty())
        return "Error USE! " + std::string(table);
    QSEL.push_back(data::currentTable());
    return "";
}

// "name:=value;name:=value": items split at ";" and each into name and value at ":=", outside
// apostrophes and exactly as they stand; the first blank item ends the text.
std::string LoopCLS::settings(std::string_view text)
{
    TS_("LoopCLS", "");
    for (;;) {
        const std::string item = ScanSTR("LoopCLS", text, ";", "'");
        if (blank(item))
            break;
        // The inner scan runs under its own name, so splitting an item does not disturb the place
        // of the outer scan in the whole text.
        TS_("LoopCLS1", "");
        const std::string name = ScanSTR("LoopCLS1", item, ":=", "'");
        const std::string value = ScanSTR("LoopCLS1", item, ":=", "'");
        TS_("LoopCLS1", "");
        const std::string key = rt::upperText(rt::clip(rt::firstChars(name, SettingNameWidth)));
        if (std::string LoopCLS::*field = settingNamed(key))
            this->*field = rt::firstChars(value, SettingWidth);
    }
    TS_("LoopCLS", "");
    return "";
}

// Opens the first table named by USE and sets up its view with the filter and the order; the
// loop's counters and the job state's start from 0.
bool LoopCLS::start()
{
    if (QSEL.empty())
        return false;
    const std::string label(rt::clip(QSEL.front().LABEL1));
    if (data::TableDirectory("", label, 1).empty())
        return false;
    rt::TableCopy* table = data::currentTable().FILE1;
    if (!table || !table->isOpen()) {
        data::TableDirectory("", label, 0); // a file that only its own driver opens
        return false;
    }
    // Set before the view is opened, so the destructor gives the table back even when the filter,
    // the order or the opening fails below.
    OP = 1;
    opened_ = label;
    ABSPOS = 0;
    COUNT = 0;
    lib::JobState& job = lib::jobState();
    job.COUNT = 0;
    job.ABSPOS = 0;

    view_ = std::make_unique<rt::DataView>(*table);
    if (!blank(VIEWFLT))
        view_->setFilter([this] { return !Filtr(VIEWFLT).empty(); });
    std::vector<rt::ViewOrder> terms;
    int rc = 0;
    // An order that cannot be parsed ends the loop with an error instead of walking the rows
    // unsorted.
    if (!blank(ORDERBY) && !rt::parseViewOrder(table->description(), std::string(trimmed(ORDERBY)), terms))
        rc = rt::DataErr::Unsupported;
    if (rc == 0) {
        view_->setOrder(std::move(terms));
        rc = view_->open();
    }
    if (rc == 0)
        rc = view_->setStart();
    if (rc != 0) {
        setERR(std::to_string(rc) + " " + rt::errorText(rc));
        view_->close();
        ended_ = true;
        return false;
    }
    return true;
}

std::string LoopCLS::finish()
{
    view_->close();
    ended_ = true;
    return EndOfData;
}

std::string LoopCLS::next()
{
    if (ended_)
        return EndOfData;
    // When no table could be opened, OP and ended_ stay as they were, so a later USE and NEXT can
    // still start the loop.
    if (OP == 0 && !start())
        return EndOfData;
    for (;;) {
        if (view_->next() != 0)
            return finish();
        if (Filtr(STOPFLT) == "1") // a blank stop condition gives "2": it never stops the loop
            return finish();
        // The row that meets the stop condition is not counted. With five rows read before it and
        // three of them passing, COUNT is 5, while ABSPOS and the job state's COUNT are 3.
        ++COUNT;
        const std::string passes = Filtr(NEXTFLT);
        if (passes == "1" || passes == "2") {
            ++ABSPOS;
            lib::jobState().COUNT = ABSPOS;
            return "";
        }
    }
}

void registerLoopClass(bool known)
{
    registerClassKind("LOOP",
                      known ? ClassFactory([] { return std::make_unique<LoopCLS>(); }) : ClassFactory());
}

} // namespace reports
