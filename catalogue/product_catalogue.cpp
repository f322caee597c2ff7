// The device catalogue BRPRODSERT "Медицинские изделия": the products of R1PROD with their kind,
// filtered by the three check boxes, banned names in red and deleted ones on pale yellow, copied,
// marked deleted and searched by the report job "0,1,0"; below the list the tabs about the
// selected product (its certificates with their enterprises, its description files). Products and
// their certificates are written only at exactly "CENTER"; elsewhere the window shows.
// As a lookup it hands back the product, the certificate last read and its enterprise.
#include "catalogue/catalogue_procedures.h"
#include "catalogue/catalogue_records.h"
#include "catalogue/product_tabs.h"

#include "data/directory/open_tables.h"
#include "data/directory/thread_tables.h"
#include "data/tables/BB4.h"
#include "data/tables/CL5.h"
#include "data/tables/DV.h"
#include "data/tables/P1PRED.h"
#include "data/tables/R1PROD.h"
#include "library/browse/queue_browse.h"
#include "library/browse/view_browse.h"
#include "library/browse/window_resizer.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/text_window.h"
#include "library/dictionary/deletion_mark.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/memtables/memory_table.h"
#include "library/registry/job_starts.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/read_transaction.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace catalogue {

namespace productWindow {

constexpr int Red = 255;
constexpr int Black = 0;
constexpr int PaleYellow = 8454143;
constexpr int Silver = 12632256;
// Rows of a page of the product list: the two sheets share the window.
constexpr int PageRows = 20;

const std::vector<std::string> Tables = {
    "APROD",  "BB4",    "BB4X",    "BB6",    "BB6P",    "BB7",    "BB7P", "BX",     "CL5",     "DV",
    "DVHIST", "P1PRED", "PP1SERT", "R1PROD", "R1REGCI", "R1VIDD", "R1X",  "R2CIZM", "R2COMPL", "R2IMAGE",
    "R2PMU",  "RASH",   "S1OKSM",  "S4VIDD", "S7ED",    "SMU0",   "SMU1", "SMU2",   "SMU3"};

struct Controls {
    int upper = 0, products = 0, list = 0, locator = 0, total = 0, insert = 0, change = 0, erase = 0;
    int copy = 0, jobs = 0, select = 0, pinv = 0, deleted = 0, si = 0, zoomIn = 0, zoomOut = 0;
    int search = 0, found = 0, find = 0, foundLocator = 0, foundCount = 0, close = 0;
};

Controls build(rt::Window& w)
{
    Controls c;
    c.upper = w.addSheet("?SHEET1");
    c.products = w.addTab(c.upper, "МИ", "?TAB1");
    w.into(c.products);
    c.list = w.addList(
        {"Наименование МИ", "Марка, модель", "Исполнение", "ТУ", "N рег. удостоверения (приказ МЗ)",
         "Документ о запрещении (приказ МЗ)", "Связан с классификатором", "Признак инвентарного учета",
         "Отметка средства измерения", "Дата корекции", "Кто коректировал", "СИСТЕМНЫЙ НОМЕР",
         "Наименование вида", "Код вида", "Ссылка на тип МИ", "Системный код вида", "Удален", "Код взамен"},
        "?List");
    // The boxes share a line, and so do the locator, the count and the legend, so that the list keeps
    // its rows in the frame.
    c.pinv = w.addCheck("Только подлежащие учету", "?PINV");
    w.sameLine();
    c.deleted = w.addCheck("Удаленные", "?DL");
    w.setTip(c.deleted, "Показать\r\nудаленные");
    w.sameLine();
    c.si = w.addCheck("Только СИ", "?SI");
    c.locator = w.addLabel("", "?Locator");
    w.sameLine();
    w.addLabel("Всего:", "?TotalLabel");
    w.sameLine();
    c.total = w.addLabel("", "?Total");
    w.sameLine();
    w.setColours(w.addLabel("Запрещен", "?Legend"), Red);
    c.select = w.addButton("Выбрать", "?Select");
    c.insert = w.addButton("Добавить", "?Insert");
    c.change = w.addButton("Изменить", "?Change");
    c.erase = w.addButton("Удалить", "?Delete");
    c.copy = w.addButton("Копировать", "?Copy");
    c.jobs = w.addButton("...", "?Jobs");
    c.zoomIn = w.addButton("", "?ZoomIn");
    w.setIcon(c.zoomIn, "ZOOMIN.BMP");
    c.zoomOut = w.addButton("", "?ZoomOut");
    w.setIcon(c.zoomOut, "ZOOMOUT.BMP");
    w.into(0);
    c.search = w.addTab(c.upper, "Поиск", "?TAB2");
    w.into(c.search);
    c.found =
        w.addList({"Наименование МИ", "Марка, модель", "ТУ", "N рег. удостоверения (приказ МЗ)"}, "?Found");
    c.find = w.addButton("Найти", "?Find");
    c.foundLocator = w.addLabel("", "?FoundLocator");
    w.sameLine();
    w.addLabel("Найдено:", "?FoundLabel");
    w.sameLine();
    c.foundCount = w.addLabel("", "?FoundCount");
    w.into(0);
    c.close = w.addButton("Закрыть", "?Close");
    return c;
}

// "Связан с классификатором": the codifier's five codes with leading zeros, blank without an entry
// or with class 0.
std::string classifierLink()
{
    // A row of the list reads only the five codes of the product's entry.
    static const std::vector<int> codes = {CL5::CLA.index, CL5::PCLA.index, CL5::GRU.index, CL5::PGRU.index,
                                           CL5::TYP.index};
    rt::TableCopy& cl = threadTableOf(CL5::table);
    cl.record().setInteger(CL5::SYSMT.index,
                           threadTableOf(R1PROD::table).record().integer(R1PROD::SYSMT.index));
    if (cl.getFields(CL5::KSYSMT.index, codes) != 0) {
        cl.record().clear();
        return {};
    }
    return classifierCode(
        long(cl.record().integer(CL5::CLA.index)), long(cl.record().integer(CL5::PCLA.index)),
        long(cl.record().integer(CL5::GRU.index)), long(cl.record().integer(CL5::PGRU.index)),
        long(cl.record().integer(CL5::TYP.index)));
}

bool banned()
{
    return !text(R1PROD::NPRIZ).empty();
}

bool deleted()
{
    return !text(R1PROD::DEL).empty();
}

// The product list: the update callback of the catalogue (copy, the job after a copy, the soft
// delete, only a change away from "CENTER").
class ProductList final : public lib::ViewBrowse {
public:
    ProductList(rt::Window& w, lib::BrowseDescription d)
        : ViewBrowse(w, threadTableOf(R1PROD::table), std::move(d))
    {
    }

    int CallBack(int code, int argument) override
    {
        if (code != lib::browseCode::Update)
            return ViewBrowse::CallBack(code, argument);
        const long action = argument;
        if (!glo::atCentre() && action != glo::request::Change) {
            copying = false;
            return 0;
        }
        if (action == glo::request::Delete)
            return lib::MarkDeleted(table(), R1PROD::DEL.index, "SERT");
        const bool copy = copying && action == glo::request::Insert;
        copying = false;
        const std::string source = std::to_string(table().record().integer(R1PROD::SYSMT.index));
        if (copy)
            lib::keepNamed("PRO:SYSMT", source);
        auto& g = glo::thread();
        g.REQUEST = action;
        g.RESPONSE = 0;
        lib::callProcedure("UPR1PROD");
        const long response = g.RESPONSE;
        if (copy) {
            if (response == 1)
                lib::RunJobs("EXEC", "0,7,2,H");
            else
                lib::removeNamed("PRO:SYSMT"); // a cancelled copy leaves nothing behind
        }
        return int(response);
    }

    bool copying = false;
};

// The products a search job found, from the memory table M_: M_1 to M_4 shown, M_10 the number.
class FoundList final : public lib::QueueBrowse {
public:
    int CallBack(int) override { return 0; }

    void load()
    {
        rows.clear();
        const lib::MemoryTable& m = lib::memoryTable(0);
        for (std::size_t i = 0; i < m.size(); ++i) {
            const auto& r = m.row(i).text;
            rows.push_back({r[0], r[1], r[2], r[3], r[9]});
        }
        // The list starts sorted by its first column.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return rt::compareText(a[0], b[0]) < 0; });
    }

    // M_10 of the current row; blank when none.
    std::string currentNumber(rt::Window& w, int list) const
    {
        const int row = w.choice(list);
        if (row < 1 || row > int(rows.size()))
            return {};
        return std::string(rt::clip(rows[std::size_t(row - 1)][4]));
    }

    lib::QueueRows rows;
};

class CatalogueWindow {
public:
    explicit CatalogueWindow(lib::UpdateForm& form)
        : form_(form), selectMode_(form.RQ == glo::request::Select), w_("Медицинские изделия"), c_(build(w_)),
          tabs_(w_)
    {
    }

    void run()
    {
        ProductList products(w_, productDescription());
        products_ = &products;
        tabs_.follow([this] { return product_; },
                     [this] {
                         products_->ResetToCurrent();
                         w_.select(c_.list);
                     });
        if (!glo::atCentre())
            products.RefuseInsertDelete();
        found_.Init(w_, c_.found, found_.rows, {"@S255", "@S50", "@S30", "@S25", "@S12"});
        w_.setColumnHidden(c_.found, 5, true);
        found_.YESSORT = 1;
        if (!selectMode_)
            w_.hide(c_.select);
        lib::WindowResizer resizer;
        resizer.Init(w_, 0, true);
        form_.Open(w_, c_.list);
        bool first = true;
        rt::Event ev;
        while (w_.next(ev)) {
            // A move in the product list reads its rows and the shown tab's lists, nothing else:
            // under one shared lock of the data files instead of one for each statement.
            std::optional<rt::ReadTransaction> reading;
            if (onlyReads(ev))
                reading.emplace(threadTableOf(R1PROD::table).session());
            resizer.TakeEvent(ev.number);
            if (form_.TakeEvent(ev) && first) {
                first = false;
                if (!glo::atCentre())
                    levelRule();
            }
            if (selectMode_)
                w_.hide(c_.deleted);
            if (handle(ev))
                continue;
            const bool typed = ev.control == c_.found && ev.number == rt::event::AlertKey;
            if (found_.TakeEvent(ev) && typed) {
                w_.setText(c_.foundLocator, found_.LOC);
                followFound();
            }
            tabs_.TakeEvent(ev);
            if (products.TakeEvent(ev))
                productChanged();
            showTotals();
        }
        if (products.REQUEST == 1)
            form_.RS = 1;
        found_.Kill();
        resizer.Kill();
        products_ = nullptr;
    }

private:
    lib::BrowseDescription productDescription()
    {
        using F = lib::BrowseColumn;
        lib::BrowseDescription d;
        d.list = c_.list;
        d.columns = {{R1PROD::NAME.index, "@s200"},
                     {R1PROD::LNAME.index, "@s50"},
                     {R1PROD::MOD.index, "@s50"},
                     {R1PROD::TU.index, "@s30"},
                     {R1PROD::REGNUM.index, "@s25"},
                     {R1PROD::NPRIZ.index, "@s25"},
                     F{-1, "@s20", -1, [] { return classifierLink(); }},
                     {R1PROD::PINV.index, "@n_1"},
                     {R1PROD::SIMN.index, "@n_1"},
                     {R1PROD::DAT.index, "@d6.b"},
                     {R1PROD::USERID.index, "@s20"},
                     {R1PROD::SYSMT.index, "@n_9"},
                     F{BB4::NAME.index, "@s255", -1, {}, 2},
                     F{DV::V.index, "@n_6", -1, {}, 1},
                     F{DV::SYSMT.index, "@n_9", -1, {}, 1},
                     F{BB4::V.index, "@n_6", -1, {}, 2},
                     {R1PROD::DEL.index, "@s1"},
                     {R1PROD::SYSMTNEW.index, "@n_9"}};
        d.joins = {{&threadTableOf(DV::table), 0, {{DV::SYSMT.index, R1PROD::SYSMT.index}}, DV::KSYSMT.index},
                   {&threadTableOf(BB4::table), 1, {{BB4::V.index, DV::V.index}}, BB4::KVID.index}};
        d.orders = {{R1PROD::KNAMELNAME.index, R1PROD::NAME.index}};
        d.colours = {{[] { return banned() && !deleted(); }, Red, -1, Red, Silver, 1},
                     {[] { return banned() && deleted(); }, Red, PaleYellow, Red, PaleYellow, 1},
                     {[] { return !banned() && deleted(); }, Black, PaleYellow, Black, PaleYellow, 1}};
        // The filter, as conditions of the list's query: a name; with "Только подлежащие учету"
        // the accounting mark; the deletion mark blank or the one "Удаленные" shows; with
        // "Только СИ" the instrument mark.
        d.conditions = [this] {
            using C = rt::ViewCondition;
            std::vector<C> c = {
                {0, R1PROD::NAME.index, C::NotEqual, {""}},
                {0, R1PROD::DEL.index, C::Equal, {"", w_.value(c_.deleted) == "1" ? "1" : ""}}};
            if (w_.value(c_.pinv) == "1")
                c.push_back({0, R1PROD::PINV.index, C::NotEqual, {"0"}});
            if (w_.value(c_.si) == "1")
                c.push_back({0, R1PROD::SIMN.index, C::NotEqual, {"0"}});
            return c;
        };
        // A page reads only what the list shows: the colours look at the ban and the deletion mark,
        // the codifier column at the number, all of them shown. The forms, the copy, the delete and
        // the choice read the product again by its position; the tabs read it by its number.
        d.readSomeFields = true;
        d.insertButton = c_.insert;
        d.changeButton = c_.change;
        d.deleteButton = c_.erase;
        d.selectButton = selectMode_ ? c_.select : 0;
        d.locatorControl = c_.locator;
        d.counterControl = c_.total;
        d.pageRows = PageRows;
        return d;
    }

    // The events that only open the lists (the window shown, the lists measured), move through the
    // product list (its scrolling, a row chosen, a typed name located when the typing pauses) or
    // show another lower tab: they read and neither write nor wait.
    bool onlyReads(const rt::Event& ev) const
    {
        if (ev.number == rt::event::Timer || ev.number == rt::event::OpenWindow ||
            ev.number == rt::event::AfterResize)
            return true;
        if (ev.control == tabs_.sheet())
            return ev.number == rt::event::NewSelection;
        return ev.control == c_.list &&
               ((ev.number >= rt::event::NewSelection && ev.number <= rt::event::ScrollDrag) ||
                ev.number == rt::event::RowAnnounced);
    }

    // The window's own events; true when the event ends here.
    bool handle(const rt::Event& ev)
    {
        if (ev.number == rt::event::NewSelection && ev.control == c_.upper) {
            if (w_.choice(c_.upper) == 1)
                followFound();
            return false;
        }
        if (ev.number != rt::event::Accepted || ev.control == 0)
            return false;
        if (ev.control == c_.pinv || ev.control == c_.si) {
            products_->ResetToStart();
            w_.select(c_.list);
            return true;
        }
        if (ev.control == c_.deleted) {
            products_->RefreshAll();
            return true;
        }
        if (ev.control == c_.copy) {
            if (glo::atCentre()) {
                glo::thread().DUPREC = 1;
                products_->copying = true;
                w_.post(rt::event::Accepted, c_.insert);
            }
            return true;
        }
        if (ev.control == c_.jobs) {
            if (glo::atCentre())
                lib::RunJobs("EXEC", "0,7,1");
            return true;
        }
        if (ev.control == c_.zoomIn || ev.control == c_.zoomOut) {
            const std::string op = ev.control == c_.zoomIn ? "+" : "-";
            lib::ZOOMLIST(w_, c_.list, op);
            lib::ZOOMLIST(w_, tabs_.certificateList(), op);
            products_->Refresh();
            return true;
        }
        if (ev.control == c_.find) {
            search();
            return true;
        }
        if (ev.control == c_.close) {
            form_.RS = 2;
            w_.close();
            return true;
        }
        if (ev.control == c_.select && selectMode_)
            return !confirmChoice();
        return false;
    }

    // With two or more certificates the user confirms the maker named by the certificate last read.
    bool confirmChoice()
    {
        if (tabs_.certificateCount() < 2)
            return true;
        return lib::YesNo("Изготовитель " + text(P1PRED::NAME), "Выбрать?") == "1";
    }

    void search()
    {
        found_.Clear();
        lib::RunJobs("SELEXEC", "0,1,0");
        found_.load();
        found_.Reset();
        w_.setText(c_.foundCount, std::to_string(found_.rows.size()));
        w_.setText(c_.foundLocator, found_.LOC);
        w_.select(c_.found);
    }

    // The found row's product becomes the product list's current one.
    void followFound()
    {
        const std::string number = found_.currentNumber(w_, c_.found);
        if (number.empty())
            return;
        rt::TableCopy& t = threadTableOf(R1PROD::table);
        const rt::Record saved = t.record();
        t.record().clear();
        t.record().setText(R1PROD::SYSMT.index, number);
        if (t.get(R1PROD::KSYSMT.index) != 0) {
            t.record() = saved;
            return;
        }
        products_->ResetToCurrent();
        productChanged();
    }

    void productChanged()
    {
        // An empty list leaves no product for the tabs to show.
        const long now = products_->rows().empty()
                             ? 0
                             : long(threadTableOf(R1PROD::table).record().integer(R1PROD::SYSMT.index));
        if (now == product_)
            return;
        product_ = now;
        tabs_.productChanged();
    }

    void showTotals() { w_.setText(c_.total, std::to_string(products_->REC)); }

    // Away from exactly "CENTER" the catalogue only shows.
    void levelRule()
    {
        for (int button : {c_.insert, c_.erase, c_.copy, c_.jobs})
            w_.hide(button);
        w_.setText(c_.change, "Просмотр");
        tabs_.levelRule();
    }

    lib::UpdateForm& form_;
    const bool selectMode_;
    rt::Window w_;
    const Controls c_;
    ProductTabs tabs_;
    FoundList found_;
    ProductList* products_ = nullptr;
    long product_ = -1;
};

} // namespace productWindow

using namespace productWindow;

namespace {

// The number with zeros before it up to the width, the sign counted in it (as printf's "%0*ld").
void appendZeroPadded(std::string& out, long v, int width)
{
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    const char* first = digits;
    if (v < 0) {
        out += '-';
        ++first;
        --width;
    }
    if (end - first < width)
        out.append(std::size_t(width - (end - first)), '0');
    out.append(first, end);
}

} // namespace

std::string classifierCode(long cla, long pcla, long gru, long pgru, long typ)
{
    if (cla == 0)
        return {};
    // A column of every row: built by hand, several times faster than a formatted print.
    std::string out;
    out.reserve(16);
    appendZeroPadded(out, cla, 2);
    out += '.';
    appendZeroPadded(out, pcla, 2);
    out += '.';
    appendZeroPadded(out, gru, 2);
    out += '.';
    appendZeroPadded(out, pgru, 3);
    out += '.';
    appendZeroPadded(out, typ, 3);
    return out;
}

void BRPRODSERT()
{
    lib::WindowProtocol protocol;
    data::OpenTables tables(Tables);
    // A page of the filtered list ("Только СИ" keeps one product in ten) visits a few hundred product
    // rows spread over the file, with their kinds and codifier entries: the products' file gets a page
    // cache that keeps them from one step to the next (KiB).
    if (rt::TableCopy& products = threadTableOf(R1PROD::table); products.isOpen())
        products.setFileCache(8192);
    CatalogueWindow window(protocol.form());
    window.run();
}

} // namespace catalogue
