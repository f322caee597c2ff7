/*
 * Turns a list's rule and the installation level into flags, then applies them to the window's
 * buttons. levelRuleEffect decides without touching a window; applyLevelRule calls it, acts and
 * returns the same flags, so the caller can refuse matching requests from keys and menus. The
 * level is asked for afresh at each call.
 */
#include "library/browse/level_rule.h"

#include "library/globals/globals.h"
#include "runtime/windows/window.h"

namespace lib {

LevelRuleEffect levelRuleEffect(BrowseLevelRule rule)
{
    LevelRuleEffect e;
    switch (rule) {
    case BrowseLevelRule::ViewOnly:
        e.hideInsertDelete = e.viewText = !glo::atCentre();
        break;
    case BrowseLevelRule::ViewOnlyAwayFromCentreAndHospital:
        e.hideInsertDelete = e.viewText = !glo::atCentre() && glo::level() != glo::Level::LPU;
        break;
    case BrowseLevelRule::HideEdits:
        e.hideInsertDelete = e.hideChange = !glo::atCentre();
        break;
    case BrowseLevelRule::HideInsertDelete:
        e.hideInsertDelete = !glo::atCentre();
        break;
    case BrowseLevelRule::Reg:
        e.hideInsertDelete = glo::levelBeginsWithReg();
        break;
    case BrowseLevelRule::None:
        break;
    }
    return e;
}

LevelRuleEffect applyLevelRule(rt::Window& window, BrowseLevelRule rule, int insert, int change, int erase)
{
    const LevelRuleEffect e = levelRuleEffect(rule);
    auto hide = [&window](int control) {
        if (control)
            window.hide(control);
    };
    if (e.hideInsertDelete) {
        hide(insert);
        hide(erase);
    }
    if (e.hideChange)
        hide(change);
    // No rule sets both viewText and hideChange, so the button renamed here is never one hidden
    // above.
    if (e.viewText && change)
        window.setText(change, "Просмотр");
    return e;
}

} // namespace lib
