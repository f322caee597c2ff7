// What a numbered standard warning shows: its caption, three lines, its buttons and, for the
// warnings after which the program cannot go on, the text the program ends with. Pure data and
// text assembly, so that every warning can be checked without a window.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lib {

// Values a warning's buttons return; they are the values the callers test.
enum WarningButtonValue : int {
    ButtonOk = 1,
    ButtonYes = 2,
    ButtonNo = 4,
    ButtonRetry = 16,
    ButtonCancel = 64,
};

// Control numbers of the warning window.
enum WarningControl : int {
    WarningLine1 = 1,
    WarningLine2 = 2,
    WarningLine3 = 3,
    WarningNumberControl = 4,
    WarningButton5 = 5,
    WarningButton6 = 6,
    WarningButton7 = 7,
};

struct WarningButton {
    bool visible = false;
    int value = 0;    // what pressing it returns
    std::string text; // "Ok", "Да", "Повторить", "Нет", "Отменить"
};

struct WarningContent {
    int number = 0;
    std::string caption;
    std::array<std::string, 3> lines; // controls 1, 2, 3
    WarningButton button5, button6, button7;
    std::string endOfProgramText; // empty: the warning returns to its caller
};

// The lines of a warning never hold more than these many characters.
inline constexpr std::size_t WarningLineLength = 255;
inline constexpr std::size_t WarningLine3Length = 80;

// Builds warning `number` from the caller's two texts and the error line E (the held or current
// error as "text (code)").
WarningContent composeWarning(int number, std::string_view text1, std::string_view text2,
                              std::string_view errorLine);

// The numbers whose warning ends the program after OK.
bool warningEndsProgram(int number);

} // namespace lib
