// The medical services classifier (SMU0 sections > SMU1 classes > SMU2 subclasses > SMU3 services)
// as the tree a link window picks services from, and the list of the services a record links to.
#pragma once

#include "library/browse/tree_browse.h"
#include "library/browse/view_browse.h"

#include <functional>
#include <string>

namespace standards {

// How the rows read: the department window's, the position window's or the device kind window's.
enum class ServiceTreeStyle { Department, Position, Kind };

class ServiceTree final : public lib::TreeBrowse {
public:
    ServiceTree(rt::Window& w, int tree, ServiceTreeStyle style);
    ~ServiceTree() override;
    int CallBack(int level, int code, int argument) override;
    // Takes the selected row into the SMU3 buffer when it is a service (the fourth level).
    bool serviceSelected();
    // SMU3:ID of the service the buffer holds.
    std::string selectedServiceId() const;
    // "Найти" over the service names.
    void find(int button);
    int take(const rt::Event& ev) { return TakeEvent(ev); }

private:
    ServiceTreeStyle style_;
};

// The services a record links to: a link table with the record's code and the service's SMU3:ID,
// ranged on the code; a service with a blank name is neither listed nor counted.
struct ServiceListSetup {
    int list = 0;
    rt::TableCopy* links = nullptr;
    const char* codeField = "";
    const char* idField = "";
    const char* key = "";
    std::function<int()> code;
    // With the section letter ("A.01.002.0003  name", followed by the code columns and the ID);
    // without it "01.002.0003 name" and the record's code.
    bool withSection = true;
};
lib::BrowseDescription serviceLinkList(const ServiceListSetup& setup, rt::TableCopy& services);

} // namespace standards
