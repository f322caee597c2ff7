// The state register of medical devices BRR1REG "Госреестр МИ": the entries of R1REG by
// registration number, name or country, the kind's name read per row, deleted entries in red and
// excluded ones on yellow, deleted entries only with "Показать удаленные", the search over the
// entries' texts, and the soft delete (the entry, its marks and its products stay stored). Entries
// are added and changed in the entry form UPR1REG, called by name; only exactly "CENTER" edits.
// The page "Поиск" runs the register's search jobs and follows the entry found in the list.
#include "catalogue/catalogue_procedures.h"

#include "library/browse/view_browse.h"
#include "library/dictionary/dictionary.h"
#include "library/registry/procedure_registry.h"
#include "library/search/found_list.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <memory>

namespace catalogue {

namespace {

constexpr int Red = 255;              // RGB 255, 0, 0
constexpr int Black = 0;              //
constexpr int LightYellow = 0xBDFFFF; // RGB 255, 255, 189
constexpr int Yellow = 0x80FFFF;      // RGB 255, 255, 128

// The page "Поиск": the entries the search jobs of the group "0,4,0" found (registration number,
// date, technical conditions, maker, countries, name). The register list follows the highlighted
// one by the field of its current sort order: the number, the name (the list then takes the focus)
// or the countries.
class SearchPage final : public lib::BrowsePart {
public:
    explicit SearchPage(rt::Window& w) : w_(w)
    {
        w.into(w.controlNumber("?Page2"));
        found_ = std::make_unique<lib::FoundList>(
            w, lib::FoundListDescription{.jobGroup = "0,4,0",
                                         .headers = {"N рег. удостоверения", "Дата регистрации", "ТУ",
                                                     "Полное наименование предприятия", "Страны",
                                                     "Наименование МИ"},
                                         .pictures = {"@s30", "@s10", "@s30", "@s255", "@s125", "@s255"},
                                         .list = "?Found",
                                         .count = "?FoundCount",
                                         .find = "?RunSearch",
                                         .locator = "?FoundLocator"});
    }

    void take(lib::ViewBrowse& list, const rt::Event& ev) override
    {
        bool followed = false;
        if (!found_->take(ev, followed) || !followed)
            return;
        const std::vector<std::string> row = found_->highlighted();
        const int order = w_.choice(w_.controlNumber(lib::dictionaryControl::Sheet));
        const std::size_t column = order == 2 ? 5 : order == 3 ? 4 : 0;
        if (row.size() <= column)
            return;
        list.LOC = rt::firstChars(row[column], 50);
        list.LocateAndClear();
        if (order == 2)
            w_.select(list.description().list);
    }

private:
    rt::Window& w_;
    std::unique_ptr<lib::FoundList> found_;
};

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
        d.pages = {"Реестр", "Поиск"};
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
        d.hooks.browsePart = [](rt::Window& w) { return std::make_unique<SearchPage>(w); };
        d.hooks.form = [] { lib::callProcedure("UPR1REG"); };
        d.resizer = lib::DictionaryResizer::Proportional;
        return d;
    }();
    return d;
}

} // namespace catalogue
