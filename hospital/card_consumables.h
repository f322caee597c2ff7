// The device card's tab "Расходные материалы": the device's consumables, newest purchase first, with
// the total of their costs, edited through "UPAA1551" called by name. "Копировать" starts the next
// insert from the selected consumable.
#pragma once

#include "library/forms/record_form.h"

#include <string>
#include <vector>

namespace rt {
struct Event;
}

namespace hospital::card {

// The tab's controls, in the card's group "?TAB7".
std::vector<lib::FormField> consumablesTabFields();

class ConsumablesTab {
public:
    explicit ConsumablesTab(lib::RecordForm& card) : card_(card) {}
    void opened();
    // An event of the tab's controls; true when it was one.
    bool take(const rt::Event& ev);

private:
    void show(std::size_t row = 0);
    void call(long request);

    lib::RecordForm& card_;
    std::vector<rt::Record> rows_;
    bool copy_ = false; // the next insert starts from the selected consumable
};

} // namespace hospital::card
