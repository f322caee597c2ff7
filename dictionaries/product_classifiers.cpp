// The product and activity classifiers: ОКП (S3OKP), ОКПД (S11OKPD) and ОКВЭД (S11OKVED), edited at
// the centre under the "CLAS" right. Their hierarchy is kept by hand: a level that indents the name
// and a switch that marks grouping rows, which a caller may not choose. The code is typed; a code
// that exists already fails the add.
#include "dictionaries/dictionary_procedures.h"

#include "library/dictionary/dictionary.h"

namespace dict {

namespace {

using lib::FieldKind;

constexpr int Black = 0;
constexpr int Grey = 12632256;

// What the three share: the table, its one order, the find button, the locator and counter, the
// resizer, the tree-styled name and the grouping rows.
lib::DictionaryDescription classifier(const std::string& table, const std::string& code, const std::string& key,
                                      const std::string& p)
{
    lib::DictionaryDescription d;
    d.table = table;
    d.rightsArea = "CLAS";
    d.orders = {{key, code}};
    d.locator = true;
    d.counter = true;
    d.resizer = lib::DictionaryResizer::Window;
    d.notSelectableField = p + ":NS";
    d.form.viewRule = lib::ViewRule::LevelOrView;
    d.form.viewHides = {p + ":LVL", p + ":NS"};
    return d;
}

// The code cell of a grouping row black on grey, also while the row is the current one.
lib::DictionaryColour groupingCode(const std::string& p, const std::string& code)
{
    return {p + ":NS", Black, Grey, Black, Grey, code};
}

// ОКПД and ОКВЭД: the code, the name in a text box, the comment, the level and the switch, shown
// in the list too.
lib::DictionaryDescription activityClassifier(const std::string& table, const std::string& p,
                                              const lib::DictionaryColumn& code, const std::string& key,
                                              const std::string& commentPicture)
{
    lib::DictionaryDescription d = classifier(table, code.field, key, p);
    d.columns = {code,
                 {"Наименование", p + ":NAME", "@s600", p + ":LVL"},
                 {"Комментарий", p + ":COMM", "@s255"},
                 {"LVL", p + ":LVL", "@n3b"},
                 {"Не выбирать", p + ":NS", "@n1b"}};
    d.form.fields = {{"Код:", code.field, code.picture},
                     {"Наименование:", p + ":NAME", "", FieldKind::Text},
                     {"Комментарий:", p + ":COMM", commentPicture},
                     {.prompt = "Уровень:", .field = p + ":LVL", .picture = "@n3b", .kind = FieldKind::Spin, .high = 9},
                     {.prompt = "не выбирать", .field = p + ":NS", .kind = FieldKind::Check, .beside = true}};
    return d;
}

} // namespace

const lib::DictionaryDescription& products()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d = classifier("S3OKP", "S3:KOD", "S3:KKOD", "S3");
        d.browseProcedure = "BRS3OKP";
        d.formProcedure = "UPS3OKP";
        d.browseTitle = "ОКП - Общероссийский классификатор продукции (медицинские изделия)";
        d.columns = {{"ОКП", "S3:KOD", "@s6"},
                     {"Наименование", "S3:NAME", "@s255", "S3:LVL"},
                     {"Комментарий", "S3:COMM", "@s255"}};
        d.colours = {groupingCode("S3", "S3:KOD")};
        d.findExpression = "clip(S3:NAME) & ' ' & clip(S3:KOD)";
        d.form.title = "ОКП";
        // The name takes the whole field, so that a change does not cut a longer stored name.
        d.form.fields = {{"Код ОКП:", "S3:KOD", "@s6"},
                         {"Контрольное число:", "S3:CH", "@s1"},
                         {.prompt = "Уровень:", .field = "S3:LVL", .picture = "@n4", .kind = FieldKind::Spin,
                          .high = 9},
                         {.prompt = "не выбирать", .field = "S3:NS", .kind = FieldKind::Check,
                          .beside = true},
                         {"", "S3:NAME", "@s255"},
                         {"Комментарий:", "S3:COMM", "@s255"}};
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& productsByActivity()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d =
            activityClassifier("S11OKPD", "S11V1", {"ОКПД", "S11V1:OKPD", "@s30"}, "S11V1:KKOD", "@s254");
        d.browseProcedure = "BRS11OKPD";
        d.formProcedure = "UPS11OKPD";
        d.browseTitle = "ОКПД - Общероссийский классификатор видов экономической деятельности";
        // "Удален" is a field of the classifier's own: the list neither hides nor colours such rows.
        d.columns.push_back({"Удален", "S11V1:DEL", "@n1b"});
        d.findExpression = "clip(S11v1:NAME) & ' ' & clip(S11v1:COMM)";
        d.form.title = "ОКПД";
        d.form.fields.push_back({.prompt = "Удален", .field = "S11V1:DEL", .kind = FieldKind::Check, .beside = true});
        d.form.viewHides.push_back("S11V1:DEL");
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& economicActivities()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d =
            activityClassifier("S11OKVED", "S11V", {"ОКВЭД", "S11V:OKVED", "@s20"}, "S11V:KKOD", "@s255");
        d.browseProcedure = "BRS11OKVED";
        d.formProcedure = "UPS11OKVED";
        d.browseTitle = "ОКВЭД - Общероссийский классификатор видов экономической деятельности";
        d.colours = {groupingCode("S11V", "S11V:OKVED")};
        d.findExpression = "clip(S11v:NAME) & ' ' & clip(S11v:COMM)";
        d.form.title = "ОКВЭД";
        return d;
    }();
    return d;
}

} // namespace dict
