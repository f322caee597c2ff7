// The message function, the timed message, the pause, the code-page conversion and the helpers
// that let formulas drive an automation object on the current window. All take their texts by
// position (omitted trailing ones empty) and return a text, as formula functions do.
#pragma once

#include <string>
#include <string_view>

namespace lib {

// A message box: text ("|" starts a new line), caption, buttons (a sum of the flags 1 OK, 2 Yes,
// 4 No, 8 Abort, 16 Retry, 32 Ignore, 64 Cancel, 128 Help; or captions of its own separated by
// "|"; empty: OK), icon code ("1" stop, "2" question, "3" exclamation, "4" information, other:
// none), default button and style as "default,style". Returns the pressed button (its flag, or
// its number from 1 for own captions) as text; '' in the formula editor's test modes.
std::string Mes(std::string_view text, std::string_view caption = {}, std::string_view buttons = {},
                std::string_view icon = {}, std::string_view defaultAndStyle = {});

// The text window's timed message: text, title and the time in hundredths of a second.
std::string MsgTime(std::string_view text, std::string_view title = {}, std::string_view time = {});

// Suspends the calling program thread for the milliseconds given; returns ''.
std::string Sleep(std::string_view milliseconds);

// Mode "OEM" (or the same word in Cyrillic letters, any case): from the Windows code page to the
// OEM (DOS) code page; any other mode: back. The text is taken character by character as the
// code page's bytes, so the result is the text those bytes read as in the Windows code page.
std::string ToASCOEM(std::string_view mode, std::string_view text);

// Automation objects. There is no automation container on this platform: once the checks on the
// names have passed, each answers with its error text "Err: <function> <name>".
std::string oleINIT(std::string_view className);
std::string oleSET(std::string_view object, std::string_view property, std::string_view value = {});
std::string oleGEX(std::string_view object, std::string_view property);
std::string oleKILL(std::string_view object);

// The control an object reference names: a number as it is; otherwise the digit(s) from the
// fifth character on (`digits` 1 or 2) give n, and n from 1 to 9 names control 1100 + n.
// 0 when the reference names no control.
int oleControl(std::string_view object, int digits);

} // namespace lib
