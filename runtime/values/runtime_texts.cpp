/*
 * Answers each lookup from constant tables or literals, so nothing is loaded or built at start-up.
 * Months, weekdays and captions are found by index, error numbers by binary search. The accessors
 * that return std::string hand out copies, while localeValues refers to one static object. The
 * only state that changes is an atomic flag, raised by SetRuntimeTexts and read by
 * runtimeTextsSet; no lookup consults it.
 */
#include "runtime/values/runtime_texts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

namespace rt {

namespace {

// Filled by position, so the order must follow the fields of LocaleValues; the three equal
// "WINDOWS" entries would hide a swap. The lists repeat the arrays below and the two designators
// at the end, so a changed name has to be changed in both places.
constexpr LocaleValues Locale{
    "204",
    "WINDOWS",
    "WINDOWS",
    "WINDOWS",
    "Янв,Фев,Мар,Апр,Май,Июн,Июл,Авг,Сен,Окт,Ноя,Дек",
    "Январь,Февраль,Март,Апрель,Май,Июнь,Июль,Август,Сентябрь,Октябрь,Ноябрь,Декабрь",
    "&OK,&Да,&Нет,Пре&рвать,&Повторить,&Игнорировать,&Отменить,&Справка",
    "ут,вч",
};

constexpr std::array<std::string_view, 12> ShortMonths = {"Янв", "Фев", "Мар", "Апр", "Май", "Июн",
                                                          "Июл", "Авг", "Сен", "Окт", "Ноя", "Дек"};
// January is at index 0, so a month number is lowered by one before it is used here.
constexpr std::array<std::string_view, 12> Months = {"Январь",   "Февраль", "Март",   "Апрель",
                                                     "Май",      "Июнь",    "Июль",   "Август",
                                                     "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
constexpr std::array<std::string_view, 7> Weekdays = {"Воскресенье", "Понедельник", "Вторник", "Среда",
                                                      "Четверг",     "Пятница",     "Суббота"};
// Indexed by the value of StandardButton: the order here must match the enumerators, Ok first and
// Help last.
constexpr std::array<std::string_view, 8> Buttons = {"&OK",        "&Да",           "&Нет",      "Пре&рвать",
                                                     "&Повторить", "&Игнорировать", "&Отменить", "&Справка"};

// In increasing order of number, as they are set.
constexpr std::pair<int, std::string_view> ErrorTexts[] = {
    {2, "Файл не найден"},
    {3, "Путь не найден"},
    {4, "Слишком много открытых файлов"},
    {5, "Нет доступа"},
    {7, "Память повреждена"},
    {8, "Недостаточно памяти"},
    {15, "Неправильный Drive"},
    {17, "Файл нельзя переместить в другую файловую систему"}, // the platform's own number
    {30, "Запись в очереди не найдена"},
    {32, "Файл уже заблокирован"},
    {33, "Запись не доступна"},
    {35, "Запись не найдена"},
    {36, "Поврежденный файл данных"},
    {37, "Файл не был открыт"},
    {38, "Поврежденный ключевой файл"},
    {40, "Уже есть! Повторение ключа"},
    {43, "Запись уже захвачена"},
    {45, "Некорректное имя файла"},
    {46, "Необходимо перестроить ключ"},
    {47, "Неверная структура файла"},
    {48, "Невозможно открыть файл транзакций"},
    {52, "Файл уже открыт"},
    {53, "Поврежденный заголовок dBase файла"},
    {54, "Файл не имеет атрибута CREATE"},
    {55, "Файл Должен быть общим"},
    {56, "Транзакция уже активна"},
    {57, "Поврежденный MEMO-файл"},
    {63, "Необходим монопольный доступ к файлу"},
    {64, "Нарушение совместного доступа"},
    {65, "Ошибка отката транзакции"},
    {73, "Отсутствует MEMO-файл"},
    {75, "Неверное описание типа поля"},
    {76, "Неверный параметр сортировки"},
    {77, "Индекс недоступен"},
    {78, "Вызов функции с неверным количеством параметров"},
    {79, "Тип данных не поддерживается драйвером баз данных"},
    {80, "Функция не поддерживается драйвером баз данных"},
    {81, "Неизвестная ошибка драйвера баз данных"},
    {88, "Длина ключа(индекса) превышает 245"},
    {89, "Запись была изменена другим пользователем"},
    {90, "Ошибка драйвера баз данных"},
    {91, "Нет Logout"},
    {92, "BUILD in Progress"},
    {93, "BUILD Cancelled"},
    {94, "Превышен размер Записи"},
    {97, "Stream Error"},
    {100, "Trigger Error"},
    {1010, "Неверное выражение"},
    {1011, "Не найдена переменная"},
    {1012, "Нет в BIND"},
};

// The binary search relies on ErrorTexts being sorted by number; a row out of order could be
// missed. The pointer returned leads into the static table and stays valid.
const std::string_view* findErrorText(int number)
{
    const auto* begin = std::begin(ErrorTexts);
    const auto* end = std::end(ErrorTexts);
    const auto* it =
        std::lower_bound(begin, end, number, [](const auto& row, int n) { return row.first < n; });
    // lower_bound stops at the first number not below the one sought: 6 lands on the row of 7, so
    // equality is checked too. Past the last row it gives end, which must be tested before it is
    // read.
    return it != end && it->first == number ? &it->second : nullptr;
}

std::atomic<bool> textsSet{false};

} // namespace

void SetRuntimeTexts()
{
    // Calling it again changes nothing, and no code here lowers the flag.
    textsSet.store(true);
}

bool runtimeTextsSet()
{
    return textsSet.load();
}

const LocaleValues& localeValues()
{
    return Locale;
}

std::string errorText(int errorNumber)
{
    if (const auto* text = findErrorText(errorNumber))
        return std::string(*text);
    return "Ошибка " + std::to_string(errorNumber);
}

bool hasErrorText(int errorNumber)
{
    return findErrorText(errorNumber) != nullptr;
}

std::string monthName(int month)
{
    // The range is checked before the cast, because month 0 would turn into a huge unsigned index.
    return month >= 1 && month <= 12 ? std::string(Months[std::size_t(month - 1)]) : std::string();
}

std::string shortMonthName(int month)
{
    return month >= 1 && month <= 12 ? std::string(ShortMonths[std::size_t(month - 1)]) : std::string();
}

std::string weekdayName(int weekday)
{
    return weekday >= 0 && weekday <= 6 ? std::string(Weekdays[std::size_t(weekday)]) : std::string();
}

std::string buttonCaption(StandardButton button)
{
    // The index is not checked, so the argument must be one of the declared enumerators.
    return std::string(Buttons[std::size_t(button)]);
}

std::string buttonText(StandardButton button)
{
    std::string text = buttonCaption(button);
    // Removing single bytes is harmless to Cyrillic in UTF-8, where '&' never occurs inside a
    // longer character.
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    return text;
}

std::string amDesignator()
{
    return "ут";
}

std::string pmDesignator()
{
    return "вч";
}

} // namespace rt
