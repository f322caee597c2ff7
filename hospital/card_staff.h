// The device card's tab "Персонал": the staff permitted to work with the device beside all the
// medical staff of the device's hospital branch. A person is added to or removed from the permitted
// staff, and a permitted person's note stored, directly in AA132.
#pragma once

#include "library/browse/row_locator.h"
#include "library/forms/record_form.h"

#include <memory>
#include <string>
#include <vector>

namespace rt {
struct Event;
}

namespace hospital::card {

// The tab's controls, in the card's group "?TAB11".
std::vector<lib::FormField> staffTabFields();

class StaffTab {
public:
    explicit StaffTab(lib::RecordForm& card) : card_(card) {}
    void opened();
    // An event of the tab's controls; true when it was one.
    bool take(const rt::Event& ev);

private:
    void showPermitted(const std::string& person = {});
    void showStaff(const std::string& person = {});
    void add();
    void remove();
    void note();

    lib::RecordForm& card_;
    std::vector<std::string> permitted_;       // the persons (AA132:IDU) of the left list
    std::vector<std::string> staff_;           // the persons (AA131:IDU) of the right list
    std::vector<bool> dismissed_;              // per row of the right list
    std::unique_ptr<lib::RowLocator> locator_; // type-ahead on the right list's names, shown in "?L"
};

} // namespace hospital::card
