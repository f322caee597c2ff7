/*
 * Builds the tabs that stand under a list of enterprises and keeps them on the one selected.
 * follow() stores the enterprise's number, which the ranged lists read as text whenever they are
 * reset, so the number must be set before the resets. The lists, their lookups and the forms they
 * call share the thread's table buffers: a lookup fills a neighbouring buffer, the columns and
 * colour rules then read it, and a form finds its enterprise in the P1PRED buffer. take() passes
 * each window event to the buttons first and then to the lists, and refreshes whatever depends on
 * a changed selection. Away from the centre applyLevel() hides the buttons that add, delete or
 * link.
 */
#include "catalogue/enterprise_tabs.h"

#include "catalogue/catalogue_procedures.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "library/browse/view_browse.h"
#include "library/descriptions/description_files.h"
#include "library/dictionary/mark_list.h"
#include "library/functions/shared_functions.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

namespace catalogue {

// Gives the thread's own copy of the table, so callers asking for the same label on one thread
// work on one buffer and see each other's reads.
rt::TableCopy& windowTable(const char* label)
{
    return data::threadTable(data::tableNumber(label));
}

std::string clippedText(const rt::TableCopy& table, const char* label)
{
    return std::string(rt::clip(table.record().text(fieldOf(table, label))));
}

long numberOf(const rt::TableCopy& table, const char* label)
{
    return long(table.record().integer(fieldOf(table, label)));
}

// Calls the form for the request already set in the thread's globals. Away from the centre only a
// change request goes through, which serves there for viewing; an insert or a delete is answered
// with response 0 and the form is not opened.
void callListForm(const char* procedure)
{
    glo::ThreadGlobals& g = glo::thread();
    if (!glo::atCentre() && g.REQUEST != glo::request::Change) {
        g.RESPONSE = 0;
        return;
    }
    lib::callProcedure(procedure);
}

namespace {

using lib::BrowseColumn;

data::TableHandle handle(const char* label)
{
    return {std::uint16_t(data::tableNumber(label))};
}

// A column showing a field of another table's buffer as it stands when the row is read.
BrowseColumn shown(rt::TableCopy& t, const char* label)
{
    // The field's number is found once, when the list is built; the text is taken anew for each
    // row. The list's lookup must therefore have filled the other buffer for that row before the
    // column is read.
    const int field = fieldOf(t, label);
    return {-1, "", -1, [&t, field] { return std::string(rt::clip(t.record().text(field))); }};
}

// A number column blank when 0.
BrowseColumn numberOrBlank(rt::TableCopy& t, const char* label)
{
    // Serves codes of a record that may not exist: readBy clears the buffer when it finds nothing,
    // the number is then 0, and the cell stays empty instead of showing "0".
    const int field = fieldOf(t, label);
    return {-1, "", -1, [&t, field] {
                const long v = long(t.record().integer(field));
                return v ? std::to_string(v) : std::string();
            }};
}

// Reads the record of `t` by a key whose components the setter fills; the buffer is cleared when
// there is none.
bool readBy(rt::TableCopy& t, const char* key, const std::function<void(rt::Record&)>& set)
{
    // Cleared first so that no component the setter leaves out keeps a value from the previous
    // read.
    t.record().clear();
    set(t.record());
    if (t.get(keyOf(t, key)) == 0)
        return true;
    // A failed read would otherwise leave the key values in the buffer, and the columns and colour
    // rules reading it would take them for a record. Setters must therefore not depend on this
    // buffer's earlier contents.
    t.record().clear();
    return false;
}

struct Buttons {
    int insert = 0, change = 0, erase = 0;
};

// The suffix keeps the names apart within one window: ":3" gives "?BINS:3", "?BCHAN:3" and
// "?BDEL:3". The buttons go to the tab the window is currently building.
Buttons addButtons(rt::Window& w, const std::string& suffix)
{
    Buttons b;
    b.insert = w.addButton("Добавить", "?BINS" + suffix);
    w.sameLine();
    b.change = w.addButton("Изменить", "?BCHAN" + suffix);
    w.sameLine();
    b.erase = w.addButton("Удалить", "?BDEL" + suffix);
    return b;
}

} // namespace

// Holds the controls, the lists and the current selection. The table members are references to
// shared buffers that any list or lookup may refill, which is why the selected enterprise and
// kinds are kept as plain numbers beside them. Lists and lambdas hold its address, so it must not
// move; EnterpriseTabs owns it through a pointer.
struct EnterpriseTabs::State {
    explicit State(rt::Window& window) : w(window) {}

    rt::Window& w;
    rt::TableCopy& certificates = windowTable("PP1SERT");
    rt::TableCopy& products = windowTable("R1PROD");
    rt::TableCopy& certificateKinds = windowTable("R1VIDD");
    rt::TableCopy& kinds = windowTable("S4VIDD");
    rt::TableCopy& images = windowTable("P2IMAGE");
    rt::TableCopy& partners = windowTable("P2CONCERN");
    rt::TableCopy& others = windowTable("APRED");
    rt::TableCopy& marks = windowTable("P5VIDD");
    rt::TableCopy& licences = windowTable("P1LIZ");
    rt::TableCopy& links = windowTable("P5LIZVIDD");
    rt::TableCopy& documentKinds = windowTable("S4VIDDOC");
    rt::TableCopy& turnover = windowTable("P4GOBOROT");
    rt::TableCopy& enterprises = windowTable("P1PRED");

    // 0 while no enterprise is selected. Ranges, forms and links read it at the moment they run,
    // so changing it needs a reset of the lists but no rebuilding.
    long enterprise = 0;
    long chosenKind = 0; // the kind chosen beside the certificates: their cyan
    long markedKind = 0; // the kind selected under "Виды деятельности" when marked: the licences' yellow
    // Control numbers, given by the window while the tabs are built; take() compares events with
    // them.
    int sheet = 0, count = 0, picture = 0, label = 0, view = 0;
    int addPartner = 0, deletePartner = 0, mark = 0, link = 0;
    Buttons certificateButtons, imageButtons, licenceButtons, turnoverButtons;
    std::unique_ptr<lib::ViewBrowse> certificateList, kindList, imageList, partnerList, licenceList,
        turnoverList;
    class ActivityKinds;
    std::unique_ptr<ActivityKinds> activityList;

    std::function<std::string()> ranged()
    {
        // Returns a function, not a text, so that the range follows the enterprise: built when the
        // number is 0, it gives "57" once follow(57) has run.
        return [this] { return std::to_string(enterprise); };
    }

    // The selected enterprise into the P1PRED buffer, for the forms that take it from there.
    bool readEnterprise()
    {
        // With nothing selected the P1PRED buffer is left as it was; with a number that is not
        // found it ends up cleared. The callers that test the result refuse to add in both cases.
        if (enterprise == 0)
            return false;
        const long number = enterprise;
        return readBy(enterprises, "P1P:KSYSPR", [this, number](rt::Record& r) {
            r.setInteger(fieldOf(enterprises, "P1P:SYSPR"), number);
        });
    }

    void buildCertificates();
    void buildImages();
    void buildPartners();
    void buildActivities();
    void buildTurnover();
    void showCount();
    void followImage();
    void openImage();
    void addPartnerRecord();
    void deletePartnerRecord();
    void followActivity();
    void switchLink();
    int unmark();
};

// The kinds of activity: the whole dictionary, the kinds the enterprise has showing the mark icon.
class EnterpriseTabs::State::ActivityKinds final : public lib::ViewBrowse {
public:
    // The base list is built before the mark list that is attached to it. The lambdas keep a
    // reference to the State, which owns this list and so outlives it.
    ActivityKinds(State& s, lib::BrowseDescription d)
        : ViewBrowse(s.w, s.kinds, std::move(d)),
          marks_(*this, {.linkTable = "P5VIDD",
                         .linkKey = "P5V:KID",
                         .setLink =
                             [&s](rt::Record& link) {
                                 // A mark is the pair of enterprise and kind. The kind comes from
                                 // the S4VIDD buffer, so that buffer must hold the row being read
                                 // or marked.
                                 link.setInteger(fieldOf(s.marks, "P5V:SYSPR"), s.enterprise);
                                 link.setInteger(fieldOf(s.marks, "P5V:KOD"), numberOf(s.kinds, "S4:KOD"));
                             },
                         .erase = [&s] { return s.unmark(); }})
    {
        marks_.showIcons(s.w, description().list, 1);
    }

    // The mark is looked up when a row is read and shown when the row is filled. These two codes
    // stop here with 2; the other codes go on to the base list.
    int CallBack(int code, int argument) override
    {
        if (code == lib::browseCode::Read) {
            marks_.read();
            return 2;
        }
        if (code == lib::browseCode::FillRow) {
            marks_.fillRow();
            return 2;
        }
        return ViewBrowse::CallBack(code, argument);
    }

    lib::MarkList& marks() { return marks_; }

private:
    lib::MarkList marks_;
};

void EnterpriseTabs::State::buildCertificates()
{
    // Controls added from here on go to this tab, until the next build method switches to its own.
    w.into(w.addTab(sheet, "Медицинские изделия"));
    lib::BrowseDescription d;
    d.list = w.addList({"Наименование МИ", "Марка, модель", "Исполнение", "ТУ",
                        "N рег. разрешающего документа", "Номер сертификата", "Код ОКП", "Код СЕРТИФИКАТА",
                        "Код изготовителя", "Код МТ", "СИСТЕМНЫЙ НОМЕР"},
                       "?Q:BR:1");
    w.addLabel("МИ:");
    w.sameLine();
    count = w.addLabel("0", "?Count1");
    w.sameLine();
    w.addLabel("Сертификат:");
    w.sameLine();
    certificateButtons = addButtons(w, ":2");
    d.insertButton = certificateButtons.insert;
    d.changeButton = certificateButtons.change;
    d.deleteButton = certificateButtons.erase;
    rt::TableCopy& c = certificates;
    rt::TableCopy& p = products;
    // Most columns show the product the certificate is for, not the certificate. They stay blank
    // when d.lookup finds no product.
    d.columns = {shown(p, "PRO:NAME"),
                 shown(p, "PRO:LNAME"),
                 shown(p, "PRO:MOD"),
                 shown(p, "PRO:TU"),
                 shown(p, "PRO:REGNUM"),
                 {fieldOf(c, "PR1:NUMSORT"), "@s50"},
                 shown(p, "PRO:OKP"),
                 {fieldOf(c, "PR1:ID"), "@n_9"},
                 {fieldOf(c, "PR1:SYSPR"), "@n_9"},
                 {fieldOf(c, "PR1:SYSMT"), "@n_9"},
                 numberOrBlank(p, "PRO:SYSMT")};
    lib::BrowseOrder order(keyOf(c, "PR1:KPRED"));
    // Keeps the list to certificates whose PR1:SYSPR is the selected enterprise.
    order.range = {{fieldOf(c, "PR1:SYSPR"), ranged()}};
    order.queueSort = {1};
    d.orders = {order};
    // The count under the list is the number of rows it holds, so the whole range has to be
    // loaded, not one page.
    d.loadAll = true;
    d.child = true;
    // Runs before the columns and the colour rules need the product. The number is copied out of
    // the certificate first, so the setter only writes to the product's own buffer.
    d.lookup = [this] {
        const long product = numberOf(certificates, "PR1:SYSMT");
        readBy(products, "PRO:KSYSMT",
               [this, product](rt::Record& r) { r.setInteger(fieldOf(products, "PRO:SYSMT"), product); });
    };
    // The product's name red when the product is banned; else on light cyan when the certificate is
    // linked to the kind chosen beside the list.
    d.colours = {
        {[this] { return !clippedText(products, "PRO:NPRIZ").empty(); }, colour::Red, -1, colour::Red, -1, 1},
        {[this] {
             // With no kind chosen nothing is highlighted, and the read for each row is saved.
             if (chosenKind == 0)
                 return false;
             const long id = numberOf(certificates, "PR1:ID");
             rt::TableCopy& k = certificateKinds;
             return readBy(k, "R1V:KID", [&k, id, this](rt::Record& r) {
                 r.setInteger(fieldOf(k, "R1V:ID"), id);
                 r.setInteger(fieldOf(k, "R1V:KOD"), chosenKind);
             });
         },
         colour::Black, colour::LightCyan, colour::Black, colour::LightCyan, 1}};
    // The certificate form takes the enterprise from the P1PRED buffer, read again before each call,
    // and knows by the caller's code that the enterprise is given.
    d.form = [this] {
        // Without an enterprise in the buffer a new certificate would belong to none, so an insert
        // is given up with response 0. A change goes on, its record already being there.
        if (!readEnterprise() && glo::thread().REQUEST == glo::request::Insert) {
            glo::thread().RESPONSE = 0;
            return;
        }
        setCertificateCaller(2);
        callListForm("UPPP1SERT");
    };
    certificateList = std::make_unique<lib::ViewBrowse>(w, certificates, d);

    w.addLabel("Выделено цветом:");
    // This list only chooses the kind for the cyan highlight: adding and changing are switched
    // off, and take() copies the selected code into chosenKind.
    lib::BrowseDescription k;
    k.list = w.addList({"Наименование", "Код", "П/П"}, "?Q:BR:2");
    k.columns = {{fieldOf(kinds, "S4:NAME"), "@s120"},
                 {fieldOf(kinds, "S4:KOD"), "@n_9"},
                 {fieldOf(kinds, "S4:PP"), "@n_5"}};
    k.orders = {lib::BrowseOrder(keyOf(kinds, "S4:KKOD"), fieldOf(kinds, "S4:KOD"))};
    k.noUpdate = 1;
    k.popupUpdates = false;
    kindList = std::make_unique<lib::ViewBrowse>(w, kinds, k);
}

void EnterpriseTabs::State::buildImages()
{
    w.into(w.addTab(sheet, "Описание предприятия"));
    lib::BrowseDescription d;
    d.list =
        w.addList({"П/П", "Название", "Имя файла картинки с расширением", "Номер предприятия"}, "?Q:BR:3");
    imageButtons = addButtons(w, ":3");
    w.sameLine();
    // The button and the picture lead to the same action, opening the selected file.
    view = w.addButton("Показать", "?BVIEW");
    picture = w.addImage("", "?IMAGE1");
    label = w.addLabel("", "?TXT");
    rt::TableCopy& t = images;
    d.columns = {{fieldOf(t, "P2I:ID"), "@n_5"},
                 {fieldOf(t, "P2I:NAME"), "@s100"},
                 {fieldOf(t, "P2I:FILENAME"), "@s80"},
                 {fieldOf(t, "P2I:SYSPR"), "@n_9"}};
    lib::BrowseOrder order(keyOf(t, "P2I:KNUM"), fieldOf(t, "P2I:ID"));
    // The key orders the files by P2I:ID within the selected enterprise.
    order.range = {{fieldOf(t, "P2I:SYSPR"), ranged()}};
    d.orders = {order};
    d.child = true;
    d.insertButton = imageButtons.insert;
    d.changeButton = imageButtons.change;
    d.deleteButton = imageButtons.erase;
    d.form = [this] {
        readEnterprise();
        callListForm("UPP2IMAGE");
    };
    imageList = std::make_unique<lib::ViewBrowse>(w, images, d);
}

void EnterpriseTabs::State::buildPartners()
{
    w.into(w.addTab(sheet, "Партнеры"));
    lib::BrowseDescription d;
    d.list = w.addList({"Полное наименование предприятия", "Страна", "Город", "Адрес предприятия",
                        "Код главного предприятия", "Код входящего предприятия", "СИСТЕМНЫЙ НОМЕР"},
                       "?Q:BR:4");
    addPartner = w.addButton("Добавить", "?BADD1");
    w.sameLine();
    deletePartner = w.addButton("Удалить", "?BDEL1");
    rt::TableCopy& t = partners;
    rt::TableCopy& a = others;
    d.columns = {shown(a, "APR:NAME"),
                 shown(a, "APR:OKCM"),
                 shown(a, "APR:SITY"),
                 shown(a, "APR:ADDR"),
                 {fieldOf(t, "CON:SYSPRE"), "@n_9"},
                 {fieldOf(t, "CON:SYSPR"), "@n_9"},
                 numberOrBlank(a, "APR:SYSPR")};
    lib::BrowseOrder order(keyOf(t, "CON:KCC"));
    // The selected enterprise is the main side of the pair, CON:SYSPRE; the partner is the other
    // side, CON:SYSPR, and its name and address are read through d.lookup.
    order.range = {{fieldOf(t, "CON:SYSPRE"), ranged()}};
    d.orders = {order};
    d.child = true;
    // Partners have no form: a pair is only added or deleted, by the two buttons handled in
    // take(), so the list's own updates are switched off.
    d.noUpdate = 1;
    d.popupUpdates = false;
    d.lookup = [this] {
        const long partner = numberOf(partners, "CON:SYSPR");
        readBy(others, "APR:KSYSPR",
               [this, partner](rt::Record& r) { r.setInteger(fieldOf(others, "APR:SYSPR"), partner); });
    };
    partnerList = std::make_unique<lib::ViewBrowse>(w, partners, d);
}

void EnterpriseTabs::State::buildActivities()
{
    w.into(w.addTab(sheet, "Виды деятельности"));
    lib::BrowseDescription k;
    k.list = w.addList({"Наименование вида деятельности", "Код", "П/П", "Код", "Код предприятия"}, "?Q:BR:5");
    mark = w.addButton("Отметить", "?BMARK1");
    w.sameLine();
    link = w.addButton("Связь", "?BLINK");
    k.columns = {{fieldOf(kinds, "S4:NAME"), "@s120"},
                 {fieldOf(kinds, "S4:KOD"), "@n_9"},
                 {fieldOf(kinds, "S4:PP"), "@n_5"},
                 numberOrBlank(marks, "P5V:KOD"),
                 numberOrBlank(marks, "P5V:SYSPR")};
    k.orders = {lib::BrowseOrder(keyOf(kinds, "S4:KPP"), fieldOf(kinds, "S4:PP"))};
    k.noUpdate = 1;
    k.popupUpdates = false;
    // The kinds list uses the same S4VIDD buffer as the one beside the certificates. Code that
    // needs the selected kind therefore fetches the selected row of its own list first, or copies
    // the code straight after the event.
    activityList = std::make_unique<ActivityKinds>(*this, k);

    lib::BrowseDescription d;
    d.list = w.addList({"Вид документа", "Рег. номер лицензии", "Дата выдачи лицензии",
                        "Дата окончания лицензии", "Содержание", "СИСТЕМНЫЙ НОМЕР"},
                       "?Q:BR:6");
    licenceButtons = addButtons(w, ":5");
    w.sameLine();
    w.setColours(w.addLabel("Вид деятельности разрешен", "?Legend5"), colour::Black, colour::LightYellow);
    rt::TableCopy& t = licences;
    // The document kind's name by the licence's kind held as text: blank when it is not a number.
    const BrowseColumn kindName{-1, "", -1, [this] {
                                    const std::string vid = clippedText(licences, "P1L:VID");
                                    char* end = nullptr;
                                    const long code = std::strtol(vid.c_str(), &end, 10);
                                    // The whole text must be a number: "12" looks up kind 12,
                                    // while "12a" stops at the "a" and gives a blank. The test for
                                    // an empty text is separate because strtol ends at the
                                    // terminator there too.
                                    if (vid.empty() || *end != '\0')
                                        return std::string();
                                    rt::TableCopy& dk = documentKinds;
                                    if (!readBy(dk, "S41:KKOD", [&dk, code](rt::Record& r) {
                                            r.setInteger(fieldOf(dk, "S41:KOD"), code);
                                        }))
                                        return std::string();
                                    return clippedText(dk, "S41:NAME");
                                }};
    d.columns = {kindName,
                 {fieldOf(t, "P1L:REGNOM"), "@s50"},
                 {fieldOf(t, "P1L:DATLIC"), "@d6.b"},
                 {fieldOf(t, "P1L:DATENDLIC"), "@d6.b"},
                 {fieldOf(t, "P1L:MES"), "@s255"},
                 {fieldOf(t, "P1L:SYSPR"), "@n_9"}};
    lib::BrowseOrder order(keyOf(t, "P1L:KSYSPR"), fieldOf(t, "P1L:REGNOM"));
    order.range = {{fieldOf(t, "P1L:SYSPR"), ranged()}};
    d.orders = {order};
    d.child = true;
    // A licence linked to the selected kind: its number on light yellow, black while selected.
    d.colours = {{[this] {
                      // markedKind is set by followActivity only when the enterprise has the kind,
                      // so an unmarked kind highlights nothing.
                      if (markedKind == 0)
                          return false;
                      rt::TableCopy& l = links;
                      // The licence's values are copied before the read, and the four key
                      // components are set together: enterprise, date of issue, registration
                      // number and kind. A licence is linked to a kind when such a record exists.
                      const long datlic = numberOf(licences, "P1L:DATLIC");
                      const std::string regnom = clippedText(licences, "P1L:REGNOM");
                      return readBy(l, "P5LV:KKL", [&l, this, datlic, &regnom](rt::Record& r) {
                          r.setInteger(fieldOf(l, "P5LV:SYSPR"), enterprise);
                          r.setInteger(fieldOf(l, "P5LV:DATLIC"), datlic);
                          r.setText(fieldOf(l, "P5LV:REGNOM"), regnom);
                          r.setInteger(fieldOf(l, "P5LV:KOD"), markedKind);
                      });
                  },
                  -1, colour::LightYellow, colour::Black, -1, 2}};
    d.insertButton = licenceButtons.insert;
    d.changeButton = licenceButtons.change;
    d.deleteButton = licenceButtons.erase;
    d.form = [this] {
        // The form's insert defaults take the enterprise from the P1PRED buffer, so nothing is
        // added when it cannot be read.
        if (!readEnterprise() && glo::thread().REQUEST == glo::request::Insert) {
            glo::thread().RESPONSE = 0;
            return;
        }
        callListForm("UPP1LIZ");
    };
    licenceList = std::make_unique<lib::ViewBrowse>(w, licences, d);
}

void EnterpriseTabs::State::buildTurnover()
{
    w.into(w.addTab(sheet, "Годовой оборот"));
    lib::BrowseDescription d;
    d.list = w.addList({"Год", "Оборот [руб]", "Оборот по МИ [руб]", "Количество работающих",
                        "Из них в производстве МИ", "Код изготовителя"},
                       "?Q:BR:7");
    // Columns count from 1: the sixth is the enterprise's code, the same in each row of this
    // range.
    w.setColumnHidden(d.list, 6, true);
    turnoverButtons = addButtons(w, ":4");
    rt::TableCopy& t = turnover;
    d.columns = {{fieldOf(t, "GOBR:GOD"), "@n4"},    {fieldOf(t, "GOBR:OB"), "@n_12"},
                 {fieldOf(t, "GOBR:OBMT"), "@n_12"}, {fieldOf(t, "GOBR:RAB"), "@n_9"},
                 {fieldOf(t, "GOBR:RABMT"), "@n_9"}, {fieldOf(t, "GOBR:SYSPR"), "@n_9"}};
    lib::BrowseOrder order(keyOf(t, "GOBR:KKOD"), fieldOf(t, "GOBR:GOD"));
    order.range = {{fieldOf(t, "GOBR:SYSPR"), ranged()}};
    d.orders = {order};
    d.child = true;
    d.insertButton = turnoverButtons.insert;
    d.changeButton = turnoverButtons.change;
    d.deleteButton = turnoverButtons.erase;
    d.form = [this] {
        // As for licences, an insert needs the enterprise in its buffer, while a change can do
        // without it.
        if (!readEnterprise() && glo::thread().REQUEST == glo::request::Insert) {
            glo::thread().RESPONSE = 0;
            return;
        }
        callListForm("UPP4GOBOROT");
    };
    turnoverList = std::make_unique<lib::ViewBrowse>(w, turnover, d);
}

void EnterpriseTabs::State::showCount()
{
    w.setText(count, std::to_string(certificateList->rows().size()));
}

// The picture of the selected description file, or the label of its kind.
void EnterpriseTabs::State::followImage()
{
    // Both are hidden and the old icon dropped before anything is decided, so an empty list, a
    // file that is not found or a kind without a label leaves nothing of the previous selection on
    // the tab.
    w.hide(picture);
    w.hide(label);
    w.setIcon(picture, "");
    if (imageList->rows().empty() || !imageList->FetchSelected())
        return;
    const std::string stored = clippedText(images, "P2I:FILENAME");
    const lib::DescriptionLabel kind = lib::DescriptionKindLabel(stored);
    // A picture is shown only when its file is found under PATHIMAGE; other kinds of file get
    // their label instead.
    if (kind.picture) {
        if (const auto file = lib::describedFile(glo::process().PATHIMAGE, stored)) {
            w.setIcon(picture, *file);
            w.unhide(picture);
        }
    } else if (!kind.text.empty()) {
        w.setText(label, kind.text);
        w.unhide(label);
    }
}

void EnterpriseTabs::State::openImage()
{
    // FetchSelected brings the selected row's record into the buffer, from which the file name is
    // then taken.
    if (!imageList->rows().empty() && imageList->FetchSelected())
        lib::ShowDescriptionFile(glo::process().PATHIMAGE, clippedText(images, "P2I:FILENAME"));
}

// A partner chosen among all enterprises: never the enterprise itself; a pair already recorded
// makes the add fail without a message.
void EnterpriseTabs::State::addPartnerRecord()
{
    if (!glo::atCentre() || !readEnterprise())
        return;
    // The picker is handed the partner now selected through the APRED buffer, or a cleared buffer
    // when the list has no rows.
    others.record().clear();
    if (!partnerList->rows().empty() && partnerList->FetchSelected())
        others.record().setInteger(fieldOf(others, "APR:SYSPR"), numberOf(partners, "CON:SYSPR"));
    glo::ThreadGlobals& g = glo::thread();
    g.REQUEST = glo::request::Select;
    // Set to 0 beforehand so that a response left from an earlier call is not taken for a choice.
    g.RESPONSE = 0;
    lib::callProcedure("BRAPRED");
    if (g.RESPONSE == 1) {
        // The choice comes back in the APRED buffer, which the partner list's own lookup also
        // refills, so the number is copied before the list is touched.
        const long chosen = numberOf(others, "APR:SYSPR");
        if (chosen != 0 && chosen != enterprise) {
            partners.record().clear();
            partners.record().setInteger(fieldOf(partners, "CON:SYSPRE"), enterprise);
            partners.record().setInteger(fieldOf(partners, "CON:SYSPR"), chosen);
            if (partners.add() == 0)
                partnerList->ResetToCurrent();
        }
    }
    // Done after a cancelled choice as well, because the picker has used the buffer this list
    // shows its partners from.
    partnerList->RefreshAll();
}

// Only the link goes, without a question; both enterprises stay.
void EnterpriseTabs::State::deletePartnerRecord()
{
    // FetchSelected puts the selected pair into the P2CONCERN buffer, and the erase below removes
    // the record held there.
    if (!glo::atCentre() || partnerList->rows().empty() || !partnerList->FetchSelected())
        return;
    partners.erase();
    partnerList->RefreshAll();
}

// The kind selected under "Виды деятельности", when the enterprise has it: the licences linked to it
// are highlighted.
void EnterpriseTabs::State::followActivity()
{
    // Reset first, so that no enterprise, an empty list or an unmarked kind leaves no highlight.
    markedKind = 0;
    if (enterprise != 0 && !activityList->rows().empty() && activityList->FetchSelected()) {
        const long kind = numberOf(kinds, "S4:KOD");
        if (readBy(marks, "P5V:KID", [this, kind](rt::Record& r) {
                r.setInteger(fieldOf(marks, "P5V:SYSPR"), enterprise);
                r.setInteger(fieldOf(marks, "P5V:KOD"), kind);
            }))
            markedKind = kind;
    }
    // The yellow is decided as rows are read, so the licences are read again after markedKind has
    // changed, never before. This also brings the list to the current enterprise, and follow()
    // relies on it for that.
    licenceList->ResetToStart();
}

// Unmarking a kind: its licence links go first, then the mark, in one transaction; the mark's
// failed delete undoes the links' too.
int EnterpriseTabs::State::unmark()
{
    // The mark being removed must be in the P5VIDD buffer on entry. Its kind is copied now because
    // readBy clears that buffer further down.
    const long kind = numberOf(marks, "P5V:KOD");
    rt::DataTransaction tx(marks.session(), {&marks, &links}, 1);
    if (tx.error() != 0)
        return 1;
    const int sysField = fieldOf(links, "P5LV:SYSPR"), kodField = fieldOf(links, "P5LV:KOD");
    links.record().clear();
    // Only the enterprise is set, the rest of the key being blank, so the scan starts at the
    // enterprise's first link.
    links.record().setInteger(sysField, enterprise);
    if (links.setAtBuffer(keyOf(links, "P5LV:KKL")) == 0) {
        // The scan passes over the enterprise's links of every kind and picks the wanted ones by
        // P5LV:KOD. With kinds 3, 5, 3 and kind 3 being unmarked, the first and third go and the
        // second stays. It ends at the first link of another enterprise.
        while (links.next() == 0 && links.record().integer(sysField) == enterprise) {
            if (links.record().integer(kodField) == kind && links.erase() != 0)
                return 1;
        }
    }
    // The mark is read again so that the erase works on that very record. A mark that is no longer
    // there counts as a failure, and the links are put back.
    if (!readBy(marks, "P5V:KID",
                [this, kind](rt::Record& r) {
                    r.setInteger(fieldOf(marks, "P5V:SYSPR"), enterprise);
                    r.setInteger(fieldOf(marks, "P5V:KOD"), kind);
                }) ||
        marks.erase() != 0) {
        tx.rollback();
        return 1;
    }
    // 0 is returned only when the commit succeeded.
    return tx.commit() == 0 ? 0 : 1;
}

// "Связь": the selected licence linked to the selected kind, or the link removed. A kind the
// enterprise does not have is linked to nothing.
void EnterpriseTabs::State::switchLink()
{
    if (!glo::atCentre() || enterprise == 0 || activityList->rows().empty() || licenceList->rows().empty())
        return;
    followActivity();
    if (markedKind == 0 || !licenceList->FetchSelected())
        return;
    const long datlic = numberOf(licences, "P1L:DATLIC");
    const std::string regnom = clippedText(licences, "P1L:REGNOM");
    // One setter serves both the search and the new record, so the two cannot differ in a key
    // component. The licence's values were copied beforehand and do not depend on its buffer.
    const auto setKey = [this, datlic, &regnom](rt::Record& r) {
        r.setInteger(fieldOf(links, "P5LV:SYSPR"), enterprise);
        r.setInteger(fieldOf(links, "P5LV:DATLIC"), datlic);
        r.setText(fieldOf(links, "P5LV:REGNOM"), regnom);
        r.setInteger(fieldOf(links, "P5LV:KOD"), markedKind);
    };
    if (readBy(links, "P5LV:KKL", setKey)) {
        // The successful read has left the link in the buffer, and that record is the one deleted.
        data::RIDelete(handle("P5LIZVIDD"));
    } else {
        // The failed read has cleared the buffer, key values included, so they are set once more
        // before the new link gets its identifier and is added.
        links.record().clear();
        setKey(links.record());
        links.record().setText(fieldOf(links, "P5LV:IDLD"), lib::NewID(""));
        links.add();
    }
    licenceList->ResetToStart();
}

// The sheet must exist before the build methods, each of which adds its tab to it, and their order
// is the order of the tabs. into(0) at the end takes the window back out of the last tab.
EnterpriseTabs::EnterpriseTabs(rt::Window& w) : s_(std::make_unique<State>(w))
{
    s_->sheet = w.addSheet("?SHEET2");
    s_->buildCertificates();
    s_->buildImages();
    s_->buildPartners();
    s_->buildActivities();
    s_->buildTurnover();
    w.into(0);
}

EnterpriseTabs::~EnterpriseTabs() = default;

// Called with the newly selected enterprise, or 0 for none. The number is stored before anything
// else, since the ranges read it.
void EnterpriseTabs::follow(long enterprise)
{
    State& s = *s_;
    s.enterprise = enterprise;
    // The licences are missing here because followActivity resets them at the end, once the
    // highlighted kind is known.
    for (lib::ViewBrowse* list :
         {s.certificateList.get(), s.imageList.get(), s.partnerList.get(), s.turnoverList.get()})
        list->ResetToStart();
    // The count and the picture are taken from lists that have just been reset, so they come after
    // the loop.
    s.showCount();
    s.followImage();
    // The kinds themselves do not depend on the enterprise, only their marks do, so this list is
    // refreshed and not reset to its first row.
    s.activityList->RefreshAll();
    s.followActivity();
}

// At the centre nothing is changed. Elsewhere the change buttons stay, because callListForm still
// lets a change request through for viewing; the certificates' button is renamed to say so.
void EnterpriseTabs::applyLevel()
{
    if (glo::atCentre())
        return;
    State& s = *s_;
    for (const Buttons* b : {&s.certificateButtons, &s.imageButtons, &s.licenceButtons, &s.turnoverButtons}) {
        s.w.hide(b->insert);
        s.w.hide(b->erase);
    }
    for (int control : {s.addPartner, s.deletePartner, s.mark, s.link})
        s.w.hide(control);
    s.w.setText(s.certificateButtons.change, "Просмотр");
    // Hiding buttons does not close the lists' other ways to add or delete, so the lists are told
    // to refuse as well. Partners and kinds are not named because their updates are switched off
    // when they are built.
    for (lib::ViewBrowse* list :
         {s.certificateList.get(), s.imageList.get(), s.licenceList.get(), s.turnoverList.get()})
        list->RefuseInsertDelete();
}

// Returns true when the event has been dealt with here. False does not mean it was ignored:
// several lists may have taken it on the way.
bool EnterpriseTabs::take(const rt::Event& ev)
{
    State& s = *s_;
    if (ev.number == rt::event::Accepted && ev.control != 0) {
        if (ev.control == s.view || ev.control == s.picture) {
            s.openImage();
            return true;
        }
        if (ev.control == s.addPartner) {
            s.addPartnerRecord();
            return true;
        }
        if (ev.control == s.deletePartner) {
            s.deletePartnerRecord();
            return true;
        }
        if (ev.control == s.mark) {
            // The right and the enterprise are checked here, before the toggle, since a mark needs
            // both codes of its pair.
            if (glo::atCentre() && s.enterprise != 0)
                s.activityList->marks().toggle();
            // Marking or unmarking changes whether the enterprise has the kind, so the licences'
            // highlight is worked out again.
            s.followActivity();
            return true;
        }
        if (ev.control == s.link) {
            s.switchLink();
            return true;
        }
    }
    if (ev.number == rt::event::NewSelection && ev.control == s.sheet)
        s.w.post(rt::event::AfterResize); // a list on a tab not shown before measures its page now
    if (s.kindList->TakeEvent(ev) == 1) {
        // Copied at once from the buffer this list shares with the activities tab. The
        // certificates are then read again, because their cyan depends on the code.
        s.chosenKind = numberOf(s.kinds, "S4:KOD");
        s.certificateList->ResetToStart();
        s.showCount();
        return true;
    }
    // The list gets the event first, then the count is taken. It is also renewed after any
    // accepted control that reaches this point, since a button may have added or deleted a
    // certificate.
    if (s.certificateList->TakeEvent(ev) == 1 || ev.number == rt::event::Accepted) {
        s.showCount();
    }
    if (s.imageList->TakeEvent(ev) == 1) {
        s.followImage();
        return true;
    }
    s.partnerList->TakeEvent(ev);
    // A new selection among the kinds changes which licences are linked to it, so they are
    // coloured again and the event stops here.
    if (s.activityList->TakeEvent(ev) == 1) {
        s.followActivity();
        return true;
    }
    s.licenceList->TakeEvent(ev);
    s.turnoverList->TakeEvent(ev);
    return false;
}

} // namespace catalogue
