// The medical personnel: the list "Медицинский персонал" of the frame's menu (BRAA13X) and the same
// list as the appointment form's person picker (BRAA13), both on the dictionary shape over AA13,
// and the person form (UPAA13). The windows edit at every installation level. A new person gets a
// provisional doctor's code ("ИДН" and the time of day in hundredths of a second plus 1) and an
// identifier of its own; the delete routine refuses a person who still has an appointment or a
// device tie and takes the person's responsibility and attestation records along.
#include "operations/operations_procedures.h"

#include "library/dialogs/date_dialogs.h"
#include "library/dialogs/job_state.h"
#include "library/dictionary/dictionary.h"
#include "library/dictionary/dictionary_registry.h"
#include "library/functions/shared_functions.h"
#include "runtime/data/record_buffer.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <string>
#include <string_view>

namespace operations {

namespace {

using lib::FieldKind;

constexpr const char* FindExpression =
    "clip(AA13:FIO) & ' ' & clip(AA13:IM) & ' ' & clip(AA13:OTECH) & ' ' & clip(AA13:IDV)";

bool leapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The day the category-year calendar opens on: today's day and month in the stored year when it
// holds a number other than 0, else today.
std::int32_t categoryCalendarDay(std::string_view storedYear, std::int32_t today)
{
    const rt::CivilDate now = rt::civilDate(today);
    const std::string year(rt::clip(storedYear));
    int number = 0;
    for (char c : year) {
        if (c < '0' || c > '9')
            return today;
        number = number * 10 + (c - '0');
    }
    if (number == 0)
        return today;
    // A year without 29 February opens on the 28th rather than on a day that does not exist.
    const int day = now.month == 2 && now.day == 29 && !leapYear(number) ? 28 : now.day;
    return rt::dayNumber(number, now.month, day);
}

// "Год присвоения категории": the calendar opens at today's day and month in the stored year and
// stores the year of the day chosen; a cancelled calendar changes nothing.
void pickCategoryYear(lib::RecordForm& form)
{
    form.takeFields();
    rt::Record& r = form.record();
    std::string stored;
    r.text("AA13:GODK", stored);
    const std::string day = lib::UserDate(std::to_string(categoryCalendarDay(stored, rt::today())));
    if (lib::jobState().ERR == "1")
        return;
    const std::string chosen(rt::clip(day));
    r.setText("AA13:GODK", chosen.empty() || chosen == "0"
                               ? std::string()
                               : std::to_string(rt::civilDate(std::stoi(chosen)).year));
    form.showRecord();
}

lib::FormDescription personForm()
{
    lib::FormDescription f;
    f.title = "Медицинский работник";
    f.viewRule = lib::ViewRule::None;
    f.fields = {
        {.prompt = "Фамилия:", .field = "AA13:FIO", .picture = "@s50"},
        {.prompt = "Имя:", .field = "AA13:IM", .picture = "@s30"},
        {.prompt = "Пол", .field = "AA13:POL", .kind = FieldKind::Choice, .choices = {"Ж"}, .noChoice = "М"},
        {.prompt = "Отечество:", .field = "AA13:OTECH", .picture = "@s30"},
        {.prompt = "Идентификационный номер (код) врача:", .field = "AA13:IDV", .picture = "@s20"},
        {.prompt = "(По реестру врачей)", .kind = FieldKind::Label, .beside = true},
        {.prompt = "Дата рождения:", .field = "AA13:DR", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BD", .beside = true},
        {.prompt = "Страховой номер ПФ:", .field = "AA13:SNUM", .picture = "@s20", .group = "?GROUP1"},
        {.prompt = "Инн:", .field = "AA13:INN", .picture = "@s20", .group = "?GROUP1"},
        {.prompt = "Дата выдачи сертификата:", .field = "AA13:DVS", .picture = "@d6.b", .group = "?GROUP1"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BD:2", .beside = true, .group = "?GROUP1"},
        {.prompt = "Код квалификационной категории:",
         .field = "AA13:CODK",
         .picture = "@s1",
         .group = "?GROUP1"},
        {.prompt = "Год присвоения категории:", .field = "AA13:GODK", .picture = "@s4", .group = "?GROUP1"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BD:3", .beside = true, .group = "?GROUP1"},
        {.prompt = ".", .kind = FieldKind::Button, .name = "?BCONF"},
        {.prompt = "Примечание:", .field = "AA13:COMM", .picture = "@s255"},
    };
    f.groups = {{"?GROUP1", ""}};
    f.dateButtons = {{"?BD", "AA13:DR"}, {"?BD:2", "AA13:DVS"}};
    f.setParent = [](rt::Record& r) {
        r.setText("AA13:IDV", "ИДН" + std::to_string(rt::clockNow()));
        r.setText("AA13:IDU", lib::NewID(""));
    };
    return f;
}

lib::DictionaryDescription personnel(const char* procedure, bool picker)
{
    lib::DictionaryDescription d;
    d.table = "AA13";
    d.lookupTables = picker ? std::vector<std::string>{"AA12", "AA131"} : std::vector<std::string>{"AA131"};
    d.browseProcedure = procedure;
    d.formProcedure = picker ? "" : "UPAA13";
    d.browseTitle = "Медицинский персонал";
    d.columns = {{"Фамилия", "AA13:FIO", "@s50"},
                 {"Имя", "AA13:IM", "@s30"},
                 {"Отечество", "AA13:OTECH", "@s30"},
                 {"Идентификационный номер (код) врача", "AA13:IDV", "@s20"}};
    if (picker) {
        d.columns.push_back({"Примечание", "AA13:COMM", "@s255"});
        d.columns.push_back({.header = "Уник. код", .field = "AA13:IDU", .picture = "@s40", .hidden = true});
        d.resizer = lib::DictionaryResizer::Window;
    }
    d.orders = {{"AA13:KFIO", "AA13:FIO"}};
    d.locator = true;
    d.levelRule = lib::BrowseLevelRule::None;
    d.levelTestInCallback = false;
    d.findExpression = FindExpression;
    d.form = personForm();
    d.hooks.buildForm = [](lib::RecordForm& form, rt::Window& w) { w.hide(form.groupControl("?GROUP1")); };
    d.hooks.formEvent = [](lib::RecordForm& form, const rt::Event& ev) {
        if (ev.number != rt::event::Accepted)
            return false;
        rt::Window& w = form.window();
        if (ev.control == w.controlNumber("?BCONF")) {
            const int group = form.groupControl("?GROUP1");
            if (w.hidden(group))
                w.unhide(group);
            else
                w.hide(group);
            return true;
        }
        if (ev.control == w.controlNumber("?BD:3")) {
            pickCategoryYear(form);
            return true;
        }
        return false;
    };
    return d;
}

} // namespace

const lib::DictionaryDescription& personnelWindow()
{
    static const lib::DictionaryDescription d = personnel("BRAA13X", false);
    return d;
}

const lib::DictionaryDescription& personPicker()
{
    static const lib::DictionaryDescription d = personnel("BRAA13", true);
    return d;
}

void registerPersonnel()
{
    lib::registerDictionary(personnelWindow);
    lib::registerDictionary(personPicker);
}

} // namespace operations
