// The acts OS-2 of internal movement of fixed assets between departments (AOC2): the organisation,
// the handing-over and receiving departments, the notes and the signatures, with the moved assets
// as lines (os2_lines.cpp).
#include "operations/acts/act_parties.h"
#include "operations/acts/act_shape.h"
#include "operations/acts/acts.h"

#include "library/forms/record_form.h"
#include "library/recordops/record_access.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"

#include <string>

namespace operations::acts {

namespace {

// The names under which fields() creates the three pick buttons and ownEvent() recognises them.
const char* const OrganisationButton = "?BORG";
const char* const ReceiverButton = "?BRECEIVER";
const char* const SenderButton = "?BSENDER";

// Lays out the whole act on a single form, top to bottom in the order of the calls. The
// signatories gathered on the way are used later for their buttons.
ActFields fields()
{
    ActFields f;
    // The group is empty for all fields: this act has no pages, unlike OS-1b.
    const std::string g = "";
    f.entry("Номер документа:", "AOC2:N", "@s20", g)
        .date("Дата составления:", "AOC2:DN", g)
        .entry("ОКПО:", "AOC2:OKPO", "@s11", g)
        .entry("Организация:", "AOC2:NAME", "@s250", g)
        .button(OrganisationButton, g, "Выбрать организацию")
        .entry("Структурное подразделение-сдатчик:", "AOC2:SNAMEC", "@s250", g)
        .button(SenderButton, g, "Выбрать отделение")
        .entry("Структурное подразделение-получатель:", "AOC2:SNAMEP", "@s250", g)
        .button(ReceiverButton, g, "Выбрать отделение");
    // The nine headings go by position with the nine columns of the child list in os2Acts(), so
    // the two lists have to be changed together.
    f.lines(g, {"Номер по порядку", "Комплект", "Наименование", "Дата приобретения (год выпуска, постройки)",
                "Инвентарный номер", "Кол-во", "Цена за единицу", "Цена всего", "Заводской номер"});
    f.entry("Примечание (краткая характеристика технического состояния объекта основных средств):",
            "AOC2:DX1", "@s100", g);
    // Adds AOC2:DX2 to AOC2:DX6 without prompts, as continuation lines of the note begun in
    // AOC2:DX1: six lines in all.
    for (int i = 2; i <= 6; ++i)
        f.entry("", "AOC2:DX" + std::to_string(i), "@s100", g);
    f.entry("Приложение (Тех. док):", "AOC2:PRILOG", "@s500", g);
    f.label("Сдал:", g)
        .signatory("Должность:", "AOC2:DOLS", "AOC2:FIOS", g)
        .entry("Табельный номер:", "AOC2:TBS", "@s60", g)
        .date("Дата:", "AOC2:DS", g);
    f.label("Принял:", g)
        .signatory("Должность:", "AOC2:DOP", "AOC2:FIP", g)
        .entry("Табельный номер:", "AOC2:TBP", "@s60", g)
        .date("Дата:", "AOC2:DP", g);
    f.nameOnly("Главный бухгалтер:", "AOC2:FIOGBP", g);
    return f;
}

// A department from the tree into the act: its subordinate hospital's OKPO (blank without one) and
// its name.
void department(lib::RecordForm& form, char side)
{
    // The side letter completes the field names: 'P' gives AOC2:FOKPOP and AOC2:SNAMEP, 'C' gives
    // AOC2:FOKPOC and AOC2:SNAMEC.
    const std::string s(1, side);
    // subordinateHospital() is evaluated before the AA10 buffer is read. When it finds none, the
    // field is blanked on purpose, so that the code of a department chosen earlier does not
    // remain.
    setFormText(form, "AOC2:FOKPO" + s, subordinateHospital() ? lib::bufferText("AA10", "AA10:FOKPO") : "");
    setFormText(form, "AOC2:SNAME" + s, lib::bufferText("AA11", "AA11:NAME"));
}

// Fills in the same two fields as for the sender and also the name of the person who receives,
// taken from AA11:FIOMO and cut to 60 characters. The sender's button sets no such name.
void receiver(lib::RecordForm& form)
{
    department(form, 'P');
    setFormText(form, "AOC2:FIP", rt::firstChars(lib::bufferText("AA11", "AA11:FIOMO"), 60));
}

// Takes both values from the AA10 buffer, so it has to run right after a pick that has filled it.
// ownEvent() passes it to pickerButton() for that purpose.
void organisation(lib::RecordForm& form)
{
    setFormText(form, "AOC2:OKPO", lib::bufferText("AA10", "AA10:FOKPO"));
    setFormText(form, "AOC2:NAME", lib::bufferText("AA10", "AA10:NAME"));
}

// Returns true if the event was handled here. The reaction to the list's buttons comes first, then
// the three pick buttons.
bool ownEvent(lib::RecordForm& form, const rt::Event& ev)
{
    // A device's line brings its components along and a deleted line of a set takes the rest of
    // the set: the list is read again after the line form.
    if (ev.number == rt::event::Accepted && (isButton(form, ev.control, std::string(LinesList) + "Insert") ||
                                             isButton(form, ev.control, std::string(LinesList) + "Delete"))) {
        form.refreshLists();
        return true;
    }
    // The calls are tried in turn and stop at the first that reports the event as its own, so one
    // press opens at most one pick. The organisation is picked at level "2" and the departments at
    // level "3". The sender needs a small wrapper because department() also takes the side.
    return pickerButton(form, ev, OrganisationButton, "TRLPU1", "2", organisation) ||
           pickerButton(form, ev, ReceiverButton, "TRLPU1", "3", receiver) ||
           pickerButton(form, ev, SenderButton, "TRLPU1", "3",
                        [](lib::RecordForm& f) { department(f, 'C'); });
}

} // namespace

// Builds the description on the first call and returns the same object afterwards. It joins the
// list of acts, the form from fields(), the lines table and the event handling.
const lib::DictionaryDescription& os2Acts()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        actList(d, {.table = "AOC2",
                    .tables = {"AA_RO1", "AA1", "AA10", "AA11", "AA15", "AAA15", "AOC21", "AOD"},
                    .browse = "BRAOC2",
                    .form = "UPAOC2",
                    .title = "Печать Формы ОС-2 (внутреннее перемещение ОС)",
                    .formTitle = "Форма ОС-2",
                    .order = {"AOC2:KDN", "AOC2:N", "-AOC2:DN,-AOC2:N"},
                    .findExpression = "AOC2:N,AOC2:SNAMEP,AOC2:SNAMEC",
                    .printCaption = "Просмотр и печать Формы ОС-2",
                    .jobKey = "0,200,2"});
        d.columns = {{"Дата составления", "AOC2:DN", "@D6.b"},
                     {"Номер документа", "AOC2:N", "@s20"},
                     {"Сдатчик", "AOC2:SNAMEC", "@s40"},
                     {"Получатель", "AOC2:SNAMEP", "@s40"},
                     {"Наименование организации", "AOC2:NAME", "@s40"},
                     {"Уникалиный ид.", "AOC2:ID", "@s32"}};
        const ActFields f = fields();
        f.into(d);
        // Lines are tied to the act by AOC21:ID equal to AOC2:ID and read by the key AOC21:KID.
        // They are edited in the form UPAOC21. AOC21:SPP is the number within a set and is blank
        // on a device's own line, which is how the sets can be told apart in the list.
        d.form.childLists = {childList(LinesList, "AOC21", "AOC21:KID", "AOC21:ID", "AOC2:ID",
                                       {{"AOC21:PP", "@n_6"},
                                        {"AOC21:SPP", "@s6"},
                                        {"AOC21:NAME", "@s60"},
                                        {"AOC21:DT", "@s20"},
                                        {"AOC21:INVN", "@s20"},
                                        {"AOC21:KOL", "@n5"},
                                        {"AOC21:CENA1", "@s15"},
                                        {"AOC21:CENA", "@s15"},
                                        {"AOC21:SERNUM", "@s20"}},
                                       "UPAOC21")};
        // A new act gets its identifier, its number and today's date. No field is listed for
        // blanking here, as there is no text derived from the lines that would have to start
        // empty.
        actPriming(d, {.id = "AOC2:ID", .number = "AOC2:N", .today = {"AOC2:DN"}});
        // The signatories come from the fields built above, so a new signature line in fields()
        // gets its button without a change here.
        actButtons(d, f.signatories, ownEvent);
        // The description is requested anew when the form opens, because the static is not yet
        // complete while this function is being set up.
        d.hooks.form = [] { actFormProcedure(os2Acts()); };
        return d;
    }();
    return d;
}

} // namespace operations::acts
