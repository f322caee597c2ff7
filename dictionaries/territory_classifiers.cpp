// The territory classifiers: countries (S1OKSM), federal districts (S21OKER), regions (S2OKATO),
// administrative districts (S23OKATOR), edited at the centre under the "CLAS" right, and the
// settlements (S9GO), which any user at the centre edits. The cards of every level look them up and
// copy the chosen code. In the labels S21:ОKER and S2:ОKER the О is the Cyrillic letter.
#include "dictionaries/dictionary_procedures.h"

#include "library/dictionary/dictionary.h"
#include "runtime/data/record_buffer.h"
#include "runtime/values/text.h"

namespace dict {

namespace {

using lib::FieldKind;

constexpr int Black = 0;
constexpr int Grey = 12632256;

// A browse of the territory classifiers: the locator and, but for the countries, the counter; the
// window resizer; the view rule also for a view request.
lib::DictionaryDescription territory(const std::string& table)
{
    lib::DictionaryDescription d;
    d.table = table;
    d.rightsArea = "CLAS";
    d.locator = true;
    d.counter = true;
    d.resizer = lib::DictionaryResizer::Window;
    d.form.viewRule = lib::ViewRule::LevelOrView;
    return d;
}

// A text field's characters, blank-padded or cut to the width.
std::string padded(const rt::Record& r, const char* label, std::size_t width)
{
    std::string text;
    r.text(label, text);
    return rt::fixedString(rt::clip(text), width);
}

} // namespace

const lib::DictionaryDescription& countries()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d = territory("S1OKSM");
        d.browseProcedure = "BRS1OKSM";
        d.formProcedure = "UPS1OKSM";
        d.browseTitle = "ОКСМ - Общероссийский классификатор стран мира";
        d.counter = false;
        // One list under both tabs; the chosen tab sets the order and with it what the locator searches.
        d.tabs = {{"По краткому названию", "Поиск по названию:"}, {"По 2-х буквенному коду", "Поиск по коду:"}};
        d.orders = {{"S1:KSNAME", "S1:SNAME"}, {"S1:KA2", "S1:A2"}};
        d.columns = {{"Краткое название", "S1:SNAME", "@s60"}, {"Код 2-х буквенный", "S1:A2", "@s2"},
                     {"Страна", "S1:NAME", "@s128"},           {"Код 3-х буквенный", "S1:A3", "@s3"},
                     {"Код цифровой", "S1:N3", "@n03"},        {"Комментарий", "S1:COMM", "@s255"}};
        d.levelRule = lib::BrowseLevelRule::HideEdits;
        d.form.title = "ОКСМ";
        d.form.fields = {{"Код 2-х буквенный:", "S1:A2", "@s2"},
                         {"Код 3-х буквенный:", "S1:A3", "@s3"},
                         {.prompt = "Код цифровой:", .field = "S1:N3", .picture = "@n03", .kind = FieldKind::Spin},
                         {"Страна:", "S1:NAME", "@s128"},
                         {"Краткое название:", "S1:SNAME", "@s60"},
                         {"Комментарий:", "S1:COMM", "@s255"}};
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& federalDistricts()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d = territory("S21OKER");
        d.browseProcedure = "BROKER";
        d.formProcedure = "UPS21OKER";
        d.browseTitle = "ОКЭР - Общероссийский классификатор экономических регионов (федеральные округа)";
        d.orders = {{"S21:KOKER", "S21:ОKER"}};
        d.columns = {{"ОКЭР", "S21:ОKER", "@n03"},
                     {"Округ", "S21:NAME", "@s100"},
                     {"Административный центр", "S21:CENTR", "@s60"},
                     {"Комментарий", "S21:COMM", "@s255"}};
        d.form.title = "ОКЭР";
        d.form.fields = {{"Код ОКЭР:", "S21:ОKER", "@s3"},
                         {"Округ:", "S21:NAME", "@s100"},
                         {"Административный центр:", "S21:CENTR", "@s60"},
                         {"Комментарий:", "S21:COMM", "@s255"},
                         {"Контрольное число:", "S21:CD", "@n2"}};
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& regions()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d = territory("S2OKATO");
        d.browseProcedure = "BRS2OKATO";
        d.formProcedure = "UPS2OKATO";
        d.browseTitle =
            "ОКАТО - Общероссийский классификатор объектов административно-территориального деления (регионы)";
        d.listText = "Субъекты Российской Федерации";
        // Each region with the name of the first federal district of its code, blank without one.
        d.lookupTables = {"S21OKER"};
        d.lookups = {{"S21OKER", "S21:KOKER", {{"S21:ОKER", "S2:ОKER"}}}};
        d.orders = {{"S2:KNAME", "S2:NAME"}};
        d.columns = {{"Регион", "S2:NAME", "@s149"},
                     {"Код МНС", "S2:GAI", "@n02"},
                     {"ОКАТО 1", "S2:OKATO1", "@s2"},
                     {"ОКАТО 2", "S2:OKATO2", "@s3"},
                     {"Административный центр", "S2:CENTR", "@s100"},
                     {"Округ", "S21:NAME", "@s100"},
                     {"Код ОКЭР", "S2:ОKER", "@s3"}};
        d.findExpression = "clip(S2:NAME) & ' ' & clip(S2:CENTR) & ' ' & clip(S21:NAME)";
        d.form.title = "ОКАТО";
        d.form.fields = {{"Код ОКАТО 1:", "S2:OKATO1", "@s2"},
                         {.prompt = "Код ОКАТО 2:", .field = "S2:OKATO2", .picture = "@s3", .beside = true},
                         {.prompt = "Код МНС:", .field = "S2:GAI", .picture = "@n02", .beside = true},
                         {.prompt = "Код ОКЭР:", .field = "S2:ОKER", .picture = "@s3", .beside = true},
                         {"Регион:", "S2:NAME", "@s149"},
                         {"Административный центр:", "S2:CENTR", "@s100"}};
        d.form.firstField = "S2:GAI";
        d.form.numbering = {{"S2:KGAI", "S2:GAI"}};
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& districts()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d = territory("S23OKATOR");
        d.browseProcedure = "BRS23OKATOR";
        d.formProcedure = "UPS23OKATOR";
        d.browseTitle =
            "ОКАТО - Общероссийский классификатор объектов административно-территориального деления (районы)";
        d.listText = "Административно-территориальное деление";
        d.orders = {{"S23:KOKATOG", "S23:OKATO1"}};
        // The code of two levels: the region's two characters, a blank and the district's three.
        d.columns = {{.header = "ОКАТО",
                      .picture = "@s7",
                      .text = [](const rt::Record& r) { return padded(r, "S23:OKATO1", 2) + " " + padded(r, "S23:OKATO2", 3); }},
                     {"Наименование", "S23:NAME", "@s149", "S23:LVL"},
                     {"Административный центр", "S23:CENTR", "@s99"},
                     {"Примечание", "S23:PRIM", "@s149"},
                     {"Код МНС", "S23:GAI", "@n02"}};
        d.colours = {{"S23:NS", Black, Grey, Black, Grey, "ОКАТО"}};
        d.notSelectableField = "S23:NS";
        d.findExpression = "clip(S23:OKATO1) & ' ' & clip(S23:NAME) & ' ' & clip(S23:CENTR)";
        d.form.title = "ОКАТО";
        d.form.fields = {{"Код ОКАТО  1-й уровень:", "S23:OKATO1", "@s2"},
                         {.prompt = "Код ОКАТО  2-й уровень:", .field = "S23:OKATO2", .picture = "@s3", .beside = true},
                         {.prompt = "Код МНС:", .field = "S23:GAI", .picture = "@n02", .beside = true},
                         {"Наименование:", "S23:NAME", "@s149"},
                         {"Административный центр:", "S23:CENTR", "@s99"},
                         {"Примечание:", "S23:PRIM", "@s149"},
                         {.prompt = "Уровень:", .field = "S23:LVL", .picture = "@n1", .kind = FieldKind::Spin, .low = 1,
                          .high = 4},
                         {.prompt = "не выбирать", .field = "S23:NS", .kind = FieldKind::Check, .beside = true},
                         {.prompt = "Контрольное число:", .field = "S23:CD", .picture = "@n2", .kind = FieldKind::Spin,
                          .beside = true, .high = 99}};
        d.form.viewHides = {"S23:LVL", "S23:NS"};
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& settlements()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "S9GO";
        d.browseProcedure = "BRS9GO1";
        d.formProcedure = "UPS9GO";
        d.browseTitle = "Населенные пункты";
        d.orders = {{"S9:KSITY", "S9:SITY"}};
        d.columns = {{"Населенный пункт", "S9:SITY", "@s50"}};
        // Every action reaches the form, whose view rule decides away from the centre.
        d.levelRule = lib::BrowseLevelRule::None;
        d.levelTestInCallback = false;
        d.form.title = "Населенный пункт";
        d.form.fields = {{"Город:", "S9:SITY", "@s50"}};
        d.form.viewRule = lib::ViewRule::LevelOrView;
        return d;
    }();
    return d;
}

} // namespace dict
