// The composition tabs of the device catalogue: "Встроенные СИ" (the register entries of measuring
// instruments built into the product), "Комплектующие" (the products that complete it) and
// "К изделиям" (the products it completes). Rows are added through a lookup at the end of the
// owner's order, deleted without a question, their quantity set by a spin and, in the first two,
// moved up and down; all of it only at exactly "CENTER". A row's form opens for a change.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace rt {
struct Event;
class Window;
} // namespace rt

namespace catalogue {

class CompositionTabs {
public:
    // Builds each list in its tab (the three tabs in order); product gives the selected product.
    CompositionTabs(rt::Window& w, const std::vector<int>& tabs, std::function<long()> product);
    ~CompositionTabs();
    CompositionTabs(const CompositionTabs&) = delete;
    CompositionTabs& operator=(const CompositionTabs&) = delete;

    // The product changed while the tab (one of the three) is shown: its list starts again from its
    // first row.
    void productChanged(int tab);
    void TakeEvent(const rt::Event& ev);
    void levelRule();

private:
    struct Links;
    void showQuantity(Links& l);
    void add(Links& l);
    void erase(Links& l);
    void setQuantity(Links& l);
    void move(Links& l, bool up);

    std::function<long()> product_;
    std::vector<std::unique_ptr<Links>> lists_;
};

} // namespace catalogue
