// The text window and its uses: the question box, the message box, the long-text and one-line
// editors, the timed message and the spell check. Texts by position, a text result, as formula
// functions take them.
#pragma once

#include <string>
#include <string_view>

namespace lib {

// mode "TEXT", "STR", "YESNO", "MSGBX", "MT" (any other word: "MSGBX"); the text; the title; for
// TEXT and STR the cancel button's caption and answer, for MT the time in hundredths of a second.
// Results: TEXT the edited text (clipped) when confirmed, else parameter 4 when not blank, else the
// text; STR the same with every line break made a blank; YESNO "1" for "Да", else ''; MSGBX and
// MT ''. Line breaks travel as CR LF.
std::string TextWindow(std::string_view mode, std::string_view text, std::string_view title = {},
                       std::string_view extra = {});

std::string YesNo(std::string_view question, std::string_view title = {});
std::string MsgBX(std::string_view message, std::string_view title = {});
std::string UserTx(std::string_view text, std::string_view title = {}, std::string_view alternative = {});
std::string UserSt(std::string_view text, std::string_view title = {}, std::string_view alternative = {});

// Spell check. Parameter 1: the number of an entry or text control of the thread's active window
// (its text is checked and put back, the result is ''), or 0 / not a number: parameter 1 is the
// text to check (the corrected text is returned, clipped). Parameter 2 not blank: a changed text is
// offered with YesNo first ("Нет" keeps the old text and leaves "STOP" in the message text).
std::string ChSp(std::string_view textOrControl, std::string_view ask = {});

// How long a timed message without a time of its own stays, in hundredths of a second: 50 for
// every line the text takes, and 50 more.
int timedMessageTime(std::string_view text);

} // namespace lib
