// What assistive technology (a screen reader) is offered of a window's tab sheets (inside of the
// window layer; not for callers): the tabs the user sees, and the pages behind them. A tab the window
// hides is neither listed nor pressable there, and its page is not among the sheet's pages, as the
// mouse neither sees nor clicks it; a disabled tab is listed, disabled, and not pressable. (The
// toolkit's own accessible tab bar lists and presses hidden tabs as well, and its page stack lists
// the pages of hidden tabs.)
#pragma once

class QTabWidget;

namespace rt {

// Puts these accessible interfaces of tab bars and of the page stacks of tab widgets in place of the
// toolkit's, for the widgets whose interfaces are asked for from now on. Once the application object
// exists; calls after the first change nothing.
void offerShownTabsOnly();

// Tells assistive technology that the tabs the sheet shows changed.
void tabsShownChanged(QTabWidget* sheet);

} // namespace rt
