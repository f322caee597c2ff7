// The device card's tab "Журнал работ": the device's works journal with the spare parts and units
// of the selected entry, and the device's contracts that are still in force. Entries are edited
// through "UPAA151", spare parts through "UPAA152" and units through "UPAA153", called by name.
#pragma once

#include "library/forms/record_form.h"

#include <string>
#include <vector>

namespace rt {
struct Event;
}

namespace hospital::card {

// The tab's controls, in the card's group "?TAB2".
std::vector<lib::FormField> worksTabFields();

class WorksTab {
public:
    explicit WorksTab(lib::RecordForm& card) : card_(card) {}
    // Fills the lists once the card has opened.
    void opened();
    // An event of the tab's controls; true when it was one.
    bool take(const rt::Event& ev);

private:
    std::string device() const;
    std::string entry() const; // the selected works entry's identifier; empty: none
    void showEntries(const std::string& current = {});
    void showParts();
    void showContracts();
    void callEntry(long request);
    void callPart(const char* table, long request);

    lib::RecordForm& card_;
    std::vector<std::string> entries_;
    std::vector<std::string> parts_, units_; // the names, the second half of their key
};

} // namespace hospital::card
