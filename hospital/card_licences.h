// The hospital card's tab "Лицензии": the kinds of work the hospital performs (marked among all
// of the dictionary BB9), its licences and attestations edited through "UPAA1L" by name, and the
// kinds of work of the selected licence. Unmarking a kind also removes it from every licence of
// the hospital, in one 1-second transaction.
#pragma once

#include "library/forms/record_form.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rt {
struct Event;
}

namespace hospital::card {

// The tab's fields, in the group "?TabLicences".
std::vector<lib::FormField> licencesTabFields();
// Its buttons that change data: hidden at the levels beginning with "REG".
std::vector<std::string> licencesTabWrites();
std::vector<std::string> licencesTabTables();

class LicencesTab {
public:
    explicit LicencesTab(lib::RecordForm& card) : card_(card) {}
    void opened();
    bool take(const rt::Event& ev);

private:
    std::string hospital() const;
    void showKinds(int row = 0);
    void showLicences(const std::string& current = {});
    void showLicenceKinds();
    void markKind();
    void callLicence(long request);

    lib::RecordForm& card_;
    std::vector<std::int64_t> kinds_;
    std::vector<std::string> licences_;
};

} // namespace hospital::card
