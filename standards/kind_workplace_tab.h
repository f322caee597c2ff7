// The "РМ, связанное с видом" tab of the device kinds window: the workplaces that require the kind
// (D1 with the workplace's name) and, for the highlighted one, the quantity of the kind in each type
// of hospital (D1T with the type's name), whose "Кол-во:" is written at once. "Изменить" opens the
// kind's workplaces window (BRBB4V).
#pragma once

#include "library/browse/view_browse.h"

#include <functional>
#include <memory>

namespace rt {
class TableCopy;
struct Event;
class Window;
} // namespace rt

namespace standards {

namespace kindWorkplaceTabControl {
inline constexpr const char* Workplaces = "?KindRequirements";
inline constexpr const char* Change = "?ChangeRequirements";
inline constexpr const char* Quantities = "?KindQuantities";
inline constexpr const char* WorkplaceName = "?QuantityWorkplace";
inline constexpr const char* Quantity = "?D1T:KOL";
inline constexpr const char* TypeCount = "?TypeCount";
} // namespace kindWorkplaceTabControl

class KindWorkplaceTab {
public:
    // kind gives the current kind; beforeChange puts it into the BB4 buffer for BRBB4V. The tables
    // D1, D1T, BB3 and B2 must be open.
    KindWorkplaceTab(rt::Window& w, std::function<int()> kind, std::function<void()> beforeChange);
    ~KindWorkplaceTab();
    KindWorkplaceTab(const KindWorkplaceTab&) = delete;
    KindWorkplaceTab& operator=(const KindWorkplaceTab&) = delete;

    void windowShown();
    void restart();
    bool take(const rt::Event& ev);
    lib::ViewBrowse& workplaces() { return *workplaces_; }
    lib::ViewBrowse& quantities() { return *quantities_; }

private:
    void followWorkplace();
    void followQuantity();
    void writeQuantity();

    rt::Window& w_;
    rt::TableCopy &d1_, &d1t_, &bb3_, &b2_;
    std::function<int()> kind_;
    std::function<void()> beforeChange_;
    int workplace_ = 0;
    int change_ = 0, name_ = 0, quantity_ = 0, count_ = 0;
    std::unique_ptr<lib::ViewBrowse> workplaces_, quantities_;
};

} // namespace standards
