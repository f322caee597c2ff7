// The consumables and characteristics tabs of the device catalogue. "Расходные материалы" lists
// the product's consumables, changed through their form. "Характеристики" lists the values of the
// product's characteristics in their order (moved up and down at every level) above the
// characteristics its device kind prescribes, which are added one by one or all at once at exactly
// "CENTER".
#pragma once

#include <functional>
#include <memory>

namespace rt {
struct Event;
class Window;
} // namespace rt

namespace catalogue {

class DetailTabs {
public:
    DetailTabs(rt::Window& w, int consumablesTab, int characteristicsTab, std::function<long()> product);
    ~DetailTabs();
    DetailTabs(const DetailTabs&) = delete;
    DetailTabs& operator=(const DetailTabs&) = delete;

    // The product changed while the tab (consumables or characteristics) is shown: its lists start
    // again from their first rows.
    void productChanged(int tab);
    void TakeEvent(const rt::Event& ev);
    void levelRule();

private:
    struct Lists;
    void addCharacteristics(bool all);
    void move(bool up);
    void find();

    rt::Window& w_;
    std::function<long()> product_;
    std::unique_ptr<Lists> lists_;
};

} // namespace catalogue
