// The categories of adverse events (table S6NSKAT): four directories in one table, each on a tab of
// one browse, numbered within its directory. An incident card uses the browse in select mode: a
// victim category or a kind of harm is chosen; kinds and causes of the event are marked for the
// incident (table AA31) and the window stays open while the user marks.
#include "dictionaries/coded_browse.h"
#include "dictionaries/dictionary_colours.h"
#include "dictionaries/dictionary_procedures.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/browse/view_browse.h"
#include "library/dictionary/mark_list.h"
#include "library/forms/update_form.h"
#include "library/recordops/record_access.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "runtime/windows/list_icons.h"

#include <array>

namespace dict {

using lib::FieldKind;

namespace {

constexpr std::array<const char*, 4> tabCaptions = {"Категория пострадавшего", "Причиненный вред",
                                                    "Вид события ", "Причина события "};
constexpr std::array<const char*, 4> directoryNames = {"пострадавший", "причиненный вред", "вид события",
                                                       "причина события"};
constexpr const char* DirectoryName = "?DirectoryName";

// The directory GLO:MODE names, 1 to 4; 0 for anything else.
int modeDirectory()
{
    const std::string_view mode = rt::clip(glo::process().MODE);
    return mode.size() == 1 && mode[0] >= '1' && mode[0] <= '4' ? mode[0] - '0' : 0;
}

rt::TableCopy& tableOf(const char* label)
{
    return data::threadTable(data::tableNumber(label));
}

// The form shows the directory GLO:MODE names, and numbers a new category inside it.
bool showDirectoryName(lib::RecordForm& form, const rt::Event& ev)
{
    if (ev.number == rt::event::OpenWindow) {
        const int directory = modeDirectory();
        form.window().setText(form.window().controlNumber(DirectoryName),
                              directory ? directoryNames[std::size_t(directory - 1)] : "");
    }
    return false;
}

void intoModeDirectory(rt::Record& r)
{
    r.setInteger(r.description().fieldIndex("S6:KOD14"), modeDirectory());
}

class CategoryList final : public lib::MarkedList {
public:
    CategoryList(rt::Window& w, rt::TableCopy& t, lib::BrowseDescription bd, const int& directory)
        : MarkedList(w, t, std::move(bd),
                     {.linkTable = "AA31",
                      .linkKey = "AA31:KIDMT",
                      .setLink = [this](rt::Record& link) { setLink(link); }}),
          directory_(directory)
    {
    }

    int CallBack(int code, int argument) override
    {
        switch (code) {
        case lib::browseCode::Read:
        case lib::browseCode::FillRow:
            return MarkedList::CallBack(code, argument);
        case lib::browseCode::Update:
            // Away from the centre only a change reaches the form (the Insert and Delete keys too).
            if (!glo::atCentre() && argument != lib::request::Change)
                return 0;
            // The form files a new category under this window's directory, whatever another window
            // set meanwhile.
            glo::process().MODE = std::to_string(directory_);
            return callDictionaryForm(incidentCategories(), argument);
        default:
            return 2;
        }
    }

private:
    // The incident in the AA3 buffer, the category's directory and code.
    void setLink(rt::Record& link)
    {
        static const int idmt = lib::fieldOf("AA3", "AA3:IDMT"), datns = lib::fieldOf("AA3", "AA3:DATNS");
        static const int kod14 = lib::fieldOf("S6NSKAT", "S6:KOD14"), kod = lib::fieldOf("S6NSKAT", "S6:KOD");
        static const int linkIdmt = lib::fieldOf("AA31", "AA31:IDMT"),
                         linkDatns = lib::fieldOf("AA31", "AA31:DATNS"),
                         linkKod14 = lib::fieldOf("AA31", "AA31:KOD14"),
                         linkKod = lib::fieldOf("AA31", "AA31:KOD");
        const rt::Record& incident = tableOf("AA3").record();
        const rt::Record& category = table().record();
        link.setText(linkIdmt, incident.text(idmt));
        link.setInteger(linkDatns, incident.integer(datns));
        link.setInteger(linkKod14, category.integer(kod14));
        link.setInteger(linkKod, category.integer(kod));
    }

    const int& directory_;
};

struct Controls {
    int sheet = 0;
    std::array<int, 4> tabs{};
    int list = 0, select = 0, insert = 0, change = 0, erase = 0, close = 0;
};

void categoryBrowse()
{
    const lib::DictionaryDescription& d = incidentCategories();
    BrowseProtocol protocol;
    lib::UpdateForm& form = protocol.form();
    OpenTables tables({"AA3", "AA31", d.table});
    rt::TableCopy& t = tableOf("S6NSKAT");
    const rt::TableDescription& desc = t.description();
    const bool selectMode = form.RQ == lib::request::Select;
    // The directory this window shows; the list's range and the form follow it.
    int directory = 1;
    if (selectMode)
        directory = modeDirectory() ? modeDirectory() : 1;
    else
        glo::process().MODE = "1";
    const bool marking = selectMode && directory > 2;

    rt::Window w(d.browseTitle);
    Controls c;
    c.sheet = w.addSheet("?Sheet");
    for (std::size_t i = 0; i < c.tabs.size(); ++i)
        c.tabs[i] = w.addTab(c.sheet, tabCaptions[i], "?Tab" + std::to_string(i + 1));
    std::vector<std::string> headers;
    for (const lib::DictionaryColumn& col : d.columns)
        headers.push_back(col.header);
    c.list = w.addList(headers, lib::dictionaryControl::List);
    c.select = w.addButton(marking ? "Отметить" : "Выбрать", lib::dictionaryControl::Select);
    c.insert = w.addButton("Добавить", lib::dictionaryControl::Insert);
    c.change = w.addButton("Изменить", lib::dictionaryControl::Change);
    c.erase = w.addButton("Удалить", lib::dictionaryControl::Delete);
    c.close = w.addButton("Закрыть", lib::dictionaryControl::Close);
    w.hide(c.select);
    if (selectMode) {
        for (int tab : c.tabs)
            w.hide(tab);
        w.unhide(c.tabs[std::size_t(directory - 1)]);
    }
    w.setChoice(c.sheet, directory);
    // The mark column shows only while marking.
    w.setColumnHidden(c.list, 1, !marking);

    lib::BrowseDescription bd;
    bd.list = c.list;
    rt::Record* r = &t.record();
    for (const lib::DictionaryColumn& col : d.columns) {
        const int level = col.level.empty() ? -1 : desc.fieldIndex(col.level);
        if (col.text)
            bd.columns.push_back({-1, col.picture, level, [r, text = col.text] { return text(*r); }});
        else
            bd.columns.push_back({desc.fieldIndex(col.field), col.picture, level});
    }
    lib::BrowseOrder order(desc.keyIndex("S6:KNUM"), desc.fieldIndex("S6:KOD"));
    order.range = {{desc.fieldIndex("S6:KOD14"), [&directory] { return std::to_string(directory); }}};
    bd.orders = {order};
    const int ns = desc.fieldIndex(d.notSelectableField);
    bd.colours = {{[r, ns] { return lib::fieldIsSet(*r, ns); }, -1, colour::Grey, -1, colour::Grey, 3}};
    bd.insertButton = c.insert;
    bd.changeButton = c.change;
    bd.deleteButton = c.erase;
    bd.selectButton = selectMode ? c.select : 0;
    CategoryList list(w, t, std::move(bd), directory);

    form.Open(w, c.list);
    rt::Event ev;
    while (w.next(ev)) {
        if (form.TakeEvent(ev))
            commonLevelRule(w, c.insert, c.change, c.erase);
        if (ev.number == rt::event::NewSelection && ev.control == c.sheet) {
            directory = w.choice(c.sheet);
            glo::process().MODE = std::to_string(directory);
            w.setColumnHidden(c.list, 1, !(selectMode && directory > 2));
            list.ResetToStart();
            continue;
        }
        if (ev.number == rt::event::Accepted) {
            if (ev.control == c.close) {
                form.RS = 2;
                w.close();
                continue;
            }
            if (ev.control == c.select) {
                if (list.rows().empty() || !list.FetchSelected() || lib::fieldIsSet(t.record(), ns))
                    continue; // a row that may be neither chosen nor marked
                if (marking) {
                    list.marks().toggle();
                    continue;
                }
            }
        }
        list.TakeEvent(ev);
    }
    if (list.REQUEST == 1)
        form.RS = 1;
}

} // namespace

const lib::DictionaryDescription& incidentCategories()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "S6NSKAT";
        d.rightsArea = "DICT";
        d.browseProcedure = "BRS6NSKAT";
        d.formProcedure = "UPS6NSKAT";
        d.browseTitle = "Категории неблагоприятных событий (инцидентов)";
        // Column 1 carries the mark icon of the row; its own text stays blank.
        d.columns = {
            {.header = "", .picture = "@n4b", .text = [](const rt::Record&) { return std::string(); }},
            {"Код", "S6:KOD", "@n4b"},
            {"Наименование", "S6:NAME", "@s255", "S6:LVL"},
            {"Описание", "S6:OPIS", "@s255"},
            {"Примеры", "S6:PRIM", "@s255"},
            {"Комментарий", "S6:COMM", "@s255"},
            {"Код", "S6:KOD14", "@n4b"},
            {"LVL", "S6:LVL", "@n4"},
            {"Не выбирать", "S6:NS", "@n1"}};
        d.orders = {{"S6:KNUM", "S6:KOD"}};
        d.notSelectableField = "S6:NS";
        d.form.title = "Категории неблагоприятных событий (инцидентов)";
        d.form.fields = {
            {.prompt = "№ справочника:", .field = "S6:KOD14", .picture = "@n4b", .readOnly = true},
            {.kind = FieldKind::Label, .name = DirectoryName, .beside = true},
            {"Код:", "S6:KOD", "@n4b", FieldKind::Spin},
            {"Уровень:", "S6:LVL", "@n4b", FieldKind::Spin},
            {"Не выбирать", "S6:NS", "", FieldKind::Check},
            {"Наименование :", "S6:NAME", "@s255"},
            {"Описание:", "S6:OPIS", "", FieldKind::Text},
            {"Примеры:", "S6:PRIM", "", FieldKind::Text},
            {.prompt = "Комметарий:", .field = "S6:COMM", .kind = FieldKind::Text, .tip = "Примечание"}};
        d.form.numbering = {{"S6:KNUM", "S6:KOD"}};
        d.form.setParent = intoModeDirectory;
        d.form.viewRule = lib::ViewRule::LevelOrView;
        d.hooks.formEvent = showDirectoryName;
        return d;
    }();
    return d;
}

void BRS6NSKAT()
{
    categoryBrowse();
}

} // namespace dict
