// The hospital card's tab "Договоры": the hospital's contracts with a validity date, the devices
// each covers with the sum of their maintenance, and the hospital's individually accounted devices
// not yet in the selected contract. Contracts are edited through "UPAA17", items through "UPAA18",
// both called by name; devices are added to and removed from a contract at once, each in a
// 1-second transaction; "Копировать" copies a contract with its kinds of work and items.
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

// The tab's fields, in the group "?TabContracts".
std::vector<lib::FormField> contractsTabFields();
// Its buttons that change data: hidden at the levels beginning with "REG".
std::vector<std::string> contractsTabWrites();
// The tables it reads.
std::vector<std::string> contractsTabTables();

class ContractsTab {
public:
    explicit ContractsTab(lib::RecordForm& card) : card_(card) {}
    // Fills the lists once the card has opened; shown again with both lists empty, the tab reloads.
    void opened();
    // An event of the tab's controls; true when it was one.
    bool take(const rt::Event& ev);

private:
    std::string hospital() const;
    std::string contract() const; // the selected contract's identifier; empty: none
    std::string device() const;   // the selected free device
    void showContracts(const std::string& current = {});
    void showItems(int row = 1);
    void showDevices();
    void callContract(long request);
    void changeItem(const std::string& device);
    void addDevice();
    void removeItem();
    void copyContract();

    lib::RecordForm& card_;
    std::vector<std::string> contracts_, items_, devices_;
    // Type-ahead on the contract's number and on the device's name.
    std::unique_ptr<lib::RowLocator> contractsLocator_, itemsLocator_;
    bool byName_ = false; // the devices by name, else by inventory number (at opening)
};

} // namespace hospital::card
