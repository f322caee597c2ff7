// The dictionaries of money: the sources of financing (FIN), listed by name, and the federal
// procurement programmes (FIN2), arranged by hand. Records no longer used are marked deleted; a
// programme can still be removed for good through its form.
#include "dictionaries/dictionary_colours.h"
#include "dictionaries/dictionary_procedures.h"

#include "library/dialogs/date_dialogs.h"
#include "library/dictionary/dictionary.h"
#include "runtime/windows/window.h"

namespace dict {

using lib::FieldKind;

namespace {

// The calendar buttons of the programme's form: each opens the calendar on its field's date and
// keeps the date chosen.
bool calendarButtons(lib::RecordForm& form, const rt::Event& ev)
{
    // A button press arrives as Accepted; other events go back to the form unanswered.
    if (ev.number != rt::event::Accepted)
        return false;
    rt::Window& w = form.window();
    // Each button is paired with the date field it serves. The button names must match those in
    // the form's description below, or the press is not recognised.
    for (const auto& [button, field] :
         {std::pair{"?DNCalendar", "F2:DN"}, std::pair{"?DKCalendar", "F2:DK"}}) {
        if (ev.control != w.controlNumber(button))
            continue;
        const int entry = form.fieldControl(field);
        // The calendar starts from what the control shows now, including a date typed but not yet
        // saved, and its answer goes back into the control, not straight into the record.
        w.setValue(entry, lib::UserDate(w.value(entry)));
        // The cursor goes to the date field, so the user continues from there and not from the
        // button.
        w.select(entry);
        return true;
    }
    return false;
}

} // namespace

const lib::DictionaryDescription& financingSources()
{
    // Built once, on the first call; later calls return the same object.
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "FIN";
        d.rightsArea = "DICT";
        d.browseProcedure = "BRFIN";
        d.formProcedure = "UPFIN";
        d.browseTitle = "Источники финансирования";
        d.columns = {{"Источник финансирования", "F1:NAME", "@s80"},
                     {"Код", "F1:COD", "@n3b"},
                     {"Удален", "F1:DEL", "@n4b"}};
        d.orders = {{"F1:KNAME", "F1:NAME"}};
        // A record with F1:DEL set shows its name in red, selected or not; -1 leaves the
        // background as it is.
        d.colours = {{"F1:DEL", colour::Red, -1, colour::Red, -1, "F1:NAME"}};
        d.levelHidesExtras = true;
        // Deleting here only sets F1:DEL, so records that refer to the source still find it. The
        // programmes below use MarkOrDelete, which also allows a real removal.
        d.deletionMark = lib::DeletionMark::Mark;
        d.markField = "F1:DEL";
        d.showDeletedCaption = "Показать удаленные";
        d.locator = true;
        d.form.title = "Источники финансирования";
        // The code is read-only because the numbering below supplies it for a new record.
        d.form.fields = {{.prompt = "Код:", .field = "F1:COD", .picture = "@n3b", .readOnly = true},
                         {"Источник финансирования:", "F1:NAME", "@s80"},
                         {"Удален", "F1:DEL", "", FieldKind::Check}};
        d.form.numbering = {{"F1:KCOD", "F1:COD"}};
        d.form.viewRule = lib::ViewRule::Level;
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& procurementProgrammes()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "FIN2";
        d.rightsArea = "DICT";
        d.browseProcedure = "BRFIN2";
        d.formProcedure = "UPFIN2";
        d.browseTitle = "Программы закупки (федеральная)";
        d.columns = {{"Программа закупки", "F2:NAME", "@s255", "F2:LVL"},
                     {"Начало", "F2:DN", "@d6.b"},
                     {"Срок", "F2:DK", "@d6.b"},
                     {"Объем финансирования (тыс.руб.)", "F2:OBF", "@n_15_.3b"},
                     {"Комментарий", "F2:COMM", "@s255"},
                     {"Код", "F2:COD", "@n04"},
                     {"п/п", "F2:PP", "@n4"},
                     {"Не выбирать", "F2:NS", "@n1"},
                     {"Удален", "F2:DEL", "@n4"}};
        // The browse runs by the same key that the reordering uses, so one step up or down
        // exchanges a programme with the row shown next to it.
        d.orders = {{"F2:KPP", "F2:PP"}};
        // Two marks, two looks: F2:DEL turns the name red and leaves the background, F2:NS puts it
        // in black on grey. The grey goes with notSelectableField below, so the look and the
        // refusal to choose rest on the same field.
        d.colours = {{"F2:DEL", colour::Red, -1, colour::Red, -1, "F2:NAME"},
                     {"F2:NS", -1, colour::Grey, colour::Black, colour::Grey, "F2:NAME"}};
        d.levelHidesExtras = true;
        d.deletionMark = lib::DeletionMark::MarkOrDelete;
        d.markField = "F2:DEL";
        d.showDeletedCaption = "Показать удаленные";
        d.notSelectableField = "F2:NS";
        d.reorderKey = "F2:KPP";
        d.reorderField = "F2:PP";
        d.reorderSeconds = 10;
        d.upIcon = "Up11.ico";
        d.downIcon = "Do11.ico";
        d.resizer = lib::DictionaryResizer::Proportional;
        // The four numbers are the shares of the window's growth taken by left, top, width and
        // height. If the window becomes 100 wider and 50 higher, the list gains 100 and 50, the
        // edit buttons move 50 down, and the close button moves 100 right and 50 down. A new
        // button under the list needs its own entry.
        d.shares = {{"?List", 0, 0, 1, 1},   {"?Reorder", 0, 1, 0, 0}, {"?ShowDeleted", 0, 1, 0, 0},
                    {"?Select", 0, 1, 0, 0}, {"?Insert", 0, 1, 0, 0},  {"?Change", 0, 1, 0, 0},
                    {"?Delete", 0, 1, 0, 0}, {"?Close", 1, 1, 0, 0}};
        d.form.title = "Программы закупки (федеральная)";
        // The code is read-only, but the place can be edited, so a programme can be moved far by
        // typing a number as well as step by step in the browse.
        d.form.fields = {
            {.prompt = "Код :", .field = "F2:COD", .picture = "@n4b", .readOnly = true},
            {.prompt = "N п/п:",
             .field = "F2:PP",
             .picture = "@n4b",
             .kind = FieldKind::Spin,
             .beside = true},
            {.prompt = "Уровень:",
             .field = "F2:LVL",
             .picture = "@n4b",
             .kind = FieldKind::Spin,
             .beside = true},
            {.prompt = "Не выбирать", .field = "F2:NS", .kind = FieldKind::Check, .beside = true},
            {"Программа закупки:", "F2:NAME", "@s255"},
            {"Начало:", "F2:DN", "@d6.b"},
            {.prompt = "...",
             .kind = FieldKind::Button,
             .name = "?DNCalendar",
             .tip = "Календарь",
             .beside = true},
            {.prompt = "Срок:", .field = "F2:DK", .picture = "@d6.b", .beside = true},
            {.prompt = "...",
             .kind = FieldKind::Button,
             .name = "?DKCalendar",
             .tip = "Календарь",
             .beside = true},
            {"Объем финансирования, млн. руб. :", "F2:OBF", "@n_15_.3b"},
            {.prompt = "Отметка удаления", .field = "F2:DEL", .kind = FieldKind::Check, .beside = true},
            {"Комментарий:", "F2:COMM", "@s255"},
            {"Основание для разработки:", "F2:OSN", "@s255"}};
        // A new programme gets two numbers, each by its own key: its code, and its place in the
        // order kept by hand.
        d.form.numbering = {{"F2:KCOD", "F2:COD"}, {"F2:KPP", "F2:PP"}};
        d.form.viewRule = lib::ViewRule::Level;
        // Connects the two "..." buttons of the form to calendarButtons; the description itself
        // gives them only a name and a tip.
        d.hooks.formEvent = calendarButtons;
        return d;
    }();
    return d;
}

} // namespace dict
