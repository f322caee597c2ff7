// The inventory lists of precious metals, form 8a (AO8A): the heading of a stocktaking (number,
// dates, basis, commission, responsible persons, checker); the body is built by the report job from
// the device cards.
#include "operations/acts/act_shape.h"
#include "operations/acts/acts.h"

#include <string>

namespace operations::acts {

namespace {

// Spreads the heading over two groups, "?Page1" and "?Page3", which metalsInventories() must
// declare under the same names. The pairs DOM and FIOM keep a person's position and name.
ActFields fields()
{
    ActFields f;
    const std::string p1 = "?Page1", p3 = "?Page3";
    f.entry("Номер документа:", "A8A:N", "@s20", p1)
        .date("Дата составления:", "A8A:DN", p1)
        .label("Материально ответственное лицо:", p1)
        .signatory("Должность:", "A8A:DOM1", "A8A:FIOM1", p1);
    // Added to the vector directly, because it sets a kind, a picture and a list of choices
    // together. Designated initializers must keep the order in which the structure declares its
    // members.
    f.fields.push_back({.prompt = "Основание",
                        .field = "A8A:OSN",
                        .picture = "@s60",
                        .kind = lib::FieldKind::Combo,
                        .group = p3,
                        .choices = {"приказ", "постановление", "распоряжение"}});
    f.date("По состоянию на:", "A8A:DSO", p3)
        .date("Дата начала инвентаризации:", "A8A:DNI", p3)
        .date("Дата окончания инвентаризации:", "A8A:DKI", p3)
        .commission("A8A", p3);
    // Persons 2 to 4 go here, as DOM2/FIOM2 to DOM4/FIOM4; the first is on "?Page1". Only the pass
    // with i equal to 2 prints the prompt.
    for (int i = 2; i <= 4; ++i)
        f.signatory(i == 2 ? "Материально ответственные лица:" : "", "A8A:DOM" + std::to_string(i),
                    "A8A:FIOM" + std::to_string(i), p3);
    f.signatory("Проверил:", "A8A:DOP", "A8A:FIOP", p3).date("Дата:", "A8A:DAP", p3);
    return f;
}

} // namespace

const lib::DictionaryDescription& metalsInventories()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        // The table is called AO8A, but its fields and keys carry the prefix A8A, so one cannot
        // stand for the other.
        actList(d, {.table = "AO8A",
                    .tables = {"AOD"},
                    .browse = "BRAO8A",
                    .form = "UPAO8A",
                    .title = "Печать Формы 8а  (драгметаллы)",
                    .formTitle = "Инвентаризационная опись драгметаллов",
                    .order = {"A8A:KDN", "A8A:N"},
                    .printCaption = "Просмотр и печать Формы 8a",
                    .jobKey = "0,200,6"});
        d.resizer = lib::DictionaryResizer::None;
        d.columns = {{"Номер документа", "A8A:N", "@s20"},
                     {"Дата составления", "A8A:DN", "@D6.b"},
                     {"Дата начала инвентаризации", "A8A:DNI", "@D6.b"},
                     {"Дата окончания инвентаризации", "A8A:DKI", "@D6.b"},
                     {"Основание", "A8A:OSN", "@s30"},
                     {"Должность материально ответственное лицо", "A8A:DOM1", "@s40"},
                     {"ФИО материально ответственное лицо", "A8A:FIOM1", "@s30"},
                     {"Уникалиный ид.", "A8A:ID", "@s32"}};
        d.form.groups = {{"?Page1", "Страница 1", ActSheet}, {"?Page3", "Страница 3", ActSheet}};
        const ActFields f = fields();
        f.into(d);
        d.form.firstField = "?SFIOM1";
        // A list begun on 12 May gets that day as its date of drawing up and as both the start and
        // the end of the stocktaking. The dates A8A:DSO and A8A:DAP are not primed here and are
        // left to the user.
        actPriming(d, {.id = "A8A:ID", .number = "A8A:N", .today = {"A8A:DN", "A8A:DNI", "A8A:DKI"}});
        // No handler of its own is passed: beyond the signatories, this form declares no buttons.
        actButtons(d, f.signatories);
        // Runs when the form is opened, after the static description has been completed.
        d.hooks.form = [] { actFormProcedure(metalsInventories()); };
        return d;
    }();
    return d;
}

} // namespace operations::acts
