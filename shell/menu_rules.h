// Which menus of the frame are shown and usable: the layout states, and the rules that re-apply
// them from the installation level, the menu variant and the user's rights.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "library/globals/globals.h"
#include "shell/menu_layout.h"

namespace shell {

// Hidden and disabled marks of every numbered entry.
class MenuStates {
public:
    // The states the layout gives.
    static MenuStates layout();

    bool hidden(int number) const { return at(number).hidden; }
    bool disabled(int number) const { return at(number).disabled; }
    // Shown on screen: neither the entry nor any menu that holds it is hidden.
    bool visible(int number) const;
    // Usable: neither the entry nor any menu that holds it is disabled or hidden.
    bool usable(int number) const;

    void hide(std::string_view name) { at(name).hidden = true; }
    void show(std::string_view name) { at(name).hidden = false; }
    void disable(std::string_view name) { at(name).disabled = true; }
    void enable(std::string_view name) { at(name).disabled = false; }
    bool hidden(std::string_view name) const { return hidden(menuNumber(name)); }
    bool disabled(std::string_view name) const { return disabled(menuNumber(name)); }
    bool visible(std::string_view name) const { return visible(menuNumber(name)); }
    bool usable(std::string_view name) const { return usable(menuNumber(name)); }

    bool operator==(const MenuStates&) const = default;

private:
    struct State {
        bool hidden = false;
        bool disabled = false;
        bool operator==(const State&) const = default;
    };
    State& at(int number);
    const State& at(int number) const;
    State& at(std::string_view name);
    std::array<State, MenuEntryCount + 1> states_{};
};

// What the rules read. Texts are compared as the system compares them: blank-padded.
struct MenuInputs {
    glo::Level level;           // GLO:LEVEL
    long menuVariant = 0;       // GLO:MENU; not 0 selects the departmental variant
    std::string_view versia;    // GLO:VERSIA
    std::string_view editName1; // GLO:EDITNAME1, the program that opens spreadsheet output
    std::string_view groupProd; // ZGU:PROD of the current user's group
};

// Visibility, each step in its order, later steps overriding earlier ones.
void applyMenuVisibility(MenuStates& states, const MenuInputs& in);
// Enabling, after the visibility steps.
void applyMenuEnabling(MenuStates& states, const MenuInputs& in);
// Both, as program event 1024 asks.
void reapplyMenus(MenuStates& states, const MenuInputs& in);

// The hospital-editing switch between "REGION" and "REGION1": adjusts the menus and returns the
// new level; any other level is returned unchanged and the menus stay as they are.
glo::Level switchHospitalEditing(MenuStates& states, glo::Level level);

} // namespace shell
