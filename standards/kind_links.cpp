// "Виды МИ": the device kinds (BB4) with three link panels on the lower sheet: products (DV against
// the catalogue R1PROD, a removal kept in DVHIST), departments (LV) and medical services (DP). The
// standards are written only at the centre: elsewhere the link buttons are hidden.
#include "standards/kind_links.h"

#include "standards/link_panel.h"
#include "standards/service_tree.h"

#include "data/application_tables.h"
#include "data/links/integrity.h"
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

constexpr int Red = 255;
constexpr int Yellow = 255 + 255 * 256;
constexpr int Silver = 192 + 192 * 256 + 192 * 65536;
constexpr int LightYellow = 255 + 255 * 256 + 128 * 65536;

bool marked(const rt::TableCopy& t, const char* field)
{
    return !rt::clip(t.record().text(fieldOf(t, field))).empty();
}

// The first 20 characters of a flag's text when the flag is set.
std::string flagText(const rt::TableCopy& t, const char* field, const std::string& text)
{
    return t.record().integer(fieldOf(t, field)) != 0 ? rt::firstChars(text, 20) : std::string();
}

class KindLinks {
public:
    KindLinks(rt::Window& w, bool selecting) : w_(w)
    {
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
        if (selecting) {
            w.sameLine();
            select_ = w.addButton("Выбрать", kc::Select);
        }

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
        const int catalogue = w.addList({"Аппараты/приборы", "Средство измерения", "Наименование МИ", "Марка",
                                         "Признак инвентарного учета", "Отметка средства измерения"},
                                        kc::Catalogue);
        const int findProduct = w.addButton("Найти", kc::FindProduct);

        w.into(w.addTab(sheet_, "Отделения "));
        const int departments = w.addList(
            {"Отделения связанные с видом", "Комментарий", "Отделение", "Заменяющий код", "Ссылка на вид"},
            kc::Departments);
        const int addDepartment = w.addButton("<", kc::AddDepartment);
        w.sameLine();
        const int removeDepartment = w.addButton(">", kc::RemoveDepartment);
        const int allDepartments =
            w.addList({"Отделение", "Код подразделения", "Отделение", "Не выбирать"}, kc::AllDepartments);

        w.into(w.addTab(sheet_, "РУ, связанные с видом"));
        const int services = w.addList({"ПМУ, связанные с видом", "Вид", "Тип ПМУ", "ID"}, kc::Services);
        const int addService = w.addButton("<", kc::AddService);
        w.sameLine();
        const int removeService = w.addButton(">", kc::RemoveService);
        w.sameLine();
        removeAll_ = w.addButton("Удалить все", kc::RemoveAllServices);
        const int tree = w.addTree({"Медицинские услуги"}, kc::ServiceTree);
        findService_ = w.addButton("Найти", kc::FindService);
        w.into(0);
        close_ = w.addButton("Закрыть", kc::Close);

        readSets();
        kindList_ = std::make_unique<lib::ViewBrowse>(w, bb4_, kindList());
        products_ =
            std::make_unique<LinkPanel>(w, dv_, productList(products), prod_, catalogueList(catalogue),
                                        addProduct, removeProduct, productHooks(findProduct));
        departments_ = std::make_unique<LinkPanel>(w, lv_, departmentList(departments), bb5_,
                                                   allDepartmentList(allDepartments), addDepartment,
                                                   removeDepartment, departmentHooks());
        tree_ = std::make_unique<ServiceTree>(w, tree, ServiceTreeStyle::Kind);
        services_ = std::make_unique<LinkPanel>(w, dp_, serviceList(services), addService, removeService,
                                                serviceHooks());
    }

    // true: the window closes.
    bool take(const rt::Event& ev)
    {
        if (ev.number == rt::event::OpenWindow) {
            products_->windowShown();
            departments_->windowShown();
            services_->windowShown();
            if (!glo::atCentre()) {
                w_.hide(insert_);
                w_.hide(delete_);
                w_.hide(removeAll_);
            }
        }
        if (ev.number == rt::event::Accepted && ev.control != 0) {
            if (ev.control == close_)
                return true;
            if (ev.control == showDeleted_) {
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
            if (ev.control == removeAll_) {
                removeAllServices();
                return false;
            }
            if (ev.control == select_ && select_ != 0 && kindList_->FetchSelected()) {
                glo::thread().RESPONSE = 1;
                return true;
            }
        }
        if (ev.number == rt::event::NewSelection && ev.control == sheet_)
            w_.post(rt::event::AfterResize); // a list on a tab not shown before measures its page now
        if (products_->take(ev) || departments_->take(ev) || services_->take(ev)) {
            counts();
            return false;
        }
        tree_->take(ev);
        if (kindList_->TakeEvent(ev) == 1 || ev.number == rt::event::OpenWindow)
            followKind();
        return false;
    }

private:
    void readSets() { withProducts_ = codesOf(dv_, "DV:KNUM", "DV:V"); }

    // The departments the current kind is linked with, for the silver rows of the full list.
    void readDepartments()
    {
        const rt::Record keep = lv_.record();
        linkedDepartments_.clear();
        lv_.record().clear();
        lv_.record().setInteger(fieldOf(lv_, "LV:VID"), kind_);
        if (lv_.setAtBuffer(keyOf(lv_, "LV:KVK")) == 0)
            while (lv_.next() == 0 && lv_.record().integer(fieldOf(lv_, "LV:VID")) == kind_)
                linkedDepartments_.insert(long(lv_.record().integer(fieldOf(lv_, "LV:KOD"))));
        lv_.record() = keep;
    }

    void followKind()
    {
        kind_ = 0;
        if (!kindList_->rows().empty() && kindList_->FetchSelected())
            kind_ = int(bb4_.record().integer(fieldOf(bb4_, "BB4:V")));
        readDepartments();
        products_->restart();
        departments_->restart();
        services_->restart();
        counts();
        w_.setText(kindCount_, std::to_string(kindList_->REC));
    }

    void counts() { w_.setText(productCount_, std::to_string(products_->linked().rows().size())); }

    lib::BrowseDescription kindList()
    {
        lib::BrowseDescription d;
        d.list = kinds_;
        const int name = fieldOf(bb4_, "BB4:NAME");
        const int v = fieldOf(bb4_, "BB4:V");
        d.columns = {
            {-1, "@s20", -1, [this] { return flagText(bb4_, "BB4:PRMI", " *    Аппараты/приборы"); }},
            {-1, "@s20", -1, [this] { return flagText(bb4_, "BB4:SIMN", " *    Средство измерения"); }},
            {-1, "@s20", -1,
             [this] { return flagText(bb4_, "BB4:PROB", " *    Признак общего назначения"); }},
            {name, "@s255"},
            {fieldOf(bb4_, "BB4:GR"), "@n_5"},
            {fieldOf(bb4_, "BB4:PGR"), "@n_5"},
            {fieldOf(bb4_, "BB4:OKP"), "@s6"},
            {fieldOf(bb4_, "BB4:COD"), "@s30"},
            {fieldOf(bb4_, "BB4:ENAME"), "@s255"},
            {fieldOf(bb4_, "BB4:COMM"), "@s255"},
            {fieldOf(bb4_, "BB4:KODRISC"), "@s4"},
            {v, "@n_5"}};
        d.orders = {lib::BrowseOrder(keyOf(bb4_, "BB4:KNAME"), name)};
        const auto deleted = [this] { return marked(bb4_, "BB4:DEL"); };
        const auto noProducts = [this, v] {
            return withProducts_.count(long(bb4_.record().integer(v))) == 0;
        };
        d.filter = [this, deleted] { return w_.value(showDeleted_) == "1" || !deleted(); };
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
        const long request = g.REQUEST;
        g.RESPONSE = 2;
        if (request == glo::request::Delete) {
            if (glo::atCentre() && lib::MarkDeleted(bb4_, fieldOf(bb4_, "BB4:DEL"), "") == 1)
                g.RESPONSE = 1;
            return;
        }
        if (request == glo::request::Insert && !glo::atCentre())
            return;
        lib::callProcedure("UPBB4");
    }

    LinkPanelHooks productHooks(int find)
    {
        LinkPanelHooks h;
        h.fillLink = [this](rt::TableCopy& dv) {
            dv.record().setInteger(fieldOf(dv, "DV:V"), kind_);
            dv.record().setInteger(fieldOf(dv, "DV:SYSMT"),
                                   prod_.record().integer(fieldOf(prod_, "PRO:SYSMT")));
            return kind_ != 0;
        };
        h.throughRoutine = true;
        h.beforeRemove = [this] { return keepHistory(); };
        h.changed = [this] {
            readSets();
            kindList_->Refresh();
        };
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
                   const rt::Record wanted = h.record();
                   const bool exists = h.get(keyOf(h, "DVH:KSYSMT")) == 0;
                   if (!exists)
                       h.record() = wanted;
                   h.record().setInteger(fieldOf(h, "DVH:V"), kind_);
                   return exists ? h.put() : h.add();
               }) == 0;
    }

    lib::BrowseDescription productList(int list)
    {
        lib::BrowseDescription d;
        d.list = list;
        const int sysmt = fieldOf(dv_, "DV:SYSMT");
        d.columns = {{-1, "@s200", -1, [this] { return aprod_.record().text(fieldOf(aprod_, "AP:NAME")); }},
                     {-1, "@s50", -1, [this] { return aprod_.record().text(fieldOf(aprod_, "AP:LNAME")); }},
                     {sysmt, "@n_10"},
                     {fieldOf(dv_, "DV:V"), "@n_5"}};
        d.lookup = [this, sysmt] {
            aprod_.record().clear();
            aprod_.record().setInteger(fieldOf(aprod_, "AP:SYSMT"), dv_.record().integer(sysmt));
            if (aprod_.get(keyOf(aprod_, "AP:KSYSMT")) != 0)
                aprod_.record().clear();
        };
        d.colours = {{[this] { return marked(aprod_, "AP:DEL"); }, -1, LightYellow, 0, Yellow, 1}};
        lib::BrowseOrder order(keyOf(dv_, "DV:KNUM"));
        order.range = {{fieldOf(dv_, "DV:V"), [this] { return std::to_string(kind_); }}};
        order.queueSort = {1, 2};
        d.orders = {order};
        d.loadAll = true;
        d.noUpdate = 1;
        d.popup = false;
        return d;
    }

    lib::BrowseDescription catalogueList(int list)
    {
        lib::BrowseDescription d;
        d.list = list;
        const int name = fieldOf(prod_, "PRO:NAME");
        d.columns = {
            {-1, "@s20", -1, [this] { return flagText(prod_, "PRO:PINV", " *    Аппараты/приборы"); }},
            {-1, "@s20", -1, [this] { return flagText(prod_, "PRO:SIMN", " *    Средство измерения"); }},
            {name, "@s200"},
            {fieldOf(prod_, "PRO:LNAME"), "@s50"},
            {fieldOf(prod_, "PRO:PINV"), "@n1"},
            {fieldOf(prod_, "PRO:SIMN"), "@n1"}};
        d.orders = {lib::BrowseOrder(keyOf(prod_, "PRO:KNAMELNAME"), name)};
        d.noUpdate = 1;
        d.popup = false;
        return d;
    }

    LinkPanelHooks departmentHooks()
    {
        LinkPanelHooks h;
        h.fillLink = [this](rt::TableCopy& lv) {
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
        h.changed = [this] { readDepartments(); };
        h.followLinked = [this] {
            bb5_.record() = ab5_.record();
            departments_->candidates().ResetToCurrent();
        };
        return h;
    }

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
        d.lookup = [this, kod] {
            ab5_.record().clear();
            ab5_.record().setInteger(fieldOf(ab5_, "ABB5:KOD"), lv_.record().integer(kod));
            if (ab5_.get(keyOf(ab5_, "ABB5:KNUM")) != 0)
                ab5_.record().clear();
        };
        d.colours = {{[this] { return marked(ab5_, "ABB5:DEL"); }, Red, -1, Red, -1, 1}};
        lib::BrowseOrder order(keyOf(lv_, "LV:KVK"));
        order.range = {{fieldOf(lv_, "LV:VID"), [this] { return std::to_string(kind_); }}};
        order.queueSort = {1};
        d.orders = {order};
        d.loadAll = true;
        d.noUpdate = 1;
        d.popup = false;
        return d;
    }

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
        d.colours = {{both, Red, Silver, Red, Silver, 1},
                     {linked, -1, Silver, 0, Silver, 1},
                     {deleted, Red, -1, Red, -1, 1}};
        d.noUpdate = 1;
        d.popup = false;
        return d;
    }

    LinkPanelHooks serviceHooks()
    {
        LinkPanelHooks h;
        h.choose = [this] { return kind_ != 0 && tree_->serviceSelected(); };
        h.fillLink = [this](rt::TableCopy& dp) {
            // The pair is not kept twice.
            dp.record().setInteger(fieldOf(dp, "DP:V"), kind_);
            dp.record().setText(fieldOf(dp, "DP:ID"), tree_->selectedServiceId());
            const rt::Record wanted = dp.record();
            if (dp.get(keyOf(dp, "DP:KV")) == 0)
                return false;
            dp.record() = wanted;
            return true;
        };
        h.throughRoutine = true;
        return h;
    }

    lib::BrowseDescription serviceList(int list)
    {
        ServiceListSpec spec;
        spec.list = list;
        spec.links = &dp_;
        spec.codeField = "DP:V";
        spec.idField = "DP:ID";
        spec.key = "DP:KV";
        spec.code = [this] { return kind_; };
        spec.withSection = true;
        lib::BrowseDescription d = serviceLinkList(spec, smu3_);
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
        if (lib::YesNo("Удалить?", "Подтвердите") != "1")
            return;
        const auto number = static_cast<std::uint16_t>(data::tableNumber("DP"));
        for (;;) {
            dp_.record().clear();
            dp_.record().setInteger(fieldOf(dp_, "DP:V"), kind_);
            if (dp_.setAtBuffer(keyOf(dp_, "DP:KV")) != 0 || dp_.next() != 0 ||
                dp_.record().integer(fieldOf(dp_, "DP:V")) != kind_)
                break;
            if (data::RIDelete({number}) != 0)
                break;
        }
        services_->linked().ResetToStart();
    }

    rt::Window& w_;
    rt::TableCopy& bb4_ = openedTable("BB4");
    rt::TableCopy& bb5_ = openedTable("BB5");
    rt::TableCopy& ab5_ = openedTable("ABB5");
    rt::TableCopy& dv_ = openedTable("DV");
    rt::TableCopy& dvh_ = openedTable("DVHIST");
    rt::TableCopy& prod_ = openedTable("R1PROD");
    rt::TableCopy& aprod_ = openedTable("APROD");
    rt::TableCopy& lv_ = openedTable("LV");
    rt::TableCopy& dp_ = openedTable("DP");
    rt::TableCopy& smu3_ = openedTable("SMU3");
    int kind_ = 0;
    int kinds_ = 0, kindCount_ = 0, showDeleted_ = 0, insert_ = 0, change_ = 0, delete_ = 0, find_ = 0;
    int select_ = 0, sheet_ = 0, close_ = 0, productCount_ = 0, removeAll_ = 0, findService_ = 0;
    std::set<long> withProducts_, linkedDepartments_;
    std::unique_ptr<lib::ViewBrowse> kindList_;
    std::unique_ptr<ServiceTree> tree_;
    std::unique_ptr<LinkPanel> products_, departments_, services_;
};

} // namespace

void BRBB4Q1()
{
    OpenTables tables{"BB4", "BB5", "ABB5", "DV",   "DVHIST", "R1PROD", "APROD",
                      "LV",  "DP",  "SMU0", "SMU1", "SMU2",   "SMU3"};
    const bool selecting = glo::thread().REQUEST == glo::request::Select;
    glo::thread().RESPONSE = 2;
    rt::Window w("Виды МИ");
    KindLinks window(w, selecting);
    runLinkWindow(w, kc::Kinds, [&window](const rt::Event& ev) { return window.take(ev); });
}

void registerKindLinks()
{
    lib::registerProcedure("BRBB4Q1", BRBB4Q1);
}

} // namespace standards
