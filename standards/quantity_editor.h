// The quantity editor: how many devices of a kind a workplace needs in each type of hospital (D1T),
// kept for one requirement (a workplace and a kind: the current pair) beside the hospital types
// that have no quantity yet (B2). Adding a type, removing one and changing a quantity are each
// stored at once, in a transaction of their own. Windows that show a requirement carry it on two of
// their lists, described by what differs between them (QuantityHost).
//
//   standards::QuantityEditor editor(window, host); // builds its controls where the window stands
//   while (window.next(ev)) { ...; editor.take(ev); }
//   editor.restart();                               // the current pair changed
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class Window;
struct Event;
} // namespace rt

namespace standards {

// A column of one of the editor's lists: a field of its table (D1T or B2), or "B2:..." of the
// quantity row's hospital type.
struct QuantityColumn {
    std::string header;  // "Кол-во"
    std::string field;   // "D1T:KOL", "B2:NAME"
    std::string picture; // "@n4"
};

struct QuantityHost {
    std::vector<QuantityColumn> quantityColumns;
    std::vector<QuantityColumn> freeColumns;
    std::string caption; // of the quantity field: "Кол-во видов"
    int low = 0, high = 999;
    std::string quantityHeading; // a text above the quantity list; empty: none
    bool findTypes = false;      // "Найти" over the free types' code and name
    // The current pair: the workplace and the kind; a kind of 0 leaves the lists empty.
    std::function<int()> workplace;
    std::function<int()> kind;
    // Whether an add may go ahead (false: the host has told the user why).
    std::function<bool()> mayAdd;
    // After an add or a remove was stored.
    std::function<void()> changed;
    // Nothing is written: the add and remove buttons inactive, the quantity field shows only.
    bool readOnly = false;
};

// Control names.
namespace quantityControl {
inline constexpr const char* Quantities = "?Quantities";
inline constexpr const char* FreeTypes = "?FreeTypes";
inline constexpr const char* Add = "?AddType";
inline constexpr const char* Remove = "?RemoveType";
inline constexpr const char* Quantity = "?D1T:KOL";
inline constexpr const char* FindTypes = "?FindTypes";
} // namespace quantityControl

class QuantityEditor {
public:
    // The tables D1T and B2 must be open on the calling thread for the editor's life.
    QuantityEditor(rt::Window& window, QuantityHost host);
    ~QuantityEditor();
    QuantityEditor(const QuantityEditor&) = delete;
    QuantityEditor& operator=(const QuantityEditor&) = delete;

    // Every event of the window: true when it was the editor's own.
    bool take(const rt::Event& event);
    // The current pair changed (or its quantities elsewhere): both lists from their top.
    void restart();
    // The read-only rule, once the host knows it (at the window's first show).
    void setReadOnly(bool readOnly);
    int quantityRows() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace standards
