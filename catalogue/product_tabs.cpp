/*
 * Builds the lower tabs of the product window and keeps them in step with the product selected
 * above. The owner supplies the product through follow() and calls productChanged() when it moves;
 * that marks the tabs stale, fills the shown one and leaves the rest until the sheet turns to
 * them. Certificates, kinds and descriptions are handled here, while the remaining tabs are passed
 * to their own classes, which ask for the product through a callback. Record forms are opened by
 * callProductForm, which shares the R1PROD buffer and the thread's request and response with the
 * called procedure. List rows and lookups likewise travel through the thread's table buffers, so a
 * record must be fetched before its fields are read.
 */
#include "catalogue/product_tabs.h"

#include "catalogue/application_tab.h"
#include "catalogue/catalogue_procedures.h"
#include "catalogue/catalogue_records.h"
#include "catalogue/composition_tab.h"
#include "catalogue/detail_tabs.h"
#include "catalogue/service_tab.h"

#include "data/directory/thread_tables.h"
#include "data/tables/P1PRED.h"
#include "data/tables/PP1SERT.h"
#include "data/tables/R1PROD.h"
#include "data/tables/R1VIDD.h"
#include "data/tables/R2IMAGE.h"
#include "data/tables/S1OKSM.h"
#include "data/tables/S4VIDD.h"
#include "library/descriptions/description_files.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace catalogue {

namespace productTabs {

// A colour is blue * 65536 + green * 256 + red: 255 * 65536 + 255 * 256 + 0 = 16776960, full blue
// and green without red.
constexpr int Cyan = 16776960;
constexpr int Black = 0;

// Reads the selected product again into the R1PROD buffer, for the forms that take it from there.
void readProduct(long product)
{
    rt::TableCopy& t = threadTableOf(R1PROD::table);
    t.record().clear();
    t.record().setInteger(R1PROD::SYSMT.index, product);
    // A failed read leaves a record with only the product's number, so a form can still link by it
    // while the name and other fields stay blank instead of showing another product's.
    if (t.get(R1PROD::KSYSMT.index) != 0) {
        t.record().clear();
        t.record().setInteger(R1PROD::SYSMT.index, product);
    }
}

} // namespace productTabs

int callProductForm(const char* procedure, int action, long product, int certificateCaller)
{
    // Away from the centre, inserting and deleting stop here, before any shared buffer is touched,
    // and 0 is returned as if nothing was done. Change goes through, since it is also the way to
    // view a record.
    if (!glo::atCentre() && action != glo::request::Change)
        return 0;
    productTabs::readProduct(product);
    // Zero means the caller has nothing to say and leaves the present setting alone; the
    // certificate list passes 1.
    if (certificateCaller != 0)
        setCertificateCaller(certificateCaller);
    auto& g = glo::thread();
    // The procedure takes its request from the thread's globals and answers there too. RESPONSE is
    // zeroed first, so a procedure that sets none cannot return the answer of an earlier form.
    g.REQUEST = action;
    g.RESPONSE = 0;
    lib::callProcedure(procedure);
    return int(g.RESPONSE);
}

using namespace productTabs;

// Holds the control numbers handed out by the window and owns the lists and tab objects.
struct ProductTabs::Lists {
    int sheet = 0;
    // The lower tabs in their order, and whether each still shows an earlier product: a user sees
    // one tab at a time, so a new product fills only the shown one and the others as they are shown.
    std::vector<int> tabs;
    // Runs parallel to tabs: stale[i] speaks for tabs[i], so the two must keep the same length and
    // order.
    std::vector<bool> stale;
    int certificates = 0, certificateCount = 0, certInsert = 0, certChange = 0, certDelete = 0, kinds = 0;
    int descriptions = 0, descInsert = 0, descChange = 0, descDelete = 0, descShow = 0, picture = 0,
        label = 0;
    std::unique_ptr<ProductFormList> certificateList;
    std::unique_ptr<lib::ViewBrowse> kindList;
    std::unique_ptr<ProductFormList> descriptionList;
    std::unique_ptr<ApplicationTab> application;
    std::unique_ptr<CompositionTabs> composition;
    std::unique_ptr<DetailTabs> details;
    std::unique_ptr<ServiceTab> services;
};

// The product callback starts out answering 0, so the lists and tabs made here can call it before
// follow() is used. They capture this object and not the callback itself, and so pick up the real
// one when it is replaced; for the same reason this object must stay at its address while they
// live.
ProductTabs::ProductTabs(rt::Window& w)
    : w_(w), product_([] { return 0L; }), lists_(std::make_unique<Lists>())
{
    Lists& l = *lists_;
    l.sheet = w.addSheet("?SHEET2");
    const int certificates = w.addTab(l.sheet, "Предприятия ", "?TabCertificates");
    w.into(certificates);
    l.certificates = w.addList({"Наименование предприятия", "Страна", "Город", "Адрес предприятия",
                                "Краткое наименование предприятия", "USERID", "DAT", "Код изготовителя",
                                "Код МТ", "Код СЕРТИФИКАТА", "Код", "Код страны"},
                               "?Certificates");
    l.certificateCount = w.addLabel("", "?CertificateCount");
    l.certInsert = w.addButton("Добавить", "?CertInsert");
    w.sameLine();
    l.certChange = w.addButton("Изменить", "?CertChange");
    w.sameLine();
    l.certDelete = w.addButton("Удалить", "?CertDelete");
    w.addLabel("Выделено цветом:", "?KindsLabel");
    l.kinds = w.addList({"Наименование", "Код", "П/П"}, "?Kinds");

    const int descriptions = w.addTab(l.sheet, "Описание  МИ", "?TabDescriptions");
    w.into(descriptions);
    l.descriptions = w.addList({"П/П", "Название", "Имя файла картинки с расширением"}, "?Descriptions");
    l.descInsert = w.addButton("Добавить", "?DescInsert");
    w.sameLine();
    l.descChange = w.addButton("Изменить", "?DescChange");
    w.sameLine();
    l.descDelete = w.addButton("Удалить", "?DescDelete");
    w.sameLine();
    l.descShow = w.addButton("Показать", "?DescShow");
    l.picture = w.addImage("", "?DescPicture");
    l.label = w.addLabel("", "?DescKind");

    const int application = w.addTab(l.sheet, "Применение", "?TabApplication");
    w.setTip(application, "Применение\r\nНазначение");
    l.application = std::make_unique<ApplicationTab>(
        w, application, [this] { return product_(); }, [this] { productsChanged_(); });
    std::vector<int> composition;
    for (const char* tab : {"Встроенные СИ", "Комплектующие", "К изделиям"})
        composition.push_back(w.addTab(l.sheet, tab));
    w.setTip(composition[1], "Комплектующие\r\nПринадлежности");
    const int consumables = w.addTab(l.sheet, "Расходные материалы");
    const int services = w.addTab(l.sheet, "Медицинские услуги");
    const int characteristics = w.addTab(l.sheet, "Характеристики");
    w.into(0);
    // The positions matter: fill() knows certificates, descriptions and application as 0, 1 and 2,
    // and certificateCount() relies on 0. The three composition tabs follow as 3 to 5, then
    // consumables 6, services 7 and characteristics 8. A new tab belongs at the end, or those
    // indexes must change too.
    l.tabs = {certificates, descriptions, application};
    l.tabs.insert(l.tabs.end(), composition.begin(), composition.end());
    l.tabs.insert(l.tabs.end(), {consumables, services, characteristics});
    // Nothing is stale until productChanged() is first called, so turning the sheet before that
    // fills nothing.
    l.stale.assign(l.tabs.size(), false);
    l.composition = std::make_unique<CompositionTabs>(w, composition, [this] { return product_(); });
    l.details = std::make_unique<DetailTabs>(w, consumables, characteristics, [this] { return product_(); });
    l.services = std::make_unique<ServiceTab>(w, services, [this] { return product_(); });

    // Handed to the lists as a function, not a value, so a range can take the product selected at
    // the time of reading. It is captured by copy in both ranges and outlives this constructor.
    auto product = [this] { return std::to_string(product_()); };

    // The certificates of the product with their enterprises, in the order of the enterprise's name.
    // Each certificate's enterprise (and its country) is read by its key as the row is read: the list
    // follows every new product, and a range read by key costs no new query for each one.
    auto enterprise = [](data::FieldHandle field, const char* picture) {
        return lib::BrowseColumn{-1, picture, -1, [field] { return text(field); }};
    };
    lib::BrowseDescription c;
    c.list = l.certificates;
    c.columns = {enterprise(P1PRED::NAME, "@s255"),
                 {-1, "@s60", -1, [] { return text(S1OKSM::SNAME); }},
                 enterprise(P1PRED::SITY, "@s50"),
                 enterprise(P1PRED::ADDR, "@s255"),
                 enterprise(P1PRED::LNAME, "@s100"),
                 {PP1SERT::USERID.index, "@s20"},
                 {PP1SERT::DAT.index, "@d6.b"},
                 {PP1SERT::SYSPR.index, "@n_9"},
                 {PP1SERT::SYSMT.index, "@n_9"},
                 {PP1SERT::ID.index, "@n_9"},
                 {-1, "@n_6", -1, [] { return std::to_string(number(R1VIDD::KOD)); }},
                 enterprise(P1PRED::OKCM, "@s3")};
    lib::BrowseOrder byProduct(PP1SERT::KPROD.index);
    byProduct.range = {{PP1SERT::SYSMT.index, product}};
    // Sorts by the first column, the enterprise's name. The name lives in another table than the
    // certificate's key, so the order can only be made from loaded rows, which is why loadAll is
    // set below.
    byProduct.queueSort = {1};
    c.orders = {byProduct};
    c.child = true;
    c.loadAll = true;
    c.insertButton = l.certInsert;
    c.changeButton = l.certChange;
    c.deleteButton = l.certDelete;
    c.lookup = [this] {
        // The enterprise has to be read first: the country is then sought by the OKCM code in the
        // enterprise's buffer. A country that is not found is cleared, so the row does not show
        // the previous row's.
        readBy(P1PRED::KSYSPR, P1PRED::SYSPR, number(PP1SERT::SYSPR));
        rt::TableCopy& country = threadTableOf(S1OKSM::table);
        country.record().clear();
        country.record().setText(S1OKSM::A2.index,
                                 threadTableOf(P1PRED::table).record().text(P1PRED::OKCM.index));
        if (country.get(S1OKSM::KA2.index) != 0)
            country.record().clear();
        rt::TableCopy& marks = threadTableOf(R1VIDD::table);
        // Cleared before the kind is looked at, so when none is selected the row has no mark and
        // an earlier row's mark cannot colour it.
        marks.record().clear();
        const long kind = selectedKind();
        if (kind == 0)
            return;
        // The mark is sought by certificate and kind together: certificate 40 with kind 7 selected
        // needs a record with ID 40 and KOD 7. On a miss the key values just set are cleared,
        // leaving KOD at 0.
        marks.record().setInteger(R1VIDD::ID.index,
                                  threadTableOf(PP1SERT::table).record().integer(PP1SERT::ID.index));
        marks.record().setInteger(R1VIDD::KOD.index, kind);
        if (marks.get(R1VIDD::KID.index) != 0)
            marks.record().clear();
    };
    // A non-zero KOD serves as the "mark found" flag, which holds only because the lookup above
    // clears the buffer in the other cases.
    c.colours = {{[] { return threadTableOf(R1VIDD::table).record().integer(R1VIDD::KOD.index) != 0; }, -1,
                  Cyan, Black, Cyan, 1}};
    l.certificateList =
        std::make_unique<ProductFormList>(w, threadTableOf(PP1SERT::table), c, [this](int action) {
            return callProductForm("UPPP1SERT", action, product_(), 1);
        });

    // The kinds of activity whose certificates are highlighted.
    lib::BrowseDescription k;
    // A list for choosing only, without updates. selectedKind() reads the code from the second
    // column, so moving KOD means changing it there as well.
    k.list = l.kinds;
    k.columns = {{S4VIDD::NAME.index, "@s100"}, {S4VIDD::KOD.index, "@n_6"}, {S4VIDD::PP.index, "@n_4"}};
    k.orders = {{S4VIDD::KKOD.index, S4VIDD::KOD.index}};
    k.noUpdate = 1;
    k.pageRows = 10;
    k.popupUpdates = false;
    lists_->kindList = std::make_unique<lib::ViewBrowse>(w, threadTableOf(S4VIDD::table), k);

    // The description files of the product.
    lib::BrowseDescription d;
    d.list = l.descriptions;
    d.columns = {
        {R2IMAGE::ID.index, "@n_4"}, {R2IMAGE::NAME.index, "@s100"}, {R2IMAGE::FILENAME.index, "@s100"}};
    // The range keeps to one product, and ID orders the files within it.
    lib::BrowseOrder descriptionsOf(R2IMAGE::KNUM.index, R2IMAGE::ID.index);
    descriptionsOf.range = {{R2IMAGE::SYSMT.index, product}};
    d.orders = {descriptionsOf};
    d.child = true;
    d.pageRows = 10;
    d.insertButton = l.descInsert;
    d.changeButton = l.descChange;
    d.deleteButton = l.descDelete;
    l.descriptionList =
        std::make_unique<ProductFormList>(w, threadTableOf(R2IMAGE::table), d, [this](int action) {
            return callProductForm("UPR2IMAGE", action, product_());
        });
}

ProductTabs::~ProductTabs() = default;

// Only stores the callbacks; nothing is read. Call productChanged() afterwards to fill the tabs.
void ProductTabs::follow(std::function<long()> product, std::function<void()> productsChanged)
{
    product_ = std::move(product);
    productsChanged_ = std::move(productsChanged);
}

long ProductTabs::selectedKind() const
{
    // Rows count from 1, so an empty list or no choice gives 0, meaning no kind. The code is taken
    // from the displayed cell and not from the S4VIDD buffer, so it can be asked for while other
    // records are being read.
    const int row = w_.choice(lists_->kinds);
    if (row < 1 || row > w_.rowCount(lists_->kinds))
        return 0;
    return std::atol(std::string(rt::clip(w_.cell(lists_->kinds, row, 2))).c_str());
}

void ProductTabs::productChanged()
{
    // With nine tabs and the first one shown, nine flags are set, one is cleared at once by the
    // fill, and eight wait for their tab to be shown.
    lists_->stale.assign(lists_->tabs.size(), true);
    showCurrentTab();
}

void ProductTabs::showCurrentTab()
{
    Lists& l = *lists_;
    for (std::size_t i = 0; i < l.tabs.size(); ++i)
        if (w_.isCurrentTab(l.tabs[i]))
            fillStale(i);
}

void ProductTabs::fillStale(std::size_t tab)
{
    Lists& l = *lists_;
    // The flag goes down before the fill, so a nested call during it finds nothing left to do. A
    // tab that is not stale is left as it is, keeping its position when the user comes back to it.
    if (l.stale[tab]) {
        l.stale[tab] = false;
        fill(l.tabs[tab]);
    }
}

void ProductTabs::fill(int tab)
{
    Lists& l = *lists_;
    if (tab == l.tabs[0]) {
        l.certificateList->ResetToStart();
        // The count can be taken from the rows because this list loads all of them.
        w_.setText(l.certificateCount, std::to_string(l.certificateList->rows().size()));
    } else if (tab == l.tabs[1]) {
        l.descriptionList->ResetToStart();
        showDescription();
    } else if (tab == l.tabs[2]) {
        l.application->productChanged();
    } else {
        // The remaining tabs belong to three objects; all three get the tab's control number, from
        // which they can tell what to fill.
        l.composition->productChanged(tab);
        l.details->productChanged(tab);
        l.services->productChanged(tab);
    }
}

void ProductTabs::TakeEvent(const rt::Event& ev)
{
    Lists& l = *lists_;
    // A turned sheet is dealt with first, so the newly shown tab already holds the current product
    // when its list gets the event.
    if (ev.number == rt::event::NewSelection && ev.control == l.sheet)
        showCurrentTab();
    // The check for a non-zero control keeps an event that belongs to no control from matching a
    // control number.
    if (ev.number == rt::event::Accepted && ev.control != 0 &&
        (ev.control == l.descShow || ev.control == l.picture))
        openDescription();
    // The count is also renewed for events on the list control that the list itself did not report
    // as handled.
    if (l.certificateList->TakeEvent(ev) || ev.control == l.certificates)
        w_.setText(l.certificateCount, std::to_string(l.certificateList->rows().size()));
    // Highlighting is worked out in the lookup as a certificate row is read, so another kind shows
    // only after the certificates are read again.
    if (l.kindList->TakeEvent(ev))
        l.certificateList->ResetToStart();
    if (l.descriptionList->TakeEvent(ev))
        showDescription();
    l.application->take(ev);
    l.composition->TakeEvent(ev);
    l.details->TakeEvent(ev);
    l.services->TakeEvent(ev);
}

// Turns the tabs to viewing. Hiding the buttons is not enough by itself, so both lists are told to
// refuse inserting and deleting as well. The change buttons stay, as they open the record for
// viewing.
void ProductTabs::levelRule()
{
    Lists& l = *lists_;
    for (int button : {l.certInsert, l.certDelete, l.descInsert, l.descDelete})
        w_.hide(button);
    w_.setText(l.certChange, "Просмотр");
    l.certificateList->RefuseInsertDelete();
    l.descriptionList->RefuseInsertDelete();
    l.application->levelRule();
    l.composition->levelRule();
    l.details->levelRule();
    l.services->levelRule();
}

int ProductTabs::sheet() const
{
    return lists_->sheet;
}

int ProductTabs::certificateList() const
{
    return lists_->certificates;
}

// Not const, because it may have to read the list: with another tab shown the rows could still be
// an earlier product's. Once filled here, the tab is not read again when it is shown.
int ProductTabs::certificateCount()
{
    fillStale(0);
    return int(lists_->certificateList->rows().size());
}

// The selected file's kind: its picture, or a label naming what it is.
void ProductTabs::showDescription()
{
    // Both controls are hidden and the picture emptied first, so any way out below leaves no trace
    // of the file selected before.
    Lists& l = *lists_;
    w_.hide(l.picture);
    w_.hide(l.label);
    w_.setIcon(l.picture, "");
    // FetchSelected() brings the selected row's record into the R2IMAGE buffer, where the file
    // name is read next; without it the name could belong to another row.
    if (l.descriptionList->rows().empty() || !l.descriptionList->FetchSelected())
        return;
    const std::string stored = threadTableOf(R2IMAGE::table).record().text(R2IMAGE::FILENAME.index);
    const lib::DescriptionLabel label = lib::DescriptionKindLabel(stored);
    if (label.picture) {
        // When no file is found for the stored name, the picture simply stays hidden.
        if (const auto file = lib::describedFile(glo::process().PATHIMAGE, stored)) {
            w_.setIcon(l.picture, *file);
            w_.unhide(l.picture);
        }
    } else if (!label.text.empty()) {
        w_.setText(l.label, label.text);
        w_.unhide(l.label);
    }
}

void ProductTabs::openDescription()
{
    // The fetch runs only when there are rows, and its success is the condition for using the file
    // name in the buffer.
    if (!lists_->descriptionList->rows().empty() && lists_->descriptionList->FetchSelected())
        lib::ShowDescriptionFile(glo::process().PATHIMAGE,
                                 threadTableOf(R2IMAGE::table).record().text(R2IMAGE::FILENAME.index));
}

} // namespace catalogue
