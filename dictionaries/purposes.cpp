// Four small numbered dictionaries of devices and medical activity, edited at the centre under the
// "DICT" right: functional purposes (BB8), areas of application (BB6), purposes (BB7) and kinds of
// works or services (BB9). A new record gets the table's next number before the form shows.
#include "dictionaries/dictionary_procedures.h"

#include "library/dictionary/dictionary.h"

namespace dict {

namespace {

// What the four share, for the table and the prefix of its fields: the number given on insert,
// the locator and the counter.
lib::DictionaryDescription numbered(const std::string& table, const std::string& p)
{
    lib::DictionaryDescription d;
    d.table = table;
    d.rightsArea = "DICT";
    d.locator = true;
    d.counter = true;
    d.form.numbering = {{p + ":KNUM", p + ":NUM"}};
    return d;
}

// Areas of application and purposes: listed by name, the name, the comment and the number; the
// title names the list, its name column and the form's name field.
lib::DictionaryDescription listedByName(const std::string& table, const std::string& p, const std::string& title,
                                        const lib::FormField& number)
{
    lib::DictionaryDescription d = numbered(table, p);
    d.browseTitle = title;
    d.orders = {{p + ":KNAME", p + ":NAME"}};
    d.columns = {{title, p + ":NAME", "@s100"}, {"Комментарий", p + ":COMM", "@s255"}, {"Код", p + ":NUM", "@n4"}};
    d.form.title = title;
    // The comment takes the whole field, so that a change does not cut a longer stored comment.
    d.form.fields = {number, {title + ":", p + ":NAME", "@s100"}, {"Комментарий:", p + ":COMM", "@s255"}};
    return d;
}

} // namespace

const lib::DictionaryDescription& functionalPurposes()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d = numbered("BB8", "B8");
        d.browseProcedure = "BRBB8";
        d.formProcedure = "UPBB8";
        d.browseTitle = "Функциональное назначение";
        d.orders = {{"B8:KNUM", "B8:NUM"}};
        d.columns = {{"Код области использования", "B8:NUM", "@n03"},
                     {"Функциональное назначение", "B8:NAME", "@s100"},
                     {"Комментарий", "B8:COMM", "@s255"}};
        // Every action reaches the form; away from the centre the form writes nothing.
        d.levelTestInCallback = false;
        d.form.title = "Функциональное назначение";
        d.form.fields = {{.prompt = "Код функционального назначения:", .field = "B8:NUM", .picture = "@n03",
                          .tip = "Код области использования"},
                         {"Функциональное назначение:", "B8:NAME", "@s100"},
                         {.prompt = "Комментарий:", .field = "B8:COMM", .picture = "@s255", .tip = "Кометарий"}};
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& areasOfUse()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d =
            listedByName("BB6", "B6", "Область применения", {"Код области применения:", "B6:NUM", "@n03b"});
        d.browseProcedure = "BRBB6";
        d.formProcedure = "UPBB6";
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& purposes()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d = listedByName("BB7", "B7", "Назначение", {"Код назначения:", "B7:NUM", "@n4"});
        d.browseProcedure = "BRBB7";
        d.formProcedure = "UPBB7";
        // No select button: a select request ends with "Закрыть".
        d.selectable = false;
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& kindsOfWorks()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d = numbered("BB9", "B9");
        d.browseProcedure = "BRBB9";
        d.formProcedure = "UPBB9";
        d.browseTitle = "Виды работ (услуг) при осуществлении медицинской деятельности";
        d.orders = {{"B9:KNAME", "B9:NAME"}};
        d.columns = {{"Виды работ (услуг)", "B9:NAME", "@s255"},
                     {"Комментарий", "B9:COMM", "@s255"},
                     {"Код области применения", "B9:NUM", "@n03b"}};
        // The list takes the window's growth; the buttons and the locator keep to the bottom, "Закрыть"
        // to the bottom right.
        d.resizer = lib::DictionaryResizer::Proportional;
        d.shares = {{"?List", 0, 0, 1, 1},   {"?Select", 0, 1, 0, 0}, {"?Insert", 0, 1, 0, 0},
                    {"?Change", 0, 1, 0, 0}, {"?Delete", 0, 1, 0, 0}, {"?Locator", 0, 1, 0, 0},
                    {"?Close", 1, 1, 0, 0}};
        d.form.title = "Виды работ (услуг)";
        d.form.fields = {{.prompt = "Код:", .field = "B9:NUM", .picture = "@n03b", .readOnly = true},
                         {"Вид работ (услуг):", "B9:NAME", "@s255"},
                         {"Комментарий:", "B9:COMM", "@s255"}};
        d.form.viewRule = lib::ViewRule::LevelOrView;
        return d;
    }();
    return d;
}

} // namespace dict
