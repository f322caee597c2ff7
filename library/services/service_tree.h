// The medical services classifier (SMU0 sections > SMU1 classes > SMU2 subclasses > SMU3 services)
// as the tree windows pick services from, and the list of the services a record links to.
#pragma once

#include "library/browse/tree_browse.h"
#include "library/browse/view_browse.h"

#include <functional>
#include <string>

namespace lib {

// How the tree's rows read. Each window that shows the classifier has its own habits: the root
// text, the gap after a number, which number a subclass shows, how wide a service's number is and
// how service rows are coloured.
struct ServiceTreeStyle {
    std::string root;                   // the root row's text; empty: no root row
    std::string gap = " ";              // between a number and the name
    const char* subclassNumber = "CLA"; // SMU2 field a subclass row shows, as two digits
    const char* servicePicture = "@n04";
    int serviceBackground = -1; // a fixed colour of service rows; -1: green while "Найти" holds
    const char* searchExpression = "clip(SMU3:NAME)";
    // A subclass row shows "class.subclass" and a service row "class.subclass.service".
    bool dottedCodes = false;

    // The department links window and the position links window.
    static ServiceTreeStyle department();
    static ServiceTreeStyle position();
    // The device kinds window: a subclass shown by its class number.
    static ServiceTreeStyle kind();
    // The device catalogue's services tab: no root row, dotted codes, green services while
    // "Найти" holds.
    static ServiceTreeStyle catalogue();
};

class ServiceTree final : public TreeBrowse {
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
BrowseDescription serviceLinkList(const ServiceListSetup& setup, rt::TableCopy& services);

} // namespace lib
