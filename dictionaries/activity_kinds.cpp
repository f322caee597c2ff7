// Three ordered dictionaries of one make, edited at the centre under the "SERT" right: activity
// kinds (S4VIDD), responsibility kinds (S4VIDDOT) and document kinds (S4VIDDOC). The program
// assigns each new record's code and display order, users move records up and down, and a delete
// only marks the record.
#include "dictionaries/dictionary_procedures.h"

#include "library/dictionary/dictionary.h"

namespace dict {

namespace {

using lib::FieldKind;

constexpr int Red = 255;
constexpr int Black = 0;
constexpr int Grey = 12632256;

// What the three have in common, for the prefix of the table's fields.
lib::DictionaryDescription orderedKinds(const std::string& table, const std::string& p)
{
    lib::DictionaryDescription d;
    d.table = table;
    d.rightsArea = "SERT";
    d.orders = {{p + ":KPP", p + ":PP"}};
    d.levelRule = lib::BrowseLevelRule::ViewOnly;
    d.levelHidesExtras = true;
    d.deletionMark = lib::DeletionMark::Mark;
    d.markField = p + ":DEL";
    d.showDeletedCaption = "Удаленные";
    d.form.numbering = {{p + ":KKOD", p + ":KOD"}, {p + ":KPP", p + ":PP"}};
    d.form.viewRule = lib::ViewRule::LevelOrView;
    return d;
}

// Activity and responsibility kinds also have rows of lower levels, rows that may not be chosen
// and reordering by hand, which only a group with the "SERT" right sees.
void addLevelsAndOrder(lib::DictionaryDescription& d, const std::string& p)
{
    d.notSelectableField = p + ":NS";
    d.levelField = p + ":LVL";
    d.reorderKey = p + ":Kpp";
    d.reorderField = p + ":PP";
    d.reorderRightsArea = "SERT";
}

} // namespace

const lib::DictionaryDescription& activityKinds()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d = orderedKinds("S4VIDD", "S4");
        d.browseProcedure = "BRS4VIDD";
        d.formProcedure = "UPS4VIDD";
        addLevelsAndOrder(d, "S4");
        d.browseTitle = "Виды деятельности";
        d.levelCaption = "Дополнительные виды технического облуживания";
        d.columns = {{"П/П", "S4:PP", "@n4"},
                     {"Виды деятельности", "S4:NAME", "@s120", "S4:LVL"},
                     {"Примечание", "S4:COMM", "@s255"},
                     {"Код", "S4:KOD", "@n_7"},
                     {"LVL", "S4:LVL", "@n1b"},
                     {"Не выбирать", "S4:NS", "@n1b"},
                     {"Удален", "S4:DEL", "@n1b"}};
        // The name column: marked rows red, rows that may not be chosen black on grey, alike when
        // the row is the current one.
        d.colours = {{"S4:DEL", Red, -1, Red, -1, "S4:NAME"}, {"S4:NS", Black, Grey, Black, Grey, "S4:NAME"}};
        d.form.title = "Виды деятельности";
        d.form.fields = {{"П/П:", "S4:PP", "@n4b", FieldKind::Spin},
                         {.field = "S4:NAME", .picture = "@s120", .beside = true},
                         {"Примечание:", "S4:COMM", "", FieldKind::Text},
                         {"", "S4:LVL", "@n1b", FieldKind::Spin},
                         {"Не выбирать", "S4:NS", "", FieldKind::Check},
                         {.prompt = "Код:", .field = "S4:KOD", .picture = "@n4", .readOnly = true},
                         {"Удален", "S4:DEL", "", FieldKind::Check}};
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& responsibilityKinds()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d = orderedKinds("S4VIDDOT", "S42");
        d.browseProcedure = "BRS4VIDDOT";
        d.formProcedure = "UPS4VIDDOT";
        addLevelsAndOrder(d, "S42");
        d.browseTitle = "Дополнительные виды технического облуживания";
        d.levelCaption = "Дополнительные виды ответственности";
        d.levelCheckHidden = true; // the list shows the kinds of level 0 only
        d.columns = {{"П/П", "S42:PP", "@n4"},
                     {"Наименование", "S42:NAME", "@s120", "S42:LVL"},
                     {"Примечание", "S42:COMM", "@s255"},
                     {"Код", "S42:KOD", "@n_7"},
                     {"Уровень", "S42:LVL", "@n1b"},
                     {"Не выбирать", "S42:NS", "@n1b"},
                     {"Удален", "S42:DEL", "@n1b"}};
        d.form.title = "Виды ответственности";
        d.form.fields = {{"П/П:", "S42:PP", "@n4b", FieldKind::Spin},
                         {.field = "S42:NAME", .picture = "@s250", .beside = true},
                         {"Примечание:", "S42:COMM", "", FieldKind::Text},
                         {"Уровень:", "S42:LVL", "@n1b", FieldKind::Spin},
                         {"Не выбирать", "S42:NS", "", FieldKind::Check},
                         {.prompt = "Код:", .field = "S42:KOD", .picture = "@n_7b", .readOnly = true},
                         {"Удален", "S42:DEL", "", FieldKind::Check}};
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& documentKinds()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d = orderedKinds("S4VIDDOC", "S41");
        d.browseProcedure = "BRS4VIDDOC";
        d.formProcedure = "UPS4VIDDOC";
        d.browseTitle = "Виды документов";
        d.columns = {{"П/П", "S41:PP", "@n4"},
                     {"Вид документа", "S41:NAME", "@s120"},
                     {"Примечание", "S41:COMM", "@s255"},
                     {"Код", "S41:KOD", "@n_7"}};
        d.colours = {{"S41:DEL", Red, -1, Red, -1, "S41:NAME"}};
        d.form.title = "Виды документов";
        d.form.fields = {{"П/П:", "S41:PP", "@n4b", FieldKind::Spin},
                         {.field = "S41:NAME", .picture = "@s120", .beside = true},
                         {.prompt = "Код:", .field = "S41:KOD", .picture = "@n4b", .readOnly = true},
                         {"Примечание:", "S41:COMM", "", FieldKind::Text},
                         {"Удален", "S41:DEL", "", FieldKind::Check}};
        return d;
    }();
    return d;
}

void BRS4VIDD()
{
    lib::runDictionaryBrowse(activityKinds());
}
void BRS4VIDDOT()
{
    lib::runDictionaryBrowse(responsibilityKinds());
}
void BRS4VIDDOC()
{
    lib::runDictionaryBrowse(documentKinds());
}

} // namespace dict
