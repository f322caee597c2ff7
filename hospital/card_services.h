// The device card's tab "Работы и услуги": the services the device gives per shift, edited through
// "UPAA16" called by name, beside the medical services classifier as a tree to add them from.
#pragma once

#include "library/forms/record_form.h"

#include <memory>
#include <string>
#include <vector>

namespace lib {
class ServiceTree;
}
namespace rt {
struct Event;
}

namespace hospital::card {

// The tab's controls, in the card's group "?TAB4".
std::vector<lib::FormField> servicesTabFields();

class ServicesTab {
public:
    explicit ServicesTab(lib::RecordForm& card);
    ~ServicesTab();
    void opened();
    // An event of the tab's controls; true when it was one.
    bool take(const rt::Event& ev);

private:
    void show(const std::string& current = {});
    void call(long request);
    // The service selected in the tree, when it is one the device does not list yet.
    bool newServiceSelected();

    lib::RecordForm& card_;
    std::unique_ptr<lib::ServiceTree> tree_;
    std::vector<std::string> ids_; // the listed services' AA16:ID, the second half of their key
};

} // namespace hospital::card
