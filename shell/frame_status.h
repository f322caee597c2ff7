// What the frame shows in its status bar, and how often it refreshes it.
#pragma once

#include <cstdint>
#include <string>

namespace shell {

// The weekday's name, ", " and the long date of the day number: "Пятница, Март 15, 2024".
std::string frameStatusText(std::int32_t day);

// The frame's timer in hundredths of a second: 1 to 100 stays, anything else becomes 100.
int normalisedTimerInterval(int hundredths);

} // namespace shell
