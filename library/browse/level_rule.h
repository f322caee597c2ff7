// The level rule of a list or tree window: which editing buttons the installation level hides. The
// window runs it once, as it first opens. The actions whose buttons it hides that would add or
// delete (insert, delete) are refused by every other road as well (the list's keys, its popup menu,
// a double click, the update callback), so that a window that only shows at a level writes nothing
// there; a change still reaches the form, whose own view rule decides.
#pragma once

namespace rt {
class Window;
}

namespace lib {

enum class BrowseLevelRule {
    ViewOnly, // away from exactly "CENTER": insert and delete hidden, the change button reads "Просмотр"
    HideEdits,        // away from exactly "CENTER": insert, change and delete hidden
    HideInsertDelete, // away from exactly "CENTER": insert and delete hidden, the change button keeps its
                      // text
    // As ViewOnly, away from exactly "CENTER" and "LPU": a list that the centre and each hospital
    // keep for themselves, each in its own data file.
    ViewOnlyAwayFromCentreAndHospital,
    Reg, // at the levels beginning with "REG": insert and delete hidden
    None,
};

// What the rule does at the current installation level.
struct LevelRuleEffect {
    bool hideInsertDelete = false;
    bool hideChange = false;
    bool viewText = false; // the change button reads "Просмотр"
    // Whether the rule refuses the request (1 insert, 2 change, 3 delete) from every road.
    bool refuses(long action) const { return hideInsertDelete && (action == 1 || action == 3); }
};

LevelRuleEffect levelRuleEffect(BrowseLevelRule rule);

// Runs the rule on the window's buttons (0: none): hides them and gives the change button its text.
LevelRuleEffect applyLevelRule(rt::Window& window, BrowseLevelRule rule, int insert, int change, int erase);

} // namespace lib
