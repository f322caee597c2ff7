// The device card's tab "Метрология": the device's own measuring-instrument data (enabled by
// "Признак СИМН") with its register and kind-of-measurement lookups, and the instruments built into
// the device, edited through "UPAA150" called by name.
#pragma once

#include "library/forms/record_form.h"

#include <string>
#include <vector>

namespace rt {
struct Event;
}

namespace hospital::card {

// The tab's controls, in the card's group "?TAB6" and its instrument box "?GROUP6".
std::vector<lib::FormField> metrologyTabFields();
// The register of measuring instruments and the kinds of measurement, looked up from the box.
std::vector<lib::FormLookupRule> metrologyLookupRules();

class MetrologyTab {
public:
    explicit MetrologyTab(lib::RecordForm& card) : card_(card) {}
    void opened();
    // An event of the tab's controls; true when it was one.
    bool take(const rt::Event& ev);

private:
    void show(const std::string& current = {});
    void call(long request);

    lib::RecordForm& card_;
    std::vector<std::string> numbers_; // the listed instruments' AA150:PP, the second half of their key
};

} // namespace hospital::card
