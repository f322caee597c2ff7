/*
 * Fills one tab of a window with the list of services linked to the current product, a classifier
 * tree of services, and the buttons that link and unlink them. The product's number is not stored
 * here: the callback given to the constructor is asked whenever the number is needed. Presses of
 * the tab's buttons are handled first, and other events go to both the list and the tree. Linking
 * and unlinking write to R2PMU at once and then reset the list to the current record.
 */
#include "catalogue/service_tab.h"
#include "catalogue/catalogue_records.h"

#include "catalogue/product_tabs.h"

#include "data/links/integrity.h"
#include "data/tables/R2PMU.h"
#include "data/tables/SMU3.h"
#include "library/dialogs/text_window.h"
#include "library/services/service_tree.h"
#include "runtime/data/data_session.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <string>

namespace catalogue {

struct ServiceTab::Parts {
    int list = 0, linkButton = 0, unlinkButton = 0, tree = 0, find = 0;
    std::unique_ptr<ProductFormList> links;
    std::unique_ptr<lib::ServiceTree> classifier;
};

ServiceTab::ServiceTab(rt::Window& w, int tab, std::function<long()> product)
    : w_(w), tab_(tab), product_(std::move(product)), parts_(std::make_unique<Parts>())
{
    Parts& p = *parts_;
    w.into(tab);
    p.list = w.addList({"ПМУ", "Номер ИМТ", "Ид РМУ"}, "?Services");
    p.linkButton = w.addButton("<", "?BUTTON44");
    w.sameLine();
    p.unlinkButton = w.addButton(">", "?BUTTON44:2");
    p.tree = w.addTree({"Медицинские услуги"}, "?ServiceTree");
    p.find = w.addButton("Найти", "?ServiceFind");
    w.into(0);

    lib::ServiceListSetup setup;
    setup.list = p.list;
    setup.links = &threadTableOf(R2PMU::table);
    setup.codeField = "R2P:SYSMT";
    setup.idField = "R2P:ID";
    setup.key = "R2P:KNUM";
    setup.code = [this] { return int(product_()); };
    lib::BrowseDescription d = lib::serviceLinkList(setup, threadTableOf(SMU3::table));
    // Only the first column built by serviceLinkList is kept. The product number and the service
    // id follow it, so that the columns match the three headings given to addList.
    d.columns.resize(1);
    d.columns.push_back({R2PMU::SYSMT.index, "@n_9"});
    d.columns.push_back({R2PMU::ID.index, "@s40"});
    d.child = true;
    d.noUpdate = 0;
    p.links = std::make_unique<ProductFormList>(w, threadTableOf(R2PMU::table), d, [this](int action) {
        return callProductForm("UPR2PMU", action, product_());
    });
    p.classifier = std::make_unique<lib::ServiceTree>(w, p.tree, lib::ServiceTreeStyle::catalogue());
}

// Defaulted here because unique_ptr needs the complete Parts to delete it, and the header only
// declares that type.
ServiceTab::~ServiceTab() = default;

void ServiceTab::productChanged(int tab)
{
    if (tab == tab_)
        parts_->links->ResetToStart();
}

void ServiceTab::TakeEvent(const rt::Event& ev)
{
    Parts& p = *parts_;
    if (ev.number == rt::event::Accepted && ev.control != 0) {
        if (ev.control == p.linkButton) {
            link();
            return;
        }
        if (ev.control == p.unlinkButton) {
            unlink();
            return;
        }
        if (ev.control == p.find) {
            p.classifier->find(p.find);
            return;
        }
    }
    // Neither call's result is looked at, so the list cannot keep an event from the tree.
    p.links->TakeEvent(ev);
    p.classifier->take(ev);
}

// Acts on the list alone: the two buttons call link and unlink directly and are not affected.
void ServiceTab::levelRule()
{
    parts_->links->RefuseInsertDelete();
}

// The service selected in the classifier linked to the product, once.
void ServiceTab::link()
{
    Parts& p = *parts_;
    const long product = product_();
    if (product != 0 && p.classifier->serviceSelected()) {
        rt::TableCopy& links = threadTableOf(R2PMU::table);
        links.record().clear();
        links.record().setInteger(R2PMU::SYSMT.index, product);
        links.record().setText(R2PMU::ID.index, p.classifier->selectedServiceId());
        // The search runs in the table's own record, so the wanted pair is copied first and put
        // back before the add. When get returns 0 the pair is already linked and nothing is
        // written.
        const rt::Record wanted = links.record();
        if (links.get(R2PMU::KNUM.index) != 0) {
            links.record() = wanted;
            rt::DataTransaction tx(links.session(), {&links}, 1);
            if (tx.error() == 0 && links.add() == 0) {
                tx.commit();
                p.links->ResetToCurrent();
            }
        }
    }
    w_.select(p.tree);
}

void ServiceTab::unlink()
{
    Parts& p = *parts_;
    // Tested from left to right: an empty list asks nothing, and the selected row is fetched only
    // after the answer, just before RIDelete, which is told the table but not the record.
    if (!p.links->rows().empty() && lib::YesNo("Удалить?", "Подтвердите") == "1" &&
        p.links->FetchSelected() && data::RIDelete(R2PMU::table) == 0)
        p.links->ResetToCurrent();
    w_.select(p.list);
}

} // namespace catalogue
