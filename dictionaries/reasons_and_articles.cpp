// Three dictionaries of a device's use and accounting: the reasons of downtime (PPROST), ordered by
// hand and numbered by the program; the reasons of write-off (S10SOST), whose text is their key; and
// the articles of the statistical form 30 (STAT), whose code holds the form, line and sub-line.
// All three delete records for good through their forms.
#include "dictionaries/dictionary_colours.h"
#include "dictionaries/dictionary_procedures.h"

#include "library/browse/view_browse.h"
#include "library/dictionary/dictionary.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <cstdlib>

namespace dict {

using lib::FieldKind;

namespace {

// How the list shows a statistical article.
struct Article {
    std::string number; // the line's or the sub-line's
    std::string name;
    int level = 0;
};

Article article(const rt::Record& r)
{
    static const int stat = r.description().fieldIndex("ST:STAT");
    static const int name = r.description().fieldIndex("ST:NAME");
    const std::string code = rt::fixedString(r.text(stat), 10);
    const std::string subLine = rt::charSlice(code, 8, 2);
    const bool sub = std::atoi(subLine.c_str()) != 0;
    return {sub ? subLine : rt::charSlice(code, 5, 2), std::string(rt::clip(r.text(name))), sub ? 1 : 0};
}

} // namespace

const lib::DictionaryDescription& downtimeReasons()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "PPROST";
        d.rightsArea = "DICT";
        d.browseProcedure = "BRPPROST";
        d.formProcedure = "UPPPROST";
        d.browseTitle = "Причины простоя";
        d.columns = {{"П/П", "PP:PN", "@n3"},
                     {"Причина простоя", "PP:NAME", "@s255", "PP:LVL"},
                     {"Комментарий", "PP:COMM", "@s255"},
                     {"Не выбирать", "PP:NS", "@n1"},
                     {"Уровень", "PP:LVL", "@n4b"},
                     {"Удален", "PP:DEL", "@n4"},
                     {"Код", "PP:PP", "@n3"}};
        d.orders = {{"PP:KPN", "PP:PN"}};
        d.colours = {{"PP:NS", colour::Black, colour::Grey, colour::Black, colour::Grey, "PP:NAME"}};
        d.notSelectableField = "PP:NS";
        // A hospital reorders its own copy of the list (the next dictionary load replaces it): the
        // buttons stay at every level.
        d.reorderKey = "PP:Kpn";
        d.reorderField = "PP:PN";
        d.upIcon = "Up11.ico";
        d.downIcon = "Do11.ico";
        d.resizer = lib::DictionaryResizer::Proportional;
        d.shares = {{"?List", 0, 0, 1, 1},   {"?Reorder", 0, 1, 0, 0}, {"?Select", 0, 1, 0, 0},
                    {"?Insert", 0, 1, 0, 0}, {"?Change", 0, 1, 0, 0},  {"?Delete", 0, 1, 0, 0},
                    {"?Close", 1, 1, 0, 0}};
        d.form.title = "Причины простоя";
        d.form.fields = {
            {"Код:", "PP:PP", "@n3b", FieldKind::Spin},
            {.prompt = "Причина простоя:", .field = "PP:NAME", .picture = "@s255", .tip = "Причина простоя"},
            {.prompt = "Комментарий:", .field = "PP:COMM", .kind = FieldKind::Text, .tip = "Кометарий"},
            {"Уровень:", "PP:LVL", "@n1b", FieldKind::Spin},
            {"Не выбирать", "PP:NS", "", FieldKind::Check}};
        d.form.numbering = {{"PP:KPP", "PP:PP"}, {"PP:KPN", "PP:PN"}};
        d.form.viewRule = lib::ViewRule::LevelOrView;
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& writeOffReasons()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "S10SOST";
        d.rightsArea = "SERT";
        d.browseProcedure = "BRS10SOST1";
        d.formProcedure = "UPS10SOST";
        d.browseTitle = "Причины списания";
        d.columns = {{"Причина", "S10:STAT", "@s50"}, {"Комментарий", "S10:COMM", "@s128"}};
        d.orders = {{"S10:KSTAT", "S10:STAT"}};
        d.form.title = "Причины списания";
        d.form.fields = {{"Причина:", "S10:STAT", "@s50"}, {"Комментарий:", "S10:COMM", "@s128"}};
        d.form.viewRule = lib::ViewRule::Level;
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& statisticalArticles()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "STAT";
        d.rightsArea = "CLAS";
        d.browseProcedure = "BRSTAT";
        d.formProcedure = "UPSTAT";
        d.browseTitle = "Статьи статотчетности Ф30";
        // The code holds the form's number in positions 1 to 4, the line in 6 and 7, the sub-line in
        // 9 and 10: a sub-line is shown by its number at tree level 1, a line by its own at level 0.
        d.columns = {{"N формы", "ST:STAT", "@s4"},
                     {.header = "Наименование",
                      .picture = "@s100",
                      .text =
                          [](const rt::Record& r) {
                              const Article a = article(r);
                              return a.number + " " + a.name;
                          }},
                     {"", "ST:LVL", "@n4"},
                     {"", "ST:NS", "@n1"}};
        d.orders = {{"ST:KKOD", "ST:STAT"}};
        d.colours = {{"ST:NS", colour::Black, colour::Grey, colour::Black, colour::Grey, "ST:STAT"}};
        d.notSelectableField = "ST:NS";
        d.findExpression = "clip(ST:STAT) & ' ' & clip(ST:NAME)";
        d.locator = true;
        d.counter = true;
        d.resizer = lib::DictionaryResizer::Window;
        d.resizerStrategy = 2;
        d.hooks.browseCallBack = [](lib::ViewBrowse& list, int code, int) -> std::optional<int> {
            if (code == lib::browseCode::FillRow)
                list.fillingRow().style(2).level = article(list.table().record()).level;
            return std::nullopt;
        };
        // Every action reaches the form, whose rules decide.
        d.levelTestInCallback = false;
        d.form.title = "Статьи статотчетности Ф30";
        d.form.fields = {{"Код:", "ST:STAT", "@s20"},
                         {"Наименование:", "ST:NAME", "", FieldKind::Text},
                         {"не выбирать", "ST:NS", "", FieldKind::Check},
                         {.prompt = "Уровень:",
                          .field = "ST:LVL",
                          .picture = "@N_3_b",
                          .kind = FieldKind::Spin,
                          .hidden = true}};
        d.form.viewRule = lib::ViewRule::LevelOrView;
        return d;
    }();
    return d;
}

} // namespace dict
