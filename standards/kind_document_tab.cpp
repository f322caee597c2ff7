/*
 * Lists the description documents of one device kind and shows beside the list what the
 * highlighted one is. The constructor adds the controls and binds the list to K1; the kind is
 * asked for through a callback, so the owner has to call restart after the kind changes. Window
 * events enter through take, which hands them to the list and calls follow when the list answers
 * 1. The K1 record buffer is shared by the list, follow and open, so the last two fetch the
 * highlighted row before reading its path.
 */
#include "standards/kind_document_tab.h"

#include "standards/link_panel.h"

#include "library/descriptions/description_files.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

namespace standards {

namespace kdc = kindDocumentControl;

KindDocumentTab::KindDocumentTab(rt::Window& w, rt::TableCopy& documents, std::function<int()> kind)
    : w_(w), k1_(documents), kind_(std::move(kind))
{
    const int list = w.addList({"Наименование", "Имя файла", "Номер документа", "П/П", "Размер в байтах",
                                "Признак ручного добавления"},
                               kdc::Documents);
    insert_ = w.addButton("Добавить", kdc::Insert);
    w.sameLine();
    change_ = w.addButton("Изменить", kdc::Change);
    w.sameLine();
    delete_ = w.addButton("Удалить", kdc::Delete);
    w.sameLine();
    show_ = w.addButton("Просмотр", kdc::Show);
    picture_ = w.addImage("", kdc::Picture);
    label_ = w.addLabel("", kdc::Kind);

    lib::BrowseDescription d;
    d.list = list;
    const int ns = fieldOf(k1_, "K1:NS");
    d.columns = {{fieldOf(k1_, "K1:NAME"), "@s80"},
                 {fieldOf(k1_, "K1:PATH"), "@s100"},
                 {ns, "@n_10"},
                 {fieldOf(k1_, "K1:PP"), "@n_5"},
                 {fieldOf(k1_, "K1:KOL"), "@n_10"},
                 {fieldOf(k1_, "K1:ADDMANUAL"), "@n1"}};
    lib::BrowseOrder order(keyOf(k1_, "K1:K_NS"));
    // The bound is a callback and not a fixed text, so that a restart can pick up another kind;
    // kind 12 gives the text "12".
    order.range = {{ns, [this] { return std::to_string(kind_()); }}};
    order.queueSort = {1};
    d.orders = {order};
    d.loadAll = true;
    d.insertButton = insert_;
    d.changeButton = change_;
    d.deleteButton = delete_;
    d.form = [this] { form(); };
    list_ = std::make_unique<lib::ViewBrowse>(w, k1_, d);
}

KindDocumentTab::~KindDocumentTab() = default;

void KindDocumentTab::windowShown()
{
    // The standards are written only at the centre: elsewhere a document is only looked at.
    if (!glo::atCentre()) {
        w_.hide(insert_);
        w_.hide(delete_);
        list_->RefuseInsertDelete();
    }
}

void KindDocumentTab::restart()
{
    list_->ResetToStart();
    follow();
}

void KindDocumentTab::form()
{
    glo::ThreadGlobals& g = glo::thread();
    // The response is set to 2 before the first exit, so a refused insert (kind 0, no current
    // kind) does not leave the answer of an earlier form standing.
    g.RESPONSE = 2;
    if (kind_() == 0 && g.REQUEST == glo::request::Insert)
        return;
    lib::callProcedure("UPK1");
}

// A new highlight hides the picture and the label; then the document's kind shows one of them.
void KindDocumentTab::follow()
{
    w_.hide(picture_);
    w_.hide(label_);
    w_.setIcon(picture_, "");
    // With an empty list or a failed fetch the K1 buffer holds no highlighted document, so both
    // controls stay hidden.
    if (list_->rows().empty() || !list_->FetchSelected())
        return;
    const std::string stored = k1_.record().text(fieldOf(k1_, "K1:PATH"));
    const lib::DescriptionLabel label = lib::DescriptionKindLabel(stored);
    if (label.picture) {
        // When no file is found for the stored path, the picture stays hidden and no label
        // replaces it.
        const auto file = lib::describedFile(glo::process().PATHIMAGE, stored);
        if (file) {
            w_.setIcon(picture_, *file);
            w_.unhide(picture_);
        }
    } else if (!label.text.empty()) {
        w_.setText(label_, label.text);
        w_.unhide(label_);
    }
}

// "Просмотр", or a click on the picture, opens the highlighted document.
void KindDocumentTab::open()
{
    if (!list_->rows().empty() && list_->FetchSelected())
        lib::ShowDescriptionFile(glo::process().PATHIMAGE, k1_.record().text(fieldOf(k1_, "K1:PATH")));
}

bool KindDocumentTab::take(const rt::Event& ev)
{
    if (ev.number == rt::event::Accepted && ev.control != 0 &&
        (ev.control == show_ || ev.control == picture_)) {
        open();
        return true;
    }
    if (list_->TakeEvent(ev) == 1) {
        follow();
        return true;
    }
    return false;
}

} // namespace standards
