// "Виды МИ": the device kinds (BB4) with three link panels on the lower sheet: products (DV against
// the catalogue R1PROD, a removal kept in DVHIST), departments (LV) and medical services (DP). The
// standards are written only at the centre: elsewhere the link buttons are hidden.
#include "standards/kind_links.h"

#include "library/services/service_tree.h"
#include "standards/kind_characteristic_tab.h"
#include "standards/kind_document_tab.h"
#include "standards/kind_search_tab.h"
#include "standards/kind_workplace_tab.h"
#include "standards/link_panel.h"

#include "data/application_tables.h"
#include "data/links/integrity.h"
#include "library/browse/window_resizer.h"
#include "library/checked/checked_steps.h"
#include "library/dialogs/message_function.h"
#include "library/dialogs/text_window.h"
#include "library/dictionary/deletion_mark.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdint>
#include <set>

namespace standards {

namespace {

namespace kc = kindLinkControl;

// Colours are packed as red + green * 256 + blue * 65536, each part from 0 to 255. Yellow is 255 +
// 65280 = 65535, full red and green without blue.
constexpr int Red = 255;
constexpr int Yellow = 255 + 255 * 256;
constexpr int Silver = 192 + 192 * 256 + 192 * 65536;
constexpr int LightYellow = 255 + 255 * 256 + 128 * 65536;
constexpr int Black = 0;
constexpr int Grey = 128 + 128 * 256 + 128 * 65536;
constexpr int Pink = 255 + 128 * 256 + 128 * 65536;
constexpr int Cyan = 255 * 256 + 255 * 65536;

// A text field works as a flag here: whatever remains after the clip counts as set, so the mark
// may be any character.
bool marked(const rt::TableCopy& t, const char* field)
{
    return !rt::clip(t.record().text(fieldOf(t, field))).empty();
}

// A flag column of the lists: its mark while the flag is set, nothing otherwise; what the flag means
// is the column's title.
lib::BrowseColumn flagColumn(const rt::TableCopy& t, const char* field)
{
    // The column has no field of its own (-1); its text comes from the callback. The callback
    // keeps a reference to the table and the bare field pointer, so the table must outlive the
    // list and the name must be a literal or live as long.
    return {-1, "@s1", -1, [&t, field] { return t.record().integer(fieldOf(t, field)) != 0 ? "*" : ""; },
            0,  true};
}

// Ties the window's parts together through kind_, the code of the highlighted kind. Events come in
// through take; when the highlight of the kinds list moves, followKind sets kind_ and restarts the
// panels and tabs, whose callbacks read it. The table references are shared record buffers: a
// method that reads a table for its own purpose changes what the lists see there, which is why
// several methods save a record and put it back.
class KindLinks {
public:
    // Controls are created first, because the list descriptions and panels take their numbers. The
    // workplace and characteristics tabs get callbacks that use kindList_ before it exists, so
    // those callbacks must not run until this constructor has finished.
    KindLinks(rt::Window& w, bool selecting) : w_(w)
    {
        upper_ = w.addSheet(kindSearchControl::Upper);
        w.into(w.addTab(upper_, "Справочник ВИДОВ МИ"));
        kinds_ =
            w.addList({"Признак полноты учета", "Признак средства измерения", "Признак общего назначения",
                       "Наименование вида", "Группа", "Подгруппа", "Код ОКП", "Код вида", "Name",
                       "Комментарий", "Код степени риска", "Системный код вида"},
                      kc::Kinds);
        w.addLabel("Всего видов:");
        w.sameLine();
        kindCount_ = w.addLabel("", kc::KindCount);
        w.sameLine();
        showDeleted_ = w.addCheck("Показать удаленные", kc::ShowDeleted);
        insert_ = w.addButton("Добавить", kc::Insert);
        w.sameLine();
        change_ = w.addButton("Изменить", kc::Change);
        w.sameLine();
        delete_ = w.addButton("Удалить", kc::Delete);
        w.sameLine();
        find_ = w.addButton("Найти", kc::Find);
        // Without this button select_ keeps 0, which the kinds list also receives as its select
        // button.
        if (selecting) {
            w.sameLine();
            select_ = w.addButton("Выбрать", kc::Select);
        }

        w.sameLine();
        zoomIn_ = w.addButton("+", kc::ZoomIn);
        w.sameLine();
        zoomOut_ = w.addButton("-", kc::ZoomOut);
        w.into(w.addTab(upper_, "Поиск"));
        search_ = std::make_unique<KindSearchTab>(w);
        w.into(0);

        sheet_ = w.addSheet(kc::Sheet);
        w.into(w.addTab(sheet_, "Перечень МИ данного вида"));
        const int products =
            w.addList({"Наименование МИ", "Марка", "Ссылка на тип МИ", "Код вида"}, kc::Products);
        w.addLabel("Кол-во:");
        w.sameLine();
        productCount_ = w.addLabel("", kc::ProductCount);
        const int addProduct = w.addButton("<", kc::AddProduct);
        w.sameLine();
        const int removeProduct = w.addButton(">", kc::RemoveProduct);
        w.addLabel("Справочник ТИПОВ МИ");
        // The number is kept in a member because take compares events with it and shows the two
        // flag boxes when this list gets the focus.
        catalogue_ = w.addList({"Аппараты/приборы", "Средство измерения", "Наименование МИ", "Марка",
                                "Признак инвентарного учета", "Отметка средства измерения"},
                               kc::Catalogue);
        const int catalogue = catalogue_;
        const int findProduct = w.addButton("Найти", kc::FindProduct);
        w.sameLine();
        pinv_ = w.addCheck("Аппараты/приборы", kc::ProductPinv);
        w.sameLine();
        simn_ = w.addCheck("Средство измерения", kc::ProductSimn);
        // Both boxes start hidden; showFlags brings them up when the catalogue is entered.
        w.hide(pinv_);
        w.hide(simn_);
        // What the colours of the lists mean.
        legend(w, "  Нет вида", Silver, true);
        legend(w, "  Нет изделий", Silver, false);
        legend(w, "Удален", LightYellow, false);
        legend(w, "  Исключено", Pink, false);
        legend(w, "Комплекты", Cyan, false);

        w.into(w.addTab(sheet_, "Отделения "));
        const int departments = w.addList(
            {"Отделения связанные с видом", "Комментарий", "Отделение", "Заменяющий код", "Ссылка на вид"},
            kc::Departments);
        const int addDepartment = w.addButton("<", kc::AddDepartment);
        w.sameLine();
        const int removeDepartment = w.addButton(">", kc::RemoveDepartment);
        w.sameLine();
        replace_ = w.addButton("Заменить на заменяющий код!", kc::ReplaceDepartment);
        const int allDepartments =
            w.addList({"Отделение", "Код подразделения", "Отделение", "Не выбирать"}, kc::AllDepartments);

        w.into(w.addTab(sheet_, "РМ, связанное с видом"));
        workplaces_ = std::make_unique<KindWorkplaceTab>(
            w, [this] { return kind_; }, [this] { kindList_->FetchSelected(); });
        w.into(w.addTab(sheet_, "РУ, связанные с видом"));
        const int services = w.addList({"ПМУ, связанные с видом", "Вид", "Тип ПМУ", "ID"}, kc::Services);
        const int addService = w.addButton("<", kc::AddService);
        w.sameLine();
        const int removeService = w.addButton(">", kc::RemoveService);
        w.sameLine();
        removeAll_ = w.addButton("Удалить все", kc::RemoveAllServices);
        const int tree = w.addTree({"Медицинские услуги"}, kc::ServiceTree);
        findService_ = w.addButton("Найти", kc::FindService);
        w.into(w.addTab(sheet_, "Описание"));
        documents_ = std::make_unique<KindDocumentTab>(w, openedTable("K1"), [this] { return kind_; });
        w.into(w.addTab(sheet_, "Характеристики"));
        characteristics_ = std::make_unique<KindCharacteristicTab>(
            w, [this] { return kind_; }, [this] { kindList_->FetchSelected(); });
        w.into(0);
        close_ = w.addButton("Закрыть", kc::Close);

        // The sets must be filled before the lists exist, since the colour rules of the kinds and
        // catalogue lists look up their rows in them.
        readSets();
        // kindList() copies the button numbers into the description, so it can run only after the
        // buttons have been added.
        kindList_ = std::make_unique<lib::ViewBrowse>(w, bb4_, kindList());
        products_ =
            std::make_unique<LinkPanel>(w, dv_, productList(products), prod_, catalogueList(catalogue),
                                        addProduct, removeProduct, productHooks(findProduct));
        departments_ = std::make_unique<LinkPanel>(w, lv_, departmentList(departments), bb5_,
                                                   allDepartmentList(allDepartments), addDepartment,
                                                   removeDepartment, departmentHooks());
        tree_ = std::make_unique<lib::ServiceTree>(w, tree, lib::ServiceTreeStyle::kind());
        services_ = std::make_unique<LinkPanel>(w, dp_, serviceList(services), addService, removeService,
                                                serviceHooks());
        // The lists that "+" and "-" resize together. The tabs own some of them, so their control
        // numbers are read back from the descriptions once the tabs exist.
        zoomed_ = {kinds_,
                   products,
                   catalogue,
                   workplaces_->workplaces().description().list,
                   workplaces_->quantities().description().list,
                   services,
                   tree,
                   documents_->list().description().list,
                   characteristics_->list().description().list};
    }

    // true: the window closes.
    bool take(const rt::Event& ev)
    {
        // There is no return after this block: the opening event goes on to the parts below, and
        // the test at the end of the method then makes the first followKind.
        if (ev.number == rt::event::OpenWindow) {
            countKinds();
            w_.post(rt::event::AfterResize); // the lists on the two sheets measure their pages once laid out
            products_->windowShown();
            departments_->windowShown();
            services_->windowShown();
            documents_->windowShown();
            workplaces_->windowShown();
            characteristics_->windowShown();
            if (!glo::atCentre()) {
                w_.hide(insert_);
                w_.hide(delete_);
                w_.hide(removeAll_);
                w_.hide(replace_);
            }
        }
        // Control 0 is left out because a button that was not created has the number 0 and would
        // otherwise match.
        if (ev.number == rt::event::Accepted && ev.control != 0) {
            if (ev.control == close_)
                return true;
            // The count reads the same check box as the list's filter. After the reset another
            // kind may be highlighted, so the lower sheet has to follow as well.
            if (ev.control == showDeleted_) {
                countKinds();
                kindList_->ResetToStart();
                followKind();
                return false;
            }
            if (ev.control == find_) {
                findIn(*kindList_, "clip(BB4:NAME) & ' ' & clip(BB4:ENAME)", find_);
                return false;
            }
            if (ev.control == findService_) {
                tree_->find(findService_);
                return false;
            }
            if (ev.control == replace_) {
                replaceDepartment();
                return false;
            }
            if (ev.control == pinv_ || ev.control == simn_) {
                toggleProductFlag(ev.control == pinv_ ? "PRO:PINV" : "PRO:SIMN", ev.control);
                return false;
            }
            if (ev.control == zoomIn_ || ev.control == zoomOut_) {
                zoom(ev.control == zoomIn_ ? "+" : "-");
                return false;
            }
            if (ev.control == catalogue_) {
                kindOfProduct();
                return false;
            }
            // The question and the checks are in the method itself, so the event ends here
            // whatever the user answers.
            if (ev.control == removeAll_) {
                removeAllServices();
                return false;
            }
            // The fetch leaves the chosen kind in the BB4 buffer for the caller. If nothing can be
            // fetched, the window stays open and the response remains 2.
            if (ev.control == select_ && select_ != 0 && kindList_->FetchSelected()) {
                glo::thread().RESPONSE = 1;
                return true;
            }
        }
        // Focus on the catalogue shows the flag boxes and focus on the linked products hides them
        // again; the event still travels on to the panels.
        if (ev.number == rt::event::Selected && ev.control == catalogue_)
            showFlags(true);
        if (ev.number == rt::event::Selected && ev.control == products_->linked().description().list)
            showFlags(false);
        if (ev.number == rt::event::NewSelection && ev.control == catalogue_)
            readFlags();
        if (ev.number == rt::event::NewSelection && ev.control == sheet_)
            w_.post(rt::event::AfterResize); // a list on a tab not shown before measures its page now
        // Changing the upper tab carries the search tab's highlighted name over to the kinds list;
        // with no name highlighted the list stays where it is.
        if (ev.number == rt::event::NewSelection && ev.control == upper_) {
            w_.post(rt::event::AfterResize);
            showFound(search_->highlighted());
        }
        // The search tab reports a name through found. It may claim an event without giving one,
        // and showFound ignores an empty name.
        if (std::string found; search_->take(ev, found)) {
            showFound(found);
            return false;
        }
        // For these parts true means that the event was theirs, while true from this method closes
        // the window, so a claimed event is answered with false.
        if (documents_->take(ev) || workplaces_->take(ev) || characteristics_->take(ev))
            return false;
        // The first panel that claims the event ends the test, so the later ones do not see it.
        // The product count is written again because the linked rows may have changed.
        if (products_->take(ev) || departments_->take(ev) || services_->take(ev)) {
            counts();
            return false;
        }
        tree_->take(ev);
        // The list takes the event before the second condition is looked at, so on opening it has
        // handled the event by the time followKind fetches the highlighted row.
        if (kindList_->TakeEvent(ev) == 1 || ev.number == rt::event::OpenWindow)
            followKind();
        return false;
    }

private:
    // These sets are copies in memory, so colouring a row needs no table read. They go stale when
    // DV changes, and the product panel's changed hook therefore calls this again. withProducts_
    // holds kind codes and withKind_ product codes, both from DV.
    void readSets()
    {
        withProducts_ = codesOf(dv_, "DV:KNUM", "DV:V");
        withKind_ = codesOf(dv_, "DV:KSYSMT", "DV:SYSMT");
        components_ = codesOf(com_, "COM:KNUM", "COM:SYSNIZD");
        sets_ = codesOf(com_, "COM:KCC", "COM:SYSNCOM");
    }

    static void legend(rt::Window& w, const char* text, int background, bool first)
    {
        if (!first)
            w.sameLine();
        // The sample text is black on the given background; each label after the first is put on
        // the line of the one before.
        w.setColours(w.addLabel(text), Black, background);
    }

    // The departments the current kind is linked with, for the silver rows of the full list.
    void readDepartments() { linkedDepartments_ = codesWith(lv_, "LV:KVK", "LV:VID", kind_, "LV:KOD"); }

    // The order matters: kind_ is set before any restart, because the panels and tabs ask for it
    // through callbacks. The linked departments are read before their panel restarts, so its
    // silver rows belong to the new kind, and the replace button is judged after the restart, from
    // the new highlighted link.
    void followKind()
    {
        // 0 stands for no current kind. It is set first, so an empty list or a failed fetch does
        // not leave the previous kind active.
        kind_ = 0;
        if (!kindList_->rows().empty() && kindList_->FetchSelected())
            kind_ = int(bb4_.record().integer(fieldOf(bb4_, "BB4:V")));
        readDepartments();
        products_->restart();
        departments_->restart();
        followDepartmentLink();
        services_->restart();
        documents_->restart();
        workplaces_->restart();
        characteristics_->restart();
        counts();
    }

    // "Всего видов:": the kinds the list lists, in its order (deleted ones only while they are
    // shown), read through a copy of the table of its own so that the list's reading stays where
    // it is.
    void countKinds()
    {
        long count = 0;
        // If the copy cannot be opened, the count shown is 0.
        rt::TableCopy probe(bb4_.description(), bb4_.session());
        if (probe.open(bb4_.path(), bb4_.nameInFile()) == 0) {
            const bool all = w_.value(showDeleted_) == "1";
            probe.setStart(keyOf(probe, "BB4:KNAME"));
            // With 10 kinds of which 3 are marked deleted, the count is 7, or 10 while the box is
            // ticked.
            while (probe.next() == 0)
                if (all || !marked(probe, "BB4:DEL"))
                    ++count;
        }
        w_.setText(kindCount_, std::to_string(count));
    }

    // Counts the rows the linked list holds, so it is to be called after that list has been
    // restarted or changed.
    void counts() { w_.setText(productCount_, std::to_string(products_->linked().rows().size())); }

    // Describes the kinds list. The local conditions are copied into the callbacks, because the
    // description is used after this method has returned; references to them would dangle.
    lib::BrowseDescription kindList()
    {
        lib::BrowseDescription d;
        d.list = kinds_;
        const int name = fieldOf(bb4_, "BB4:NAME");
        const int v = fieldOf(bb4_, "BB4:V");
        d.columns = {flagColumn(bb4_, "BB4:PRMI"),          flagColumn(bb4_, "BB4:SIMN"),
                     flagColumn(bb4_, "BB4:PROB"),          {name, "@s255"},
                     {fieldOf(bb4_, "BB4:GR"), "@n_5"},     {fieldOf(bb4_, "BB4:PGR"), "@n_5"},
                     {fieldOf(bb4_, "BB4:OKP"), "@s6"},     {fieldOf(bb4_, "BB4:COD"), "@s30"},
                     {fieldOf(bb4_, "BB4:ENAME"), "@s255"}, {fieldOf(bb4_, "BB4:COMM"), "@s255"},
                     {fieldOf(bb4_, "BB4:KODRISC"), "@s4"}, {v, "@n_5"}};
        d.orders = {lib::BrowseOrder(keyOf(bb4_, "BB4:KNAME"), name)};
        const auto deleted = [this] { return marked(bb4_, "BB4:DEL"); };
        // Looks the kind up in withProducts_ and not in DV, so a kind that has just got its first
        // product stays silver until readSets has run and the list is refreshed.
        const auto noProducts = [this, v] {
            return withProducts_.count(long(bb4_.record().integer(v))) == 0;
        };
        // The box is read at each test, so ticking it needs no new description, just a reset of
        // the list.
        d.filter = [this, deleted] { return w_.value(showDeleted_) == "1" || !deleted(); };
        // Both rules colour column 4, counted from 1: the kind's name, after the three flag
        // columns.
        d.colours = {{deleted, Red, -1, Red, Yellow, 4}, {noProducts, -1, Silver, -1, Silver, 4}};
        d.insertButton = insert_;
        d.changeButton = change_;
        d.deleteButton = delete_;
        d.selectButton = select_;
        d.form = [this] { kindForm(); };
        return d;
    }

    // Insert only at the centre; a change opens the form (which is a view elsewhere); a delete only
    // marks an unmarked kind, at the centre, and touches no link.
    void kindForm()
    {
        glo::ThreadGlobals& g = glo::thread();
        // The request is taken into a local before anything else is called, since the globals are
        // shared by the procedures of the thread.
        const long request = g.REQUEST;
        // Response 2 stands unless a step below succeeds, so a refused request does not pass for a
        // completed one.
        g.RESPONSE = 2;
        if (request == glo::request::Delete) {
            // A newly marked kind drops out of the total unless deleted kinds are shown, so the
            // total is taken again: 7 becomes 6.
            if (glo::atCentre() && lib::MarkDeleted(bb4_, fieldOf(bb4_, "BB4:DEL"), "") == 1) {
                g.RESPONSE = 1;
                countKinds();
            }
            return;
        }
        if (request == glo::request::Insert && !glo::atCentre())
            return;
        lib::callProcedure("UPBB4");
        // An insert adds a kind and the form can clear the deleted mark, so the total may change
        // after either.
        if (g.RESPONSE == 1)
            countKinds();
    }

    // Connects the product panel to this window. The hooks work on the shared buffers: prod_ is
    // the highlighted catalogue product, dv_ the link, and aprod_ the product that the linked
    // list's lookup has read.
    LinkPanelHooks productHooks(int find)
    {
        LinkPanelHooks h;
        // The link joins the current kind with the catalogue product in prod_. With kind_ 0 the
        // answer is false, since a link to kind 0 would belong to no kind.
        h.fillLink = [this](rt::TableCopy& dv) {
            dv.record().setInteger(fieldOf(dv, "DV:V"), kind_);
            dv.record().setInteger(fieldOf(dv, "DV:SYSMT"),
                                   prod_.record().integer(fieldOf(prod_, "PRO:SYSMT")));
            return kind_ != 0;
        };
        h.throughRoutine = true;
        // The history has to be written while DV still holds the link, because keepHistory takes
        // the product from that buffer.
        h.beforeRemove = [this] { return keepHistory(); };
        // A kind that gains its first product or loses its last one changes colour, and so does
        // the product in the catalogue; the sets are read again before the kinds list is redrawn
        // from them.
        h.changed = [this] {
            readSets();
            kindList_->Refresh();
        };
        // The whole record is copied from one product table to the other, so both must have the
        // same layout. The catalogue then moves to the record in its buffer, which is the product
        // of the highlighted link.
        h.followLinked = [this] {
            prod_.record() = aprod_.record();
            products_->candidates().ResetToCurrent();
        };
        h.findButton = find;
        h.findOver = "PRO:NAME";
        return h;
    }

    // The product leaving the kind is kept in DVHIST (product, today, now, kind); a record of the same
    // product, date and time is overwritten.
    bool keepHistory()
    {
        const auto sysmt = dv_.record().integer(fieldOf(dv_, "DV:SYSMT"));
        return writeInTransaction(dvh_, [&](rt::TableCopy& h) {
                   h.record().clear();
                   h.record().setInteger(fieldOf(h, "DVH:SYSMT"), sysmt);
                   h.record().setInteger(fieldOf(h, "DVH:D"), rt::today());
                   h.record().setInteger(fieldOf(h, "DVH:T"), rt::clockNow());
                   // The wanted key is saved because the read works in the same buffer. When no
                   // such record is found, the saved one is put back before it is added.
                   const rt::Record wanted = h.record();
                   const bool exists = h.get(keyOf(h, "DVH:KSYSMT")) == 0;
                   if (!exists)
                       h.record() = wanted;
                   // The kind is set after the read, as a record that was found brings its old
                   // kind with it. Two removals of product 500 with the same date and time thus
                   // leave one row, naming the later kind.
                   h.record().setInteger(fieldOf(h, "DVH:V"), kind_);
                   return exists ? h.put() : h.add();
               }) == 0;
    }

    // Lists the links of the current kind. DV holds just the two codes, so name and brand come
    // from aprod_, which the lookup must have filled for the row.
    lib::BrowseDescription productList(int list)
    {
        lib::BrowseDescription d;
        d.list = list;
        const int sysmt = fieldOf(dv_, "DV:SYSMT");
        d.columns = {{-1, "@s200", -1, [this] { return aprod_.record().text(fieldOf(aprod_, "AP:NAME")); }},
                     {-1, "@s50", -1, [this] { return aprod_.record().text(fieldOf(aprod_, "AP:LNAME")); }},
                     {sysmt, "@n_10"},
                     {fieldOf(dv_, "DV:V"), "@n_5"}};
        // The record is cleared before the key is set, and again when the product is not found;
        // otherwise the row would show the name and the deleted mark of the row read before it.
        d.lookup = [this, sysmt] {
            aprod_.record().clear();
            aprod_.record().setInteger(fieldOf(aprod_, "AP:SYSMT"), dv_.record().integer(sysmt));
            if (aprod_.get(keyOf(aprod_, "AP:KSYSMT")) != 0)
                aprod_.record().clear();
        };
        d.colours = {{[this] { return marked(aprod_, "AP:DEL"); }, -1, LightYellow, 0, Yellow, 1}};
        listLinksOf(d, dv_, "DV:KNUM", "DV:V", [this] { return long(kind_); }, {1, 2});
        return d;
    }

    // Describes the full product catalogue. Its colours come from the marks in the record and from
    // the sets that readSets fills.
    lib::BrowseDescription catalogueList(int list)
    {
        lib::BrowseDescription d;
        d.list = list;
        const int name = fieldOf(prod_, "PRO:NAME");
        d.columns = {flagColumn(prod_, "PRO:PINV"),
                     flagColumn(prod_, "PRO:SIMN"),
                     {name, "@s200"},
                     {fieldOf(prod_, "PRO:LNAME"), "@s50"},
                     {fieldOf(prod_, "PRO:PINV"), "@n1"},
                     {fieldOf(prod_, "PRO:SIMN"), "@n1"}};
        d.orders = {lib::BrowseOrder(keyOf(prod_, "PRO:KNAMELNAME"), name)};
        const int sysmt = fieldOf(prod_, "PRO:SYSMT");
        const auto product = [this, sysmt] { return long(prod_.record().integer(sysmt)); };
        const auto deleted = [this] { return marked(prod_, "PRO:DEL"); };
        const auto kinded = [this, product] { return withKind_.count(product()) != 0; };
        // The first three rules exclude one another and colour the name in column 3: silver for no
        // kind, light yellow for a deleted product with or without a kind. A product that has a
        // kind and is not deleted meets none of them. The last three colour the brand in column 4
        // and can hold at the same time.
        d.colours = {
            {[=] { return !kinded() && !deleted(); }, -1, Silver, Black, Grey, 3},
            {[=] { return !kinded() && deleted(); }, -1, LightYellow, Red, Yellow, 3},
            {[=] { return kinded() && deleted(); }, -1, LightYellow, Black, Yellow, 3},
            {[this] { return marked(prod_, "PRO:NPRIZ"); }, Black, Pink, Black, Pink, 4},
            {[this, product] { return components_.count(product()) != 0; }, Black, Yellow, Black, Yellow, 4},
            {[this, product] { return sets_.count(product()) != 0; }, Black, Cyan, Black, Cyan, 4}};
        d.noUpdate = 1;
        d.popup = false;
        return d;
    }

    // Connects the department panel. It differs from the product panel in refusing groups and in
    // keeping the replace button in step with the highlighted link.
    LinkPanelHooks departmentHooks()
    {
        LinkPanelHooks h;
        h.fillLink = [this](rt::TableCopy& lv) {
            // Without a current kind the link is refused silently, before the department is looked
            // at.
            if (kind_ == 0)
                return false;
            if (bb5_.record().integer(fieldOf(bb5_, "B5:NS")) != 0) {
                lib::Mes("Отделение отмечено как \"Не выбирать\", это группа!");
                return false;
            }
            lv.record().setInteger(fieldOf(lv, "LV:VID"), kind_);
            lv.record().setInteger(fieldOf(lv, "LV:KOD"), bb5_.record().integer(fieldOf(bb5_, "B5:KOD")));
            return true;
        };
        h.throughRoutine = true;
        // The set of linked departments is read again for the silver rows, and the button is
        // judged anew because the highlighted link may be another one.
        h.changed = [this] {
            readDepartments();
            followDepartmentLink();
        };
        // ab5_ holds the department of the highlighted link. Its record is copied into the buffer
        // of the full list, so that list moves to the same department.
        h.followLinked = [this] {
            bb5_.record() = ab5_.record();
            departments_->candidates().ResetToCurrent();
            followDepartmentLink();
        };
        return h;
    }

    // "Заменить на заменяющий код!" is enabled only while the highlighted link's department names a
    // replacing department.
    void followDepartmentLink()
    {
        // The tests run in this order because the fetch brings the highlighted link's department
        // into ab5_; before that KODZAM could belong to another row. A KODZAM of 0 means no
        // replacement and disables the button.
        lib::ViewBrowse& links = departments_->linked();
        const bool replaceable = !links.rows().empty() && links.FetchSelected() &&
                                 ab5_.record().integer(fieldOf(ab5_, "ABB5:KODZAM")) != 0;
        if (replaceable)
            w_.enable(replace_);
        else
            w_.disable(replace_);
    }

    // The highlighted link moves to the replacing department through the link's update routine, so
    // that the equipment-table rows of the old pair follow it; a pair that exists already is
    // "Уже есть!". Both lists are then positioned on the department the link now names.
    void replaceDepartment()
    {
        lib::ViewBrowse& links = departments_->linked();
        if (!glo::atCentre() || kind_ == 0 || links.rows().empty() || !links.FetchSelected())
            return;
        // The replacing code is copied now, because the reads below pass through the lists'
        // buffers and can change ab5_.
        const auto replacing = ab5_.record().integer(fieldOf(ab5_, "ABB5:KODZAM"));
        if (replacing == 0)
            return;
        const int kod = fieldOf(lv_, "LV:KOD");
        // The link is saved because the test for an existing pair overwrites the buffer. For kind
        // 7 moving from department 3 to 5, the test looks for the pair 7 and 5, then puts 7 and 3
        // back.
        const rt::Record link = lv_.record();
        lv_.record().setInteger(kod, replacing);
        const bool exists = lv_.get(keyOf(lv_, "LV:KKV")) == 0;
        lv_.record() = link;
        if (exists) {
            lib::Mes("Уже есть!");
        } else {
            // The test also read through lv_, so the link to be changed is fetched again; without
            // this the update could start from the wrong record.
            if (!links.FetchSelected())
                return;
            // The snapshot has to be taken while the record still names the old department. Once
            // the code is changed, the old pair would be lost to the update.
            data::RISnap("LV");
            lv_.record().setInteger(kod, replacing);
            if (data::RIUpdate({static_cast<std::uint16_t>(data::tableNumber("LV"))}, 1) != 0) {
                // After a failed update the list is read again from the table, so the changed code
                // left in the buffer is not shown as if it were stored.
                links.ResetToStart();
                return;
            }
        }
        // Both branches meet here. When the pair existed already, the buffer still names the old
        // department, and this turns it into the pair that the list is to show.
        lv_.record().setInteger(kod, replacing);
        // The reset of the list reads through lv_, so the target is saved before it and put back
        // for the positioning.
        const rt::Record moved = lv_.record();
        readDepartments();
        links.ResetToStart();
        lv_.record() = moved;
        links.ResetToCurrent();
        // The full list is positioned by reading the replacing department into its buffer. If that
        // department is not found, the list is just refreshed, so that its silver rows still match
        // the new links.
        bb5_.record().clear();
        bb5_.record().setInteger(fieldOf(bb5_, "B5:KOD"), replacing);
        if (bb5_.get(keyOf(bb5_, "B5:KNUM")) == 0)
            departments_->candidates().ResetToCurrent();
        else
            departments_->candidates().Refresh();
        followDepartmentLink();
    }

    // The two flag boxes follow the catalogue: shown while it has the focus, and only at the centre,
    // where the catalogue may be written.
    void showFlags(bool show)
    {
        // Away from the centre the boxes are hidden even when show is true.
        for (const int box : {pinv_, simn_})
            if (show && glo::atCentre())
                w_.unhide(box);
            else
                w_.hide(box);
        if (show)
            readFlags();
    }

    // Sets both boxes from the highlighted product's record. With no product to fetch both are set
    // to "0", so they do not keep the values of an earlier row.
    void readFlags()
    {
        lib::ViewBrowse& catalogue = products_->candidates();
        const bool any = !catalogue.rows().empty() && catalogue.FetchSelected();
        const auto flag = [&](const char* f) {
            return any && prod_.record().integer(fieldOf(prod_, f)) != 0 ? "1" : "0";
        };
        w_.setValue(pinv_, flag("PRO:PINV"));
        w_.setValue(simn_, flag("PRO:SIMN"));
    }

    // A flag box toggles its flag of the highlighted product, written in a transaction of one
    // second (rolled back on an error), and the row is redrawn.
    void toggleProductFlag(const char* field, int box)
    {
        lib::ViewBrowse& catalogue = products_->candidates();
        if (!glo::atCentre() || catalogue.rows().empty() || !catalogue.FetchSelected()) {
            // The click has already changed the box, so on a refusal it is set back to the stored
            // flag.
            readFlags();
            return;
        }
        const int f = fieldOf(prod_, field);
        // The box already shows the state after the click and supplies the new value. It must be
        // read before readFlags runs, which would overwrite it with the stored one.
        const int value = w_.value(box) == "1" ? 1 : 0;
        writeInTransaction(prod_, [&](rt::TableCopy& t) {
            t.record().setInteger(f, value);
            return t.put();
        });
        // The row and the boxes are read again after the write and do not rely on the click.
        catalogue.ResetToCurrent();
        readFlags();
    }

    // Accept on a catalogue row whose product has a kind positions the kinds list on that kind.
    void kindOfProduct()
    {
        lib::ViewBrowse& catalogue = products_->candidates();
        if (catalogue.rows().empty() || !catalogue.FetchSelected())
            return;
        // The product panel uses the same DV buffer, so its record is put back after the read,
        // whether or not a link was found.
        const rt::Record keep = dv_.record();
        dv_.record().clear();
        dv_.record().setInteger(fieldOf(dv_, "DV:SYSMT"),
                                prod_.record().integer(fieldOf(prod_, "PRO:SYSMT")));
        const bool kinded = dv_.get(keyOf(dv_, "DV:KSYSMT")) == 0;
        // The kind has to be copied out before the buffer is restored; afterwards dv_ holds the
        // panel's own link again.
        const auto kind = dv_.record().integer(fieldOf(dv_, "DV:V"));
        dv_.record() = keep;
        if (!kinded)
            return;
        // The kinds list moves to the record standing in bb4_, so the kind is read there by its
        // code first. If it is not found, the list is not moved.
        bb4_.record().clear();
        bb4_.record().setInteger(fieldOf(bb4_, "BB4:V"), kind);
        if (bb4_.get(keyOf(bb4_, "BB4:KVID")) != 0)
            return;
        kindList_->ResetToCurrent();
        // The move is made by code and not by the user, so the lower sheet is brought along by
        // this call.
        followKind();
    }

    // The kind a search result names, read by its name, becomes the kinds list's current row.
    void showFound(const std::string& name)
    {
        if (name.empty())
            return;
        // Saved so that a name which is not found leaves the BB4 buffer as it was, with the kind
        // it held before.
        const rt::Record keep = bb4_.record();
        bb4_.record().clear();
        bb4_.record().setText(fieldOf(bb4_, "BB4:NAME"), name);
        if (bb4_.get(keyOf(bb4_, "BB4:KNAME")) != 0) {
            bb4_.record() = keep;
            return;
        }
        kindList_->ResetToCurrent();
        followKind();
    }

    // The operation is the text "+" or "-" and goes to the lists on hidden tabs too, so they keep
    // one size. The kinds list is then positioned again on its current row.
    void zoom(const std::string& operation)
    {
        for (const int list : zoomed_)
            lib::ZOOMLIST(w_, list, operation);
        kindList_->ResetToCurrent();
    }

    // Lists the departments linked with the current kind. LV gives the codes, and the name,
    // comment and replacing code come from ab5_, which the lookup fills row by row.
    lib::BrowseDescription departmentList(int list)
    {
        lib::BrowseDescription d;
        d.list = list;
        const int kod = fieldOf(lv_, "LV:KOD");
        const auto text = [this](const char* f) { return ab5_.record().text(fieldOf(ab5_, f)); };
        d.columns = {{-1, "@s200", -1, [text] { return text("ABB5:NAME"); }},
                     {-1, "@s255", -1, [text] { return text("ABB5:COMM"); }},
                     {kod, "@n_5"},
                     {-1, "@n_5", -1, [text] { return text("ABB5:KODZAM"); }},
                     {fieldOf(lv_, "LV:VID"), "@n_5"}};
        // A department that is not found leaves an empty record. Its KODZAM is then 0, so
        // followDepartmentLink also disables the replace button for such a link.
        d.lookup = [this, kod] {
            ab5_.record().clear();
            ab5_.record().setInteger(fieldOf(ab5_, "ABB5:KOD"), lv_.record().integer(kod));
            if (ab5_.get(keyOf(ab5_, "ABB5:KNUM")) != 0)
                ab5_.record().clear();
        };
        d.colours = {{[this] { return marked(ab5_, "ABB5:DEL"); }, Red, -1, Red, -1, 1}};
        listLinksOf(d, lv_, "LV:KVK", "LV:VID", [this] { return long(kind_); });
        return d;
    }

    // Describes the list of departments to choose from. The silver of the linked ones rests on
    // linkedDepartments_, so readDepartments must run before this list is redrawn.
    lib::BrowseDescription allDepartmentList(int list)
    {
        lib::BrowseDescription d;
        d.list = list;
        const int name = fieldOf(bb5_, "B5:NAME");
        const int kod = fieldOf(bb5_, "B5:KOD");
        d.columns = {{name, "@s200"}, {kod, "@n_5"}, {kod, "@n_5"}, {fieldOf(bb5_, "B5:NS"), "@n1"}};
        d.orders = {lib::BrowseOrder(keyOf(bb5_, "B5:KNAME"), name)};
        const auto linked = [this, kod] {
            return linkedDepartments_.count(long(bb5_.record().integer(kod))) != 0;
        };
        const auto deleted = [this] { return marked(bb5_, "B5:DEL"); };
        const auto both = [linked, deleted] { return linked() && deleted(); };
        // A department that is linked and deleted meets all three conditions; its own rule, red on
        // silver, is placed ahead of the two it overlaps.
        d.colours = {{both, Red, Silver, Red, Silver, 1},
                     {linked, -1, Silver, 0, Silver, 1},
                     {deleted, Red, -1, Red, -1, 1}};
        d.noUpdate = 1;
        d.popup = false;
        return d;
    }

    // Connects the service panel, whose candidates come from the tree and not from a list. A
    // choice counts only with a current kind and a service selected in the tree.
    LinkPanelHooks serviceHooks()
    {
        LinkPanelHooks h;
        h.choose = [this] { return kind_ != 0 && tree_->serviceSelected(); };
        h.fillLink = [this](rt::TableCopy& dp) {
            // The pair is not kept twice.
            dp.record().setInteger(fieldOf(dp, "DP:V"), kind_);
            dp.record().setText(fieldOf(dp, "DP:ID"), tree_->selectedServiceId());
            // The search for the pair uses the link's own buffer, so the wanted record is saved
            // and put back when the pair is new. For a pair that exists the answer is false and no
            // second link is made.
            const rt::Record wanted = dp.record();
            if (dp.get(keyOf(dp, "DP:KV")) == 0)
                return false;
            dp.record() = wanted;
            return true;
        };
        h.throughRoutine = true;
        return h;
    }

    // Starts from the shared description of service links and replaces the columns after the
    // first, so that they match the four headings given to the list in the constructor.
    lib::BrowseDescription serviceList(int list)
    {
        lib::ServiceListSetup setup;
        setup.list = list;
        setup.links = &dp_;
        setup.codeField = "DP:V";
        setup.idField = "DP:ID";
        setup.key = "DP:KV";
        setup.code = [this] { return kind_; };
        setup.withSection = true;
        lib::BrowseDescription d = lib::serviceLinkList(setup, smu3_);
        // Keeps the service's name column alone; the kind, the type and the identifier are then
        // added in the order of the headings.
        d.columns.resize(1);
        d.columns.push_back({fieldOf(dp_, "DP:V"), "@n_5"});
        d.columns.push_back(
            {-1, "@n02", -1, [this] { return smu3_.record().text(fieldOf(smu3_, "SMU3:TYP")); }});
        d.columns.push_back({fieldOf(dp_, "DP:ID"), "@s40"});
        return d;
    }

    // Every service of the kind, after the question.
    void removeAllServices()
    {
        if (!glo::atCentre() || kind_ == 0 || services_->linked().rows().empty())
            return;
        // Any answer but "1" leaves the links as they are.
        if (lib::YesNo("Удалить?", "Подтвердите") != "1")
            return;
        const auto number = static_cast<std::uint16_t>(data::tableNumber("DP"));
        // Each pass looks for the first remaining link of the kind again, since the previous one
        // has just been deleted. With 3 services there are 3 deletions, and the fourth pass meets
        // another kind or the end of the table. A failed deletion also ends the loop, which would
        // otherwise find the same record for ever.
        for (;;) {
            // Clearing leaves the service part of the key empty, so the search starts ahead of the
            // kind's services and not at the one last read.
            dp_.record().clear();
            dp_.record().setInteger(fieldOf(dp_, "DP:V"), kind_);
            if (dp_.setAtBuffer(keyOf(dp_, "DP:KV")) != 0 || dp_.next() != 0 ||
                dp_.record().integer(fieldOf(dp_, "DP:V")) != kind_)
                break;
            if (data::RIDelete({number}) != 0)
                break;
        }
        // The list is read again after a partial run too, so it shows the links that remain.
        services_->linked().ResetToStart();
    }

    rt::Window& w_;
    // These references are bound when the object is created, so the tables must be open by then
    // and stay open while it lives. They are shared buffers and not copies.
    rt::TableCopy& bb4_ = openedTable("BB4");
    rt::TableCopy& bb5_ = openedTable("BB5");
    rt::TableCopy& ab5_ = openedTable("ABB5");
    rt::TableCopy& dv_ = openedTable("DV");
    rt::TableCopy& dvh_ = openedTable("DVHIST");
    rt::TableCopy& prod_ = openedTable("R1PROD");
    rt::TableCopy& aprod_ = openedTable("APROD");
    rt::TableCopy& com_ = openedTable("R2COMPL");
    rt::TableCopy& lv_ = openedTable("LV");
    rt::TableCopy& dp_ = openedTable("DP");
    rt::TableCopy& smu3_ = openedTable("SMU3");
    // The code of the highlighted kind, or 0 for none. followKind sets it, and the tabs and panels
    // read it through callbacks.
    int kind_ = 0;
    int kinds_ = 0, kindCount_ = 0, showDeleted_ = 0, insert_ = 0, change_ = 0, delete_ = 0, find_ = 0;
    int select_ = 0, sheet_ = 0, close_ = 0, productCount_ = 0, removeAll_ = 0, findService_ = 0;
    int upper_ = 0, replace_ = 0, catalogue_ = 0, pinv_ = 0, simn_ = 0, zoomIn_ = 0, zoomOut_ = 0;
    // Codes for the row colours: readDepartments fills linkedDepartments_ for the current kind,
    // readSets the others for all links.
    std::set<long> withProducts_, linkedDepartments_, withKind_, components_, sets_;
    std::unique_ptr<lib::ViewBrowse> kindList_;
    std::unique_ptr<lib::ServiceTree> tree_;
    std::unique_ptr<LinkPanel> products_, departments_, services_;
    std::unique_ptr<KindDocumentTab> documents_;
    std::unique_ptr<KindWorkplaceTab> workplaces_;
    std::unique_ptr<KindSearchTab> search_;
    std::unique_ptr<KindCharacteristicTab> characteristics_;
    std::vector<int> zoomed_;
};

} // namespace

// The order of the locals matters: the tables are opened before KindLinks binds to them, and the
// window is declared before it, so the object that refers to both is destroyed first.
void BRBB4Q1()
{
    OpenTables tables{"BB4", "BB5",  "ABB5", "DV",   "DVHIST", "R1PROD", "APROD",   "LV",
                      "DP",  "SMU0", "SMU1", "SMU2", "SMU3",   "K1",     "R2COMPL", "D1",
                      "D1T", "BB3",  "B2",   "BB4X", "BX",     "BGX"};
    // The request is read at the start, before the window runs and other procedures can change the
    // thread's globals.
    const bool selecting = glo::thread().REQUEST == glo::request::Select;
    // Closing without a choice leaves 2; take sets 1 when a kind has been selected.
    glo::thread().RESPONSE = 2;
    rt::Window w("Виды МИ");
    KindLinks window(w, selecting);
    runLinkWindow(w, kc::Kinds, [&window](const rt::Event& ev) { return window.take(ev); });
}

// Makes the window callable by its name, so this has to run before anyone calls it that way.
void registerKindLinks()
{
    lib::registerProcedure("BRBB4Q1", BRBB4Q1);
}

} // namespace standards
