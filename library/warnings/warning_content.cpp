/*
 * Turns a warning number and the caller's texts into the finished content of the warning window. A
 * table holds the wording per number; the matching row is picked, its markers are replaced by the
 * texts, and the result is cut to the lengths of the lines and given its buttons. Warning 14 is
 * built in code instead, because its wording depends on what the error line says, and a number
 * without a row gets a general "unknown error" text. The code keeps no state between calls, and
 * the order of table rows matters where a number has several variants.
 */
#include "library/warnings/warning_content.h"

#include <utility>

#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace lib {
namespace {

// Which buttons a warning has. Button 5 and button 6 are alternatives for the first answer, so no
// set holds both; button 7 is the refusing one.
enum class Buttons {
    Ok,        // the single "Ok" button
    YesNo,     // "Да" (2) and "Нет" (4)
    OkCancel6, // button 6 "Ok" (1) and button 7 "Отменить" (64)
    OkCancel5, // button 5 "Ok" (1) and button 7 "Отменить" (64)
};

// A warning with its texts filled in but not yet cut to length; the step between the table and
// WarningContent.
struct Row {
    std::string caption;
    std::string line1, line2, line3;
    Buttons buttons = Buttons::Ok;
    std::string endText;
};

// A warning's texts. In a template "{1}" and "{2}" stand for text 1 and text 2 without their
// trailing blanks, "{1.}" and "{2.}" for them as given, "{e}" for the error line.
struct Template {
    int number;
    // The first matching row wins, so a variant with a text here must stand before the row of the
    // same number with nullptr, as for 29 and 31; behind it, it would never be reached.
    const char* when; // text 1 (without trailing blanks) that selects this variant; nullptr: any
    const char* caption;
    const char* line1;
    const char* line2;
    const char* line3;
    Buttons buttons;
    // Must be an empty string, not nullptr, when the program goes on: its first character is read
    // and it is copied into a std::string. It is copied as it stands, so markers in it would not
    // be replaced.
    const char* endText;
};

// Shared by 15 and 38, whose rows differ only in the number. The line break is inside one line's
// text, so it counts towards that line's length limit.
constexpr const char* UpdateFailedLine1 = "УЖЕ ЕСТЬ !\r\n или изменения ЗАПРЕЩЕНЫ!";

// clang-format off
constexpr Template Templates[] = {
    {1, nullptr, "Файл неправильной структуры", "Файл {1}", " не соответствует описанию.",
     "Нажмите OK для продолжения программы.", Buttons::Ok, "Неправильная структура файла!"},
    {2, nullptr, "Файл неправильной структуры", "Неправильный ключевой файл {1}", "Хотите ли Вы восстановить его?",
     "", Buttons::YesNo, ""},
    {3, nullptr, "Ошибка при восстановлении ключа", "Ошибка: ({e})", "при восстановлении ключей {1}",
     "Нажмите OK для завершения программы.", Buttons::Ok, "Ошибка при восстановлении ключа!"},
    {4, nullptr, "Ошибка создания файла", "Ошибка: ({e})", "при создании {1}",
     "Нажмите OK для завершения программы.", Buttons::Ok, "Ошибка создания файла!"},
    {5, nullptr, "Ошибка создания файла", "Ошибка: ({e})", "при открытии созданного файла:{1}",
     "Нажмите OK для завершения программы.", Buttons::Ok, "Ошибка при создании файла!"},
    {7, nullptr, "Добавление записи", "Невозможен поиск по ключу.  Ошибка: {e}", "Добавление записи не выполнено!",
     "", Buttons::Ok, ""},
    {8, nullptr, "Неправильный диапазон", "", "Значение {1} должно быть меньше, чем {2}.", "", Buttons::Ok, ""},
    {9, nullptr, "Неправильный диапазон", "", "Значение {1} должно быть больше, чем {2}.", "", Buttons::Ok, ""},
    {10, nullptr, "Неправильный диапазон", "", "Значение {1} должно быть в диапазоне между {2}.", "", Buttons::Ok,
     ""},
    {11, nullptr, "Неправильное содержимое поля", "Значение {1} должно содержаться в файле", "{2}", "",
     Buttons::Ok, ""},
    {12, nullptr, "Разрушение связей при редактировании", "На эту запись ссылаются записи файла", "{1}",
     "Запрещается изменять связанные поля", Buttons::Ok, ""},
    {13, nullptr, "Разрушение связей при удалении записи", "На эту запись ссылаются записи файла {1.}",
     "Эта запись не может быть удалена пока существуют эти ссылки.", "", Buttons::Ok, ""},
    {15, nullptr, "Ошибка при обновлении записи", UpdateFailedLine1, "{1}\r\n{2}", "", Buttons::Ok, ""},
    {38, nullptr, "Ошибка при обновлении записи", UpdateFailedLine1, "{1}\r\n{2}", "", Buttons::Ok, ""},
    {17, nullptr, "Ошибка при удалении записи", "На эту запись ссылаются записи других файлов!",
     "НУЖНА !\r\n{1}{2.}", "", Buttons::Ok, ""},
    {22, nullptr, "Создание файла не предусмотрено", "Файл {1} не найден,",
     "а создание файла не предусмотрено (не разрешается).", "Нажмите OK для продолжения этой программы.",
     Buttons::Ok, "Ошибка создания файла!"},
    {23, nullptr, "Отмена редактирования", "", "Вы уверены, что хотите отменить изменения в этой записи?", "",
     Buttons::YesNo, ""},
    {24, nullptr, "Повторяющийся ключ",
     "УЖЕ ЕСТЬ ! Добавление этой записи создаст недопустимые повторения в ключе", "{1}", "Ошибка!",
     Buttons::Ok, ""},
    {25, nullptr, "Ошибка при автонумерации", "УЖЕ ЕСТЬ ! Неудача при автонумерации этой записи.", "{e}",
     "Ошибка!", Buttons::OkCancel6, ""},
    {26, nullptr, "Ошибка загрузки файла", "Ошибка при загрузке файла", "{1} {e}.", "Ошибка!", Buttons::Ok, ""},
    {27, nullptr, "Отмена запроса", "Вы уверены, что хотите прекратить загрузку файла", "{1} ?", "",
     Buttons::OkCancel5, ""},
    {28, nullptr, "Ошибка загрузки файла", "Ошибка при загрузке файла", "{1}",
     "Запрошенный файл не содержит текста.", Buttons::Ok, ""},
    {29, "Вперед", "Конец файла", "Достигнут конец просматриваемого файла.", "Хотите перейти к началу файла?",
     "", Buttons::YesNo, ""},
    {29, nullptr, "Начало файла", "Достигнут начало просматриваемого файла.", "Хотите перейти к концу файла?",
     "", Buttons::YesNo, ""},
    {30, nullptr, "Ошибка при доступе к файлу", "Файл({1} не может быть открыт.)", "{1} {e}", "Ошибка!",
     Buttons::Ok, "Ошибка при создании файла!"},
    {31, "Put", "Ошибка в процессе записи", "Возникла ошибка при записи изменений в файл", "{2} {e}", "Ошибка!",
     Buttons::Ok, ""},
    {31, nullptr, "Ошибка в процессе удаления", "Возникла ошибка при удалении записи файл", "{2} {e}", "Ошибка!",
     Buttons::Ok, ""},
    {33, nullptr, "Отмена редактирования", "", "Хотите сохранить изменения в этой записи?", "", Buttons::YesNo,
     ""},
    {34, nullptr, "Ошибка выполнения транзакции", "{1} при попытке выполнить", "транзакцию {2}.",
     "Транзакция отменена.", Buttons::Ok, ""},
    {35, nullptr, "Ошибка извлечения записи", "{1}", "При попытке доступа к записи файла.",
     "Возвращаемся в предыдущее окно.", Buttons::Ok, ""},
    {36, nullptr, "Ошибка открытия View", "Ошибка: ({e}) ", "при попытке открыть текущую структуру VIEW.",
     "Отбор записей не производится.", Buttons::Ok, ""},
    {37, nullptr, "Запись добавлена", "Эта запись добавлена в файл.", "Хотите добавить еще одну запись?", "",
     Buttons::YesNo, ""},
};
// clang-format on

struct Texts {
    // Used both for the markers "{1}" and "{2}" and for choosing a variant, so a caller's padded
    // text does not miss its row.
    std::string_view t1, t2;     // without trailing blanks
    std::string_view raw1, raw2; // as given
    std::string_view errorLine;
};

// The template with the texts put in; a text that holds a marker itself is not read again.
std::string fill(std::string_view pattern, const Texts& t)
{
    // Pairs each marker with the field that replaces it. No marker is the beginning of another
    // ("{1}" and "{1.}" differ at the third character), so their order here does not matter.
    static constexpr std::pair<std::string_view, std::string_view Texts::*> markers[] = {
        {"{1}", &Texts::t1},
        {"{2}", &Texts::t2},
        {"{1.}", &Texts::raw1},
        {"{2.}", &Texts::raw2},
        {"{e}", &Texts::errorLine}};
    std::string out;
    std::size_t i = 0;
    // Walks the pattern once, taking either a whole marker or a single byte. With t1 "f.txt" and
    // error line "e (2)", "{1} {e}." becomes "f.txt e (2).".
    while (i < pattern.size()) {
        bool replaced = false;
        for (const auto& [marker, text] : markers) {
            // Near the end substr returns fewer characters than the marker has, which simply fails
            // to match; i is below the size here, so it cannot throw.
            if (pattern.substr(i, marker.size()) == marker) {
                out += t.*text;
                i += marker.size();
                replaced = true;
                break;
            }
        }
        // Copying byte by byte keeps Cyrillic text whole, since a "{" byte never occurs inside a
        // multi-byte UTF-8 character. An unknown marker is copied out literally.
        if (!replaced)
            out += pattern[i++];
    }
    return out;
}

// Expects text 1 already trimmed, and compares it exactly, case included. For 29, "Вперед" gives
// the end-of-file row and anything else the start-of-file row. Returns nullptr for a number that
// has no row.
const Template* templateFor(int number, std::string_view t1)
{
    for (const Template& t : Templates) {
        if (t.number == number && (t.when == nullptr || t1 == t.when))
            return &t;
    }
    return nullptr;
}

// Warning 14 names the duplicate when the error line says so, in either language.
Row addFailed(std::string_view e)
{
    std::string line1 = "Возникла ошибка при попытке добавлении записи. ";
    // Lowercasing lets one stem match any spelling: both "Creates Duplicate Key (40)" and
    // "ПОВТОРЯЮЩИЙСЯ ключ (40)" are recognised. The test goes by the wording, not by the code, so
    // a message with neither stem gets no suffix.
    const std::string lower = rt::lowerText(e);
    if (lower.find("duplic") != std::string::npos || lower.find("повтор") != std::string::npos)
        line1 += " УЖЕ ЕСТЬ !";
    return {"Ошибка при добавлении записи", line1, std::string(e), "", Buttons::Ok, ""};
}

// Chooses the source of the wording: code for 14, the table, or the fallback.
Row rowFor(int number, std::string_view rawT1, std::string_view rawT2, std::string_view e)
{
    // Must come before the table lookup: 14 has no row there and would otherwise be reported as
    // unknown.
    if (number == 14)
        return addFailed(e);
    // Keeps each text both trimmed and as given, because 13 and 17 insert an untrimmed one.
    const Texts texts{rt::clip(rawT1), rt::clip(rawT2), rawT1, rawT2, e};
    const Template* t = templateFor(number, texts.t1);
    if (t == nullptr)
        return {"", "Неизвестная ошибка = " + std::to_string(number), "", "", Buttons::Ok, ""};
    // Only the three lines go through fill; the caption and the end text are taken as they stand.
    return {t->caption, fill(t->line1, texts), fill(t->line2, texts), fill(t->line3, texts), t->buttons,
            t->endText};
}

// Buttons not set through this keep their defaults, hidden and with value 0.
WarningButton shown(int value, std::string text)
{
    return WarningButton{true, value, std::move(text)};
}

} // namespace

WarningContent composeWarning(int number, std::string_view text1, std::string_view text2,
                              std::string_view errorLine)
{
    Row row = rowFor(number, text1, text2, errorLine);
    WarningContent w;
    w.number = number;
    w.caption = std::move(row.caption);
    // The cut comes after the texts are put in, so a long text pushes the rest of the template off
    // the line: with a 300-character text 1, warning 8 loses its "должно быть меньше". The limits
    // count characters, 255 for the first two lines and 80 for the third.
    w.lines = {rt::firstChars(row.line1, WarningLineLength), rt::firstChars(row.line2, WarningLineLength),
               rt::firstChars(row.line3, WarningLine3Length)};
    // Sets the first answer only; button 7 follows below. Warning 25 thus gets "Ok" (1) on button
    // 6 and "Отменить" (64) on button 7, while 27 has its "Ok" on button 5.
    switch (row.buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel6:
        w.button6 = shown(ButtonOk, "Ok");
        break;
    case Buttons::YesNo:
        w.button5 = shown(ButtonYes, "Да");
        break;
    case Buttons::OkCancel5:
        w.button5 = shown(ButtonOk, "Ok");
        break;
    }
    if (row.buttons == Buttons::YesNo)
        w.button7 = shown(ButtonNo, "Нет");
    else if (row.buttons == Buttons::OkCancel5 || row.buttons == Buttons::OkCancel6)
        w.button7 = shown(ButtonCancel, "Отменить");
    // StandardWarning decides by this text: empty returns the pressed value to the caller,
    // anything else ends the program.
    w.endOfProgramText = std::move(row.endText);
    return w;
}

// Looks at the number alone, so it is true as soon as one variant has an end text; variants of a
// number should therefore agree on it, as those of 29 and 31 do. Numbers without a row, 14 among
// them, give false, in line with the empty end text composeWarning gives them.
bool warningEndsProgram(int number)
{
    for (const Template& t : Templates) {
        if (t.number == number && *t.endText != 0)
            return true;
    }
    return false;
}

} // namespace lib
