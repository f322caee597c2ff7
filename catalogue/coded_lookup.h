// A form's lookup whose buffer is prepared or copied back by code (a part of the value, a record
// read first, a number kept as text, a copy only into a blank field): the browse is called by name
// in select mode and the choice copied back on response 1 only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lib {
class RecordForm;
}
namespace rt {
class Record;
struct Event;
} // namespace rt

namespace catalogue {

struct CodedLookup {
    std::string button;
    std::string procedure;
    std::function<void(const rt::Record& form)> prime;
    std::function<void(rt::Record& form)> copyBack;
};

// Runs the lookup whose button the event pressed, then shows the record and refreshes the form's
// derived values; false when the event was none of theirs.
bool runCodedLookup(lib::RecordForm& form, const rt::Event& ev, const std::vector<CodedLookup>& lookups);

// The classifier lookups of a card whose fields carry the prefix (KFC, KOPF, OKCM, REGION): the
// ownership and legal forms (`?BKFC`, `?BKOPF`) primed with the first three characters, the country
// (`?BUTTON5`) and the region (`?BUTTON5:2`) read by their keys first (cleared when missing), the
// region kept as text and looked up as a number.
std::vector<CodedLookup> classifierLookups(const std::string& prefix);

} // namespace catalogue
