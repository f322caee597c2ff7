// The main frame's menu bar as data: every menu, item and separator in layout order, with its
// field number, name, texts, layout state, standard action and the command it carries out.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace shell {

enum class MenuKind : std::uint8_t { Menu, Item, Check, Separator };

// Actions the window system carries out by itself.
enum class StandardAction : std::uint8_t { None, CloseFrame, Cut, Copy, Paste, Tile, Cascade, ArrangeIcons };

enum class CommandKind : std::uint8_t {
    None,            // nothing happens
    Start,           // start the named procedure on a new program thread
    StartService,    // start SERVICE with the code on a new program thread
    FrameService,    // call SERVICE with the code on the frame's own thread
    ToggleYesEdit,   // check item bound to GLO:YESEDIT
    HospitalEditing, // check item bound to GLO:YESEDITLPU: switch between REGION and REGION1
    Batch,           // close the other threads without asking, then start the procedure
    SpellCheck,      // post 1114 to the thread whose window last had the focus
    Help,            // open the help file
    Documentation,   // choose a document and open it
};

struct MenuCommand {
    CommandKind kind = CommandKind::None;
    const char* target = nullptr; // procedure name or SERVICE code
    bool asks = false;            // the close-all question comes first
    const char* mode = nullptr;   // value GLO:MODE takes before the start; nullptr leaves it
};

struct MenuEntry {
    int number = 0;             // -1..-131; 0 for an unnamed separator, which cannot be addressed
    const char* name = nullptr; // "?TREE"; nullptr when unnamed
    int parent = 0;             // number of the enclosing menu; 0 for the menu bar
    MenuKind kind = MenuKind::Item;
    const char* text = nullptr;   // "&" marks the access letter
    const char* status = nullptr; // shown in the status bar while highlighted; nullptr when none
    bool hidden = false;
    bool disabled = false;
    StandardAction action = StandardAction::None;
    MenuCommand command;
};

constexpr int MenuEntryCount = 131; // named entries, numbered -1..-131

// All entries, unnamed separators included, in layout order (each menu followed by its entries).
std::span<const MenuEntry> menuLayout();

// The entry of a field number; nullptr when the number has none.
const MenuEntry* menuEntry(int number);

// The field number of a control name ("?TREE"); 0 when unknown.
int menuNumber(std::string_view name);

} // namespace shell
