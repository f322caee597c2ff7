// The lower sheet of the device catalogue: the tabs about the selected product. "Предприятия "
// lists the product's certificates with their enterprises, highlighting those that hold the kind of
// activity chosen beside them; "Описание  МИ" lists its description files with what each one is;
// "Применение" shows its kind, areas of use and purposes.
// The lists follow the product the catalogue hands them; their forms open at exactly "CENTER", and
// elsewhere only for a change.
#pragma once

#include "library/browse/view_browse.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace rt {
struct Event;
class Window;
} // namespace rt

namespace catalogue {

// A tab's form by name with the action, the selected product read into the R1PROD buffer first (and
// the certificate form's caller code set when given); only a change away from exactly "CENTER".
// The form's response, 0 when not called.
int callProductForm(const char* procedure, int action, long product, int certificateCaller = 0);

// A tab's list whose updates open its form through the given call.
class ProductFormList final : public lib::ViewBrowse {
public:
    ProductFormList(rt::Window& w, rt::TableCopy& t, lib::BrowseDescription d, std::function<int(int)> form)
        : ViewBrowse(w, t, std::move(d)), form_(std::move(form))
    {
    }
    int CallBack(int code, int argument) override
    {
        return code == lib::browseCode::Update ? form_(argument) : ViewBrowse::CallBack(code, argument);
    }

private:
    std::function<int(int)> form_;
};

class ProductTabs {
public:
    // Builds the sheet and its tabs where the window adds controls now.
    explicit ProductTabs(rt::Window& w);
    ~ProductTabs();
    ProductTabs(const ProductTabs&) = delete;
    ProductTabs& operator=(const ProductTabs&) = delete;

    // The selected product's number (PRO:SYSMT), asked each time a list reads, and the refill of
    // the product list on its current product after a tab changed the product's kind.
    void follow(std::function<long()> product, std::function<void()> productsChanged);
    // The product changed: the lists of the shown tab start again from their first rows; those of
    // the other tabs when their tab is shown.
    void productChanged();
    // Every event of the window.
    void TakeEvent(const rt::Event& ev);
    // Away from exactly "CENTER": the editing buttons hidden, the certificate's "Изменить" reads
    // "Просмотр", and the lists refuse insert and delete.
    void levelRule();

    int sheet() const;
    int certificateList() const;
    // The selected product's certificates, read now when their tab was left for another.
    int certificateCount();

private:
    struct Lists;
    void showCurrentTab();           // fills the shown tab when it was left stale
    void fillStale(std::size_t tab); // the tab by its place from 0, when it was left stale
    void fill(int tab);              // the tab's lists from their start for the selected product
    long selectedKind() const;       // the code of the highlighted kind of activity; 0 none
    void showDescription();
    void openDescription();

    rt::Window& w_;
    std::function<long()> product_;
    std::function<void()> productsChanged_;
    std::unique_ptr<Lists> lists_;
};

} // namespace catalogue
