/*
 * Keeps a hidden and a disabled mark per numbered menu entry and rewrites them from the
 * installation's inputs. States start from the layout, the rules change them by control name, and
 * visible and usable combine an entry's marks with those of the menus above it. The rules touch
 * just the marks they name, so what they leave alone carries over from the previous call.
 */
#include "shell/menu_rules.h"

#include "runtime/values/text.h"

#include <cstdlib>

namespace shell {
MenuStates MenuStates::layout()
{
    MenuStates s;
    for (const MenuEntry& e : menuLayout()) {
        // Unnamed separators have no slot, and at(0) would abort.
        if (e.number != 0) {
            s.at(e.number) = State{e.hidden, e.disabled};
        }
    }
    return s;
}

MenuStates::State& MenuStates::at(int number)
{
    if (number >= 0 || number < -MenuEntryCount) {
        std::abort(); // a rule names an entry the layout does not have: a broken table
    }
    return states_[static_cast<std::size_t>(-number)];
}

// The non-const overload only computes a reference, so sharing it writes nothing.
const MenuStates::State& MenuStates::at(int number) const
{
    return const_cast<MenuStates*>(this)->at(number);
}

// An unknown name becomes 0 and ends in the abort above.
MenuStates::State& MenuStates::at(std::string_view name)
{
    return at(menuNumber(name));
}

// Climbs by parent: "?RO11" goes -82, -81, -63, then 0, where menuEntry gives nullptr.
bool MenuStates::visible(int number) const
{
    for (const MenuEntry* e = menuEntry(number); e != nullptr; e = menuEntry(e->parent)) {
        if (hidden(e->number)) {
            return false;
        }
    }
    // For an unknown number the loop never runs, so this test makes the answer false.
    return menuEntry(number) != nullptr;
}

bool MenuStates::usable(int number) const
{
    if (!visible(number)) {
        return false;
    }
    for (const MenuEntry* e = menuEntry(number); e != nullptr; e = menuEntry(e->parent)) {
        if (disabled(e->number)) {
            return false;
        }
    }
    return true;
}

void applyMenuVisibility(MenuStates& s, const MenuInputs& in)
{
    s.hide("?CYCS");
    s.hide("?CYCL");

    using glo::Level;
    if (in.level == Level::LPU) {
        s.hide("?ALLLPU");
        s.show("?CURLPU");
        s.hide("?DC");
        s.hide("?N19X");
        s.hide("?N19");
    } else if (in.level == Level::REGION) {
        s.hide("?CURLPU");
        s.show("?ALLLPU");
        s.show("?RLP1");
        s.show("?RLP2");
        s.hide("?DC");
        s.hide("?N19X");
        s.hide("?N19");
    } else if (glo::centreLevel(in.level)) {
        s.show("?ALLLPU");
        s.show("?CURLPU");
        s.hide("?RLP1");
        s.hide("?RLP2");
        s.show("?DC");
        s.show("?N19X");
        s.show("?N19");
        // Reached at centre levels only; elsewhere the batch entries stay hidden from the first
        // step.
        if (!rt::blank(in.groupProd)) {
            s.show("?CYCL");
            s.show("?CYCS");
        }
    }

    if (rt::blank(in.editName1)) {
        s.disable("?ORFO");
    } else {
        s.enable("?ORFO");
    }

    // Has to follow the branches above, which may have shown "?DC".
    if (in.level == Level::CENTER1) {
        s.hide("?DC");
    }

    // Swaps "?RO2A" for "?RO2AA" and "?ROL4" for "?ROL5"; 0 changes nothing.
    if (in.menuVariant != 0) {
        s.show("?RO2AA");
        s.hide("?RO2A");
        s.show("?XX3");
        s.show("?ROL33");
        s.show("?ROL5");
        s.hide("?ROL4");
        s.show("?ROL61");
        s.show("?XX4");
        s.show("?ROL62");
        s.show("?N160");
        s.show("?XX2");
    }
}

void applyMenuEnabling(MenuStates& s, const MenuInputs& in)
{
    s.enable("?FILEMENU");
    for (const char* name : {"?OT", "?DC", "?DIC", "?ALLLPU", "?CURLPU"}) {
        if (rt::blank(in.versia)) {
            s.disable(name);
        } else {
            s.enable(name);
        }
    }
    for (const char* name : {"?SERVIC", "?EDITMENU", "?WIND", "?HLP"}) {
        s.enable(name);
    }
}

void reapplyMenus(MenuStates& states, const MenuInputs& in)
{
    applyMenuVisibility(states, in);
    applyMenuEnabling(states, in);
}

// Stores no level: the caller has to keep the returned one.
glo::Level switchHospitalEditing(MenuStates& s, glo::Level level)
{
    if (level == glo::Level::REGION) {
        s.show("?ALLLPU");
        s.show("?CURLPU");
        return glo::Level::REGION1;
    }
    if (level == glo::Level::REGION1) {
        s.show("?ALLLPU");
        s.hide("?CURLPU");
        return glo::Level::REGION;
    }
    return level;
}

} // namespace shell
