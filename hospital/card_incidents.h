// The device card's tab "Инциденты": the device's adverse events, newest first, edited through the
// incident form "UPAA3" called by name.
#pragma once

#include "library/forms/record_form.h"

#include <string>
#include <vector>

namespace rt {
struct Event;
}

namespace hospital::card {

// The tab's controls, in the card's group "?TAB3".
std::vector<lib::FormField> incidentsTabFields();

class IncidentsTab {
public:
    explicit IncidentsTab(lib::RecordForm& card) : card_(card) {}
    void opened();
    // An event of the tab's controls; true when it was one.
    bool take(const rt::Event& ev);

private:
    void show(const std::string& current = {});
    void call(long request);

    lib::RecordForm& card_;
    std::vector<std::string> dates_; // the listed incidents' days, the second half of their key
};

} // namespace hospital::card
