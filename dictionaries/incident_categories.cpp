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
#include "library/windows/event_table.h"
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

// The browse: a tab a directory over one list, and one handler an event it answers.
class CategoryBrowse {
public:
    explicit CategoryBrowse(lib::UpdateForm& form);

    void run();

private:
    // The directory this window opens on; the list's range and the form follow it.
    int firstDirectory() const;
    Controls addControls();
    lib::BrowseDescription listDescription();
    void take(const rt::Event& ev);
    // Another tab: its directory in GLO:MODE and the list from its start.
    void directoryChosen();
    void closeWindow();
    // "Выбрать" ("Отметить" while marking): true when it goes no further than here.
    bool selectTaken();

    const lib::DictionaryDescription& d_ = incidentCategories();
    lib::UpdateForm& form_;
    OpenTables tables_;
    rt::TableCopy& t_ = tableOf("S6NSKAT");
    const bool selectMode_;
    int directory_ = firstDirectory();
    const bool marking_ = selectMode_ && directory_ > 2;
    rt::Window w_;
    const Controls c_ = addControls();
    const int ns_ = t_.description().fieldIndex(d_.notSelectableField);
    CategoryList list_{w_, t_, listDescription(), directory_};
    const lib::EventTable<CategoryBrowse> handlers_{
        {c_.sheet, &CategoryBrowse::directoryChosen, rt::event::NewSelection},
        {c_.close, &CategoryBrowse::closeWindow}};
};

CategoryBrowse::CategoryBrowse(lib::UpdateForm& form)
    : form_(form), tables_({"AA3", "AA31", d_.table}), selectMode_(form.RQ == lib::request::Select),
      w_(d_.browseTitle)
{
}

int CategoryBrowse::firstDirectory() const
{
    if (selectMode_)
        return modeDirectory() ? modeDirectory() : 1;
    glo::process().MODE = "1";
    return 1;
}

Controls CategoryBrowse::addControls()
{
    Controls c;
    c.sheet = w_.addSheet("?Sheet");
    for (std::size_t i = 0; i < c.tabs.size(); ++i)
        c.tabs[i] = w_.addTab(c.sheet, tabCaptions[i], "?Tab" + std::to_string(i + 1));
    std::vector<std::string> headers;
    for (const lib::DictionaryColumn& col : d_.columns)
        headers.push_back(col.header);
    c.list = w_.addList(headers, lib::dictionaryControl::List);
    c.select = w_.addButton(marking_ ? "Отметить" : "Выбрать", lib::dictionaryControl::Select);
    c.insert = w_.addButton("Добавить", lib::dictionaryControl::Insert);
    c.change = w_.addButton("Изменить", lib::dictionaryControl::Change);
    c.erase = w_.addButton("Удалить", lib::dictionaryControl::Delete);
    c.close = w_.addButton("Закрыть", lib::dictionaryControl::Close);
    w_.hide(c.select);
    if (selectMode_) {
        for (int tab : c.tabs)
            w_.hide(tab);
        w_.unhide(c.tabs[std::size_t(directory_ - 1)]);
    }
    w_.setChoice(c.sheet, directory_);
    // The mark column shows only while marking.
    w_.setColumnHidden(c.list, 1, !marking_);
    return c;
}

lib::BrowseDescription CategoryBrowse::listDescription()
{
    const rt::TableDescription& desc = t_.description();
    lib::BrowseDescription bd;
    bd.list = c_.list;
    rt::Record* r = &t_.record();
    for (const lib::DictionaryColumn& col : d_.columns) {
        const int level = col.level.empty() ? -1 : desc.fieldIndex(col.level);
        if (col.text)
            bd.columns.push_back({-1, col.picture, level, [r, text = col.text] { return text(*r); }});
        else
            bd.columns.push_back({desc.fieldIndex(col.field), col.picture, level});
    }
    lib::BrowseOrder order(desc.keyIndex("S6:KNUM"), desc.fieldIndex("S6:KOD"));
    order.range = {{desc.fieldIndex("S6:KOD14"), [this] { return std::to_string(directory_); }}};
    bd.orders = {order};
    bd.colours = {{[r, ns = ns_] { return lib::fieldIsSet(*r, ns); }, -1, colour::Grey, -1, colour::Grey, 3}};
    bd.insertButton = c_.insert;
    bd.changeButton = c_.change;
    bd.deleteButton = c_.erase;
    bd.selectButton = selectMode_ ? c_.select : 0;
    return bd;
}

void CategoryBrowse::run()
{
    form_.Open(w_, c_.list);
    lib::takeEvents(w_, *this, &CategoryBrowse::take);
    if (list_.REQUEST == 1)
        form_.RS = 1;
}

void CategoryBrowse::take(const rt::Event& ev)
{
    if (form_.TakeEvent(ev))
        commonLevelRule(w_, c_.insert, c_.change, c_.erase);
    if (handlers_.take(*this, ev))
        return;
    if (ev.number == rt::event::Accepted && ev.control == c_.select && selectTaken())
        return;
    list_.TakeEvent(ev);
}

void CategoryBrowse::directoryChosen()
{
    directory_ = w_.choice(c_.sheet);
    glo::process().MODE = std::to_string(directory_);
    w_.setColumnHidden(c_.list, 1, !(selectMode_ && directory_ > 2));
    list_.ResetToStart();
}

void CategoryBrowse::closeWindow()
{
    form_.RS = 2;
    w_.close();
}

bool CategoryBrowse::selectTaken()
{
    if (list_.rows().empty() || !list_.FetchSelected() || lib::fieldIsSet(t_.record(), ns_))
        return true; // a row that may be neither chosen nor marked
    if (marking_) {
        list_.marks().toggle();
        return true;
    }
    return false;
}

void categoryBrowse()
{
    BrowseProtocol protocol;
    CategoryBrowse(protocol.form()).run();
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
