/*
 * Pins the Russian texts of the runtime word for word: error messages by number, names of months
 * and weekdays, button captions and the comma-separated locale values. Lookups outside a table are
 * checked as well: an unknown error number gets a generic text with the number in it, and a month
 * or weekday out of range gets an empty string. The last test calls SetRuntimeTexts before it
 * reads the locale values; the others here query their tables without that call.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/values/runtime_texts.h"

namespace rt {
namespace {

struct ErrorRow {
    int number;
    std::string text;
};

class ErrorTextTest : public ::testing::TestWithParam<ErrorRow> {};

TEST_P(ErrorTextTest, RussianTextOfEachNumber)
{
    EXPECT_EQ(errorText(GetParam().number), GetParam().text);
    // errorText answers for unknown numbers too, so the text alone does not show that the number
    // is in the table.
    EXPECT_TRUE(hasErrorText(GetParam().number));
}

// The numbers have gaps, so the table cannot be indexed by position. Each text is compared in
// full, including capitals, punctuation and the entries that are in English, so changing a message
// means changing its row here.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ErrorTextTest,
    ::testing::Values(
        ErrorRow{2, "Файл не найден"}, ErrorRow{3, "Путь не найден"},
        ErrorRow{4, "Слишком много открытых файлов"}, ErrorRow{5, "Нет доступа"},
        ErrorRow{7, "Память повреждена"}, ErrorRow{8, "Недостаточно памяти"},
        ErrorRow{15, "Неправильный Drive"}, ErrorRow{17, "Файл нельзя переместить в другую файловую систему"},
        ErrorRow{30, "Запись в очереди не найдена"}, ErrorRow{32, "Файл уже заблокирован"},
        ErrorRow{33, "Запись не доступна"}, ErrorRow{35, "Запись не найдена"},
        ErrorRow{36, "Поврежденный файл данных"}, ErrorRow{37, "Файл не был открыт"},
        ErrorRow{38, "Поврежденный ключевой файл"}, ErrorRow{40, "Уже есть! Повторение ключа"},
        ErrorRow{43, "Запись уже захвачена"}, ErrorRow{45, "Некорректное имя файла"},
        ErrorRow{46, "Необходимо перестроить ключ"}, ErrorRow{47, "Неверная структура файла"},
        ErrorRow{48, "Невозможно открыть файл транзакций"}, ErrorRow{52, "Файл уже открыт"},
        ErrorRow{53, "Поврежденный заголовок dBase файла"}, ErrorRow{54, "Файл не имеет атрибута CREATE"},
        ErrorRow{55, "Файл Должен быть общим"}, ErrorRow{56, "Транзакция уже активна"},
        ErrorRow{57, "Поврежденный MEMO-файл"}, ErrorRow{63, "Необходим монопольный доступ к файлу"},
        ErrorRow{64, "Нарушение совместного доступа"}, ErrorRow{65, "Ошибка отката транзакции"},
        ErrorRow{73, "Отсутствует MEMO-файл"}, ErrorRow{75, "Неверное описание типа поля"},
        ErrorRow{76, "Неверный параметр сортировки"}, ErrorRow{77, "Индекс недоступен"},
        ErrorRow{78, "Вызов функции с неверным количеством параметров"},
        ErrorRow{79, "Тип данных не поддерживается драйвером баз данных"},
        ErrorRow{80, "Функция не поддерживается драйвером баз данных"},
        ErrorRow{81, "Неизвестная ошибка драйвера баз данных"},
        ErrorRow{88, "Длина ключа(индекса) превышает 245"},
        ErrorRow{89, "Запись была изменена другим пользователем"}, ErrorRow{90, "Ошибка драйвера баз данных"},
        ErrorRow{91, "Нет Logout"}, ErrorRow{92, "BUILD in Progress"}, ErrorRow{93, "BUILD Cancelled"},
        ErrorRow{94, "Превышен размер Записи"}, ErrorRow{97, "Stream Error"}, ErrorRow{100, "Trigger Error"},
        ErrorRow{1010, "Неверное выражение"}, ErrorRow{1011, "Не найдена переменная"},
        ErrorRow{1012, "Нет в BIND"}));

TEST(RuntimeTextsTest, NumbersOutsideTheTable)
{
    // Picks numbers below the table, in its gaps and right beside its last block: 1009 and 1013
    // enclose 1010 to 1012. A negative number keeps its sign in the text, as in "Ошибка -5".
    for (int n : {0, 1, 6, 34, 99, 1009, 1013, -5}) {
        EXPECT_FALSE(hasErrorText(n)) << n;
        EXPECT_EQ(errorText(n), "Ошибка " + std::to_string(n));
    }
}

TEST(RuntimeTextsTest, MonthsAndWeekdays)
{
    const char* months[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                            "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    const char* shortMonths[] = {"Янв", "Фев", "Мар", "Апр", "Май", "Июн",
                                 "Июл", "Авг", "Сен", "Окт", "Ноя", "Дек"};
    for (int m = 1; m <= 12; ++m) {
        // Months count from 1 and the array from 0, hence m - 1; the weekdays below count from 0
        // for Sunday and need no shift.
        EXPECT_EQ(monthName(m), months[m - 1]);
        EXPECT_EQ(shortMonthName(m), shortMonths[m - 1]);
    }
    // 0 and 13 are the nearest numbers outside the year and must give an empty name, not read past
    // the table.
    EXPECT_EQ(monthName(0), "");
    EXPECT_EQ(monthName(13), "");
    EXPECT_EQ(shortMonthName(-1), "");
    const char* days[] = {"Воскресенье", "Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота"};
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(weekdayName(d), days[d]);
    EXPECT_EQ(weekdayName(7), "");
    EXPECT_EQ(weekdayName(-1), "");
}

TEST(RuntimeTextsTest, ButtonsAndDesignators)
{
    struct Row {
        StandardButton button;
        const char* caption;
        const char* text;
    };
    // The ampersand marks the access key and may stand inside the word, as in "Пре&рвать", so the
    // plain text is the caption with the ampersand taken out wherever it is.
    const Row rows[] = {{StandardButton::Ok, "&OK", "OK"},
                        {StandardButton::Yes, "&Да", "Да"},
                        {StandardButton::No, "&Нет", "Нет"},
                        {StandardButton::Abort, "Пре&рвать", "Прервать"},
                        {StandardButton::Retry, "&Повторить", "Повторить"},
                        {StandardButton::Ignore, "&Игнорировать", "Игнорировать"},
                        {StandardButton::Cancel, "&Отменить", "Отменить"},
                        {StandardButton::Help, "&Справка", "Справка"}};
    for (const Row& row : rows) {
        EXPECT_EQ(buttonCaption(row.button), row.caption);
        EXPECT_EQ(buttonText(row.button), row.text);
    }
    EXPECT_EQ(amDesignator(), "ут");
    EXPECT_EQ(pmDesignator(), "вч");
}

TEST(RuntimeTextsTest, LocaleValuesAsSet)
{
    // Has to come first, as the checks below expect the values to be set already.
    SetRuntimeTexts();
    EXPECT_TRUE(runtimeTextsSet());
    const LocaleValues& v = localeValues();
    EXPECT_EQ(v.systemCharset, "204");
    EXPECT_EQ(v.charset, "WINDOWS");
    EXPECT_EQ(v.collation, "WINDOWS");
    EXPECT_EQ(v.caseRules, "WINDOWS");
    // The lists repeat the names from the tests above in the same order, joined by commas without
    // blanks. A name changed in one place therefore has to change in the other.
    EXPECT_EQ(v.shortMonthNames, "Янв,Фев,Мар,Апр,Май,Июн,Июл,Авг,Сен,Окт,Ноя,Дек");
    EXPECT_EQ(v.monthNames,
              "Январь,Февраль,Март,Апрель,Май,Июнь,Июль,Август,Сентябрь,Октябрь,Ноябрь,Декабрь");
    // The captions keep their ampersands, and their order is that of the button table above, from
    // Ok to Help.
    EXPECT_EQ(v.buttonCaptions, "&OK,&Да,&Нет,Пре&рвать,&Повторить,&Игнорировать,&Отменить,&Справка");
    EXPECT_EQ(v.dayDesignators, "ут,вч");
}

} // namespace
} // namespace rt
