// The service organisation card's tab "Договоры": the organisation's contracts with a validity date
// (added, changed and deleted through UPAA17REM, copied with their kinds and devices), the devices
// the selected contract covers with the total of their maintenance, and the hospital's individually
// accounted devices it does not cover yet. Devices move into and out of the contract at once, each
// move in a 1-second transaction; a covered device's terms are edited through UPAA18 and a device's
// card is shown through UPAA15, both called by name.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace lib {
class RecordForm;
class ViewBrowse;
} // namespace lib
namespace rt {
class Window;
struct Event;
} // namespace rt

namespace region {

class ServiceContracts {
public:
    // code: the code the organisation is stored under; callForm calls a form by name with the
    // organisation's stored code in the AA_RO1 buffer (the card's typed code put back after).
    ServiceContracts(lib::RecordForm& card, std::function<std::string()> code,
                     std::function<void(const char*)> callForm);
    ~ServiceContracts();
    ServiceContracts(const ServiceContracts&) = delete;
    ServiceContracts& operator=(const ServiceContracts&) = delete;

    // The tab's controls, in the window's current container.
    void build(rt::Window& w);
    // The tab became the selected one: the contracts are read when nothing was read yet.
    void tabShown();
    // Every event of the card; true when it was one of the tab's buttons.
    bool take(const rt::Event& ev);
    // Whether the contracts list holds a contract (false before the tab was shown).
    bool hasContracts() const;

private:
    class CoveredList;
    std::string selectedContract() const;
    void followContract();
    void showCoveredRow(int row);
    void moveIn();
    void moveOut();
    void changeCovered();
    void showCard(bool covered);
    void copyContract();

    lib::RecordForm& card_;
    std::function<std::string()> code_;
    std::function<void(const char*)> callForm_;
    std::string contract_, hospital_; // the selected contract and its hospital
    int moveIn_ = 0, moveOut_ = 0, change_ = 0, coveredCard_ = 0, deviceCard_ = 0, copy_ = 0;
    std::unique_ptr<lib::ViewBrowse> contracts_;
    std::unique_ptr<CoveredList> covered_;
    std::unique_ptr<lib::ViewBrowse> devices_;
};

} // namespace region
