// The lower sheet of the enterprises window: what belongs to the enterprise selected in its list —
// the products it holds certificates for, its description files, its partners, its kinds of
// activity with the licences that permit them, and its yearly turnover. Every list but the two
// kinds lists is ranged on the selected enterprise and restarts when another is selected.
#pragma once

#include "library/recordops/record_access.h"

#include <memory>
#include <string>

namespace rt {
class Record;
class TableCopy;
class Window;
struct Event;
} // namespace rt

namespace catalogue {

// Windows colour numbers of the enterprise lists.
namespace colour {
inline constexpr int Red = 255;
inline constexpr int Black = 0;
inline constexpr int Silver = 12632256;     // C0C0C0
inline constexpr int LightCyan = 16777088;  // FFFF80
inline constexpr int LightYellow = 8454143; // 80FFFF
} // namespace colour

rt::TableCopy& windowTable(const char* label);
using lib::fieldOf;
using lib::keyOf;
std::string clippedText(const rt::TableCopy& table, const char* label);
long numberOf(const rt::TableCopy& table, const char* label);

// The form of a list of the sheet: at exactly "CENTER" every action, elsewhere only a change
// (the form then shows the record read-only); an insert or delete there answers 0.
void callListForm(const char* procedure);

class EnterpriseTabs {
public:
    // Builds the sheet where the window adds controls now.
    explicit EnterpriseTabs(rt::Window& w);
    ~EnterpriseTabs();
    EnterpriseTabs(const EnterpriseTabs&) = delete;
    EnterpriseTabs& operator=(const EnterpriseTabs&) = delete;

    // The enterprise selected above (0: none): the ranged lists restart, the kinds are marked anew.
    void follow(long enterprise);
    // Away from exactly "CENTER": the buttons that add, delete, mark and link are hidden and the
    // lists refuse insert and delete by every road.
    void applyLevel();
    // Every event of the window; true when it was the sheet's.
    bool take(const rt::Event& ev);

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace catalogue
