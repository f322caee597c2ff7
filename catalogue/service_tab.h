// The device catalogue's tab "Медицинские услуги": the medical services the selected product
// serves, beside the classifier of services they are picked from. A service is linked and unlinked
// at every level; the list's keys open the service link's form.
#pragma once

#include <functional>
#include <memory>

namespace rt {
struct Event;
class Window;
} // namespace rt

namespace catalogue {

class ServiceTab {
public:
    ServiceTab(rt::Window& w, int tab, std::function<long()> product);
    ~ServiceTab();
    ServiceTab(const ServiceTab&) = delete;
    ServiceTab& operator=(const ServiceTab&) = delete;

    // The product changed while the tab is shown: the links start again from their first row.
    void productChanged(int tab);
    void TakeEvent(const rt::Event& ev);
    void levelRule();

private:
    struct Parts;
    void link();
    void unlink();

    rt::Window& w_;
    const int tab_;
    std::function<long()> product_;
    std::unique_ptr<Parts> parts_;
};

} // namespace catalogue
