// The "Применение" tab of the device catalogue: the product's device kind, chosen through the
// kinds lookup (the replaced kind kept in the history) or removed by "Сброс"; its areas of use with
// five flags each; its purposes, marked or not. Written only at exactly "CENTER".
#pragma once

#include "library/browse/view_browse.h"

#include <functional>
#include <memory>

namespace rt {
struct Event;
class Window;
} // namespace rt

namespace catalogue {

class ApplicationTab {
public:
    // Builds the tab's controls in the tab; product gives the selected product's number, and
    // productsChanged refills the product list on the current product after its kind changed.
    ApplicationTab(rt::Window& w, int tab, std::function<long()> product,
                   std::function<void()> productsChanged);
    ~ApplicationTab();
    ApplicationTab(const ApplicationTab&) = delete;
    ApplicationTab& operator=(const ApplicationTab&) = delete;

    // The product changed: its kind's name shown, the areas and purposes refreshed.
    void productChanged();
    // Every event of the window; true when it was the tab's.
    bool take(const rt::Event& ev);
    // Away from exactly "CENTER": the kind buttons disabled, the marks hidden, the flag columns
    // of the areas narrowed to nothing.
    void levelRule();

private:
    struct Lists;
    void showKind();
    void chooseKind();
    void resetKind();
    void toggleArea(int flag);

    rt::Window& w_;
    std::function<long()> product_;
    std::function<void()> productsChanged_;
    std::unique_ptr<Lists> lists_;
};

} // namespace catalogue
