#include "shell/frame_status.h"

#include <array>

#include "runtime/pictures/picture.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

namespace shell {
namespace {

// Sunday first, each in an 11-character slot as the weekday table holds them.
constexpr std::array<const char*, 7> WeekdayNames = {
    "Воскресенье", "Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота",
};

} // namespace

std::string frameStatusText(std::int32_t day)
{
    const std::string slot = rt::fixedString(WeekdayNames[static_cast<std::size_t>(rt::weekday(day))], 11);
    return std::string(rt::clip(slot)) + ", " + rt::formatValue(std::to_string(day), "@D4");
}

int normalisedTimerInterval(int hundredths)
{
    return hundredths >= 1 && hundredths <= 100 ? hundredths : 100;
}

} // namespace shell
