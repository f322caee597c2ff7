// The list "Подчиненность" of the region's window "Оснащение": the regions, the healthcare
// organisations of each region and the hospitals subordinate to each organisation.
#pragma once

#include <string>
#include <vector>

namespace rt {
class Window;
}

namespace region {

// A row of the list: its text, its indentation level (0 the heading) and its code (a region's
// number, an organisation's OKPO code, a hospital's id).
struct SubordinationRow {
    std::string NAME;
    long LVL = 0;
    std::string OKPO;
    bool operator==(const SubordinationRow&) const = default;
};

// The rows from the open tables AA_R1, AA_RO1 and AA1: "Регионы"; each region by name; its
// healthcare organisations (kind 0 or blank) as read by region code; under each, the hospitals of
// the region whose superior organisation it is, by name.
std::vector<SubordinationRow> subordinationRows();

// Rebuilds the list in the window's tree control, with the row selected before selected again.
void fillSubordination(rt::Window& w, int list);

} // namespace region
