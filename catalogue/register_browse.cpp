// The state register of medical devices BRR1REG "Госреестр МИ": the entries of R1REG by
// registration number, name or country, the kind's name read per row, deleted entries in red and
// excluded ones on yellow, deleted entries only with "Показать удаленные", the search over the
// entries' texts, and the soft delete (the entry, its marks and its products stay stored). Entries
// are added and changed in the entry form UPR1REG, called by name; only exactly "CENTER" edits.
#include "catalogue/catalogue_procedures.h"

#include "library/dictionary/dictionary.h"
#include "library/registry/procedure_registry.h"
#include "runtime/windows/window.h"

namespace catalogue {

namespace {

constexpr int Red = 255;              // RGB 255, 0, 0
constexpr int Black = 0;              //
constexpr int LightYellow = 0xBDFFFF; // RGB 255, 255, 189
constexpr int Yellow = 0x80FFFF;      // RGB 255, 255, 128

} // namespace

const lib::DictionaryDescription& registerOfDevices()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "R1REG";
        d.rightsArea = "SERT";
        d.lookupTables = {"BB4"};
        d.browseProcedure = "BRR1REG";
        d.browseTitle = "Госреестр МИ";
        d.columns = {{"Рег. номер", "RG:REGNUM", "@s30"},
                     {"Наименование МИ", "RG:NAME", "@s255"},
                     {"Дата регистрации", "RG:DTR", "@d6.b"},
                     {"Изготовитель", "RG:NAMEP", "@s255"},
                     {"Страна", "RG:CTRANA", "@s125"},
                     {"ТУ", "RG:TU", "@s30"},
                     {"N приказа", "RG:NPRIKAZ", "@s30"},
                     {"Комментарий", "RG:COMM", "@s255"},
                     {"Срок действия", "RG:DK", "@d6.b"},
                     {"Класс риска", "RG:CLRISK", "@s2"},
                     {"Код ОКП", "RG:OKP", "@s15"},
                     {"Наименование вида", "BB4:NAME", "@s255"},
                     {"N рег. удостоверения (нов.)", "RG:NEWNUM", "@s30"},
                     {"Исключен", "RG:ISKL", "@s1"},
                     {"Удален", "RG:DEL", "@s1"},
                     {"Код сферы применения", "RG:CP", "@n6"},
                     {"Системный код вида", "RG:V", "@n6"},
                     {"Уникальный код", "RG:ID", "@n9"}};
        d.orders = {{"RG:KREGNUM", "RG:REGNUM"}, {"RG:KNAME", "RG:NAME"}, {"RG:KCTRANA", "RG:CTRANA"}};
        d.tabs = {{"По рег. номеру", ""}, {"По наименованию", ""}, {"По стране", ""}};
        d.lookups = {{"BB4", "BB4:KVID", {{"BB4:V", "RG:V"}}}};
        // A deleted entry is red, an excluded one that is not deleted black on yellow.
        d.colours = {{"RG:DEL", Red, -1, Red, -1, "RG:REGNUM"},
                     {"RG:ISKL", Black, LightYellow, Black, Yellow, "RG:REGNUM"}};
        d.levelRule = lib::BrowseLevelRule::ViewOnly;
        d.levelTestInCallback = true;
        d.findExpression = "clip(RG:REGNUM) & clip(RG:TU) & clip(RG:NAMEP) & clip(RG:NAME) & clip(RG:CTRANA)";
        d.locator = true;
        d.counter = true;
        d.deletionMark = lib::DeletionMark::Mark;
        d.markField = "RG:DEL";
        d.showDeletedCaption = "Показать удаленные";
        d.hooks.buildBrowse = [](rt::Window& w) {
            w.addLabel("Зп:", "?CounterLabel");
            w.setColours(w.addLabel(" Исключено из реестра ", "?Legend"), Black, LightYellow);
        };
        d.hooks.form = [] { lib::callProcedure("UPR1REG"); };
        return d;
    }();
    return d;
}

} // namespace catalogue
