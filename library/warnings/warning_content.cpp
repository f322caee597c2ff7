#include "library/warnings/warning_content.h"

#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace lib {
namespace {

constexpr std::string_view CRLF = "\r\n";

enum class Buttons {
    Ok,        // the single "Ok" button
    YesNo,     // "Да" (2) and "Нет" (4)
    OkCancel6, // button 6 "Ok" (1) and button 7 "Отменить" (64)
    OkCancel5, // button 5 "Ok" (1) and button 7 "Отменить" (64)
};

struct Row {
    std::string caption;
    std::string line1, line2, line3;
    Buttons buttons = Buttons::Ok;
    std::string endText;
};

std::string cat(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (auto p : parts)
        out += p;
    return out;
}

// Warning 15 and 38 share their texts.
Row updateFailed(std::string_view t1, std::string_view t2)
{
    return {"Ошибка при обновлении записи",
            cat({"УЖЕ ЕСТЬ !", CRLF, " или изменения ЗАПРЕЩЕНЫ!"}),
            cat({t1, CRLF, t2}),
            "",
            Buttons::Ok,
            ""};
}

Row rowFor(int number, std::string_view rawT1, std::string_view rawT2, std::string_view e)
{
    const std::string_view t1 = rt::clip(rawT1);
    const std::string_view t2 = rt::clip(rawT2);
    const std::string errorInParens = cat({"Ошибка: (", e, ")"});
    switch (number) {
    case 1:
        return {"Файл неправильной структуры",           cat({"Файл ", t1}), " не соответствует описанию.",
                "Нажмите OK для продолжения программы.", Buttons::Ok,        "Неправильная структура файла!"};
    case 2:
        return {"Файл неправильной структуры",
                cat({"Неправильный ключевой файл ", t1}),
                "Хотите ли Вы восстановить его?",
                "",
                Buttons::YesNo,
                ""};
    case 3:
        return {
            "Ошибка при восстановлении ключа",      errorInParens, cat({"при восстановлении ключей ", t1}),
            "Нажмите OK для завершения программы.", Buttons::Ok,   "Ошибка при восстановлении ключа!"};
    case 4:
        return {"Ошибка создания файла",
                errorInParens,
                cat({"при создании ", t1}),
                "Нажмите OK для завершения программы.",
                Buttons::Ok,
                "Ошибка создания файла!"};
    case 5:
        return {"Ошибка создания файла",
                errorInParens,
                cat({"при открытии созданного файла:", t1}),
                "Нажмите OK для завершения программы.",
                Buttons::Ok,
                "Ошибка при создании файла!"};
    case 7:
        return {"Добавление записи",
                cat({"Невозможен поиск по ключу.  Ошибка: ", e}),
                "Добавление записи не выполнено!",
                "",
                Buttons::Ok,
                ""};
    case 8:
        return {"Неправильный диапазон",
                "",
                cat({"Значение ", t1, " должно быть меньше, чем ", t2, "."}),
                "",
                Buttons::Ok,
                ""};
    case 9:
        return {"Неправильный диапазон",
                "",
                cat({"Значение ", t1, " должно быть больше, чем ", t2, "."}),
                "",
                Buttons::Ok,
                ""};
    case 10:
        return {"Неправильный диапазон",
                "",
                cat({"Значение ", t1, " должно быть в диапазоне между ", t2, "."}),
                "",
                Buttons::Ok,
                ""};
    case 11:
        return {"Неправильное содержимое поля",
                cat({"Значение ", t1, " должно содержаться в файле"}),
                std::string(t2),
                "",
                Buttons::Ok,
                ""};
    case 12:
        return {"Разрушение связей при редактировании",
                "На эту запись ссылаются записи файла",
                std::string(t1),
                "Запрещается изменять связанные поля",
                Buttons::Ok,
                ""};
    case 13:
        return {"Разрушение связей при удалении записи",
                cat({"На эту запись ссылаются записи файла ", rawT1}),
                "Эта запись не может быть удалена пока существуют эти ссылки.",
                "",
                Buttons::Ok,
                ""};
    case 14: {
        std::string line1 = "Возникла ошибка при попытке добавлении записи. ";
        const std::string lower = rt::lowerText(e);
        if (lower.find("duplic") != std::string::npos || lower.find("повтор") != std::string::npos)
            line1 += " УЖЕ ЕСТЬ !";
        return {"Ошибка при добавлении записи", line1, std::string(e), "", Buttons::Ok, ""};
    }
    case 15:
    case 38:
        return updateFailed(t1, t2);
    case 17:
        return {"Ошибка при удалении записи",
                "На эту запись ссылаются записи других файлов!",
                cat({"НУЖНА !", CRLF, t1, rawT2}),
                "",
                Buttons::Ok,
                ""};
    case 22:
        return {"Создание файла не предусмотрено",
                cat({"Файл ", t1, " не найден,"}),
                "а создание файла не предусмотрено (не разрешается).",
                "Нажмите OK для продолжения этой программы.",
                Buttons::Ok,
                "Ошибка создания файла!"};
    case 23:
        return {"Отмена редактирования", "", "Вы уверены, что хотите отменить изменения в этой записи?", "",
                Buttons::YesNo,          ""};
    case 24:
        return {
            "Повторяющийся ключ", "УЖЕ ЕСТЬ ! Добавление этой записи создаст недопустимые повторения в ключе",
            std::string(t1),      "Ошибка!",
            Buttons::Ok,          ""};
    case 25:
        return {"Ошибка при автонумерации",
                "УЖЕ ЕСТЬ ! Неудача при автонумерации этой записи.",
                std::string(e),
                "Ошибка!",
                Buttons::OkCancel6,
                ""};
    case 26:
        return {"Ошибка загрузки файла",
                "Ошибка при загрузке файла",
                cat({t1, " ", e, "."}),
                "Ошибка!",
                Buttons::Ok,
                ""};
    case 27:
        return {"Отмена запроса",   "Вы уверены, что хотите прекратить загрузку файла",
                cat({t1, " ?"}),    "",
                Buttons::OkCancel5, ""};
    case 28:
        return {"Ошибка загрузки файла",
                "Ошибка при загрузке файла",
                std::string(t1),
                "Запрошенный файл не содержит текста.",
                Buttons::Ok,
                ""};
    case 29:
        if (t1 == "Вперед")
            return {"Конец файла",
                    "Достигнут конец просматриваемого файла.",
                    "Хотите перейти к началу файла?",
                    "",
                    Buttons::YesNo,
                    ""};
        return {"Начало файла",
                "Достигнут начало просматриваемого файла.",
                "Хотите перейти к концу файла?",
                "",
                Buttons::YesNo,
                ""};
    case 30:
        return {"Ошибка при доступе к файлу",
                cat({"Файл(", t1, " не может быть открыт.)"}),
                cat({t1, " ", e}),
                "Ошибка!",
                Buttons::Ok,
                "Ошибка при создании файла!"};
    case 31:
        if (t1 == "Put")
            return {"Ошибка в процессе записи",
                    "Возникла ошибка при записи изменений в файл",
                    cat({t2, " ", e}),
                    "Ошибка!",
                    Buttons::Ok,
                    ""};
        return {"Ошибка в процессе удаления",
                "Возникла ошибка при удалении записи файл",
                cat({t2, " ", e}),
                "Ошибка!",
                Buttons::Ok,
                ""};
    case 33:
        return {"Отмена редактирования", "", "Хотите сохранить изменения в этой записи?", "",
                Buttons::YesNo,          ""};
    case 34:
        return {"Ошибка выполнения транзакции",
                cat({t1, " при попытке выполнить"}),
                cat({"транзакцию ", t2, "."}),
                "Транзакция отменена.",
                Buttons::Ok,
                ""};
    case 35:
        return {"Ошибка извлечения записи",        std::string(t1), "При попытке доступа к записи файла.",
                "Возвращаемся в предыдущее окно.", Buttons::Ok,     ""};
    case 36:
        return {"Ошибка открытия View",
                cat({"Ошибка: (", e, ") "}),
                "при попытке открыть текущую структуру VIEW.",
                "Отбор записей не производится.",
                Buttons::Ok,
                ""};
    case 37:
        return {"Запись добавлена",
                "Эта запись добавлена в файл.",
                "Хотите добавить еще одну запись?",
                "",
                Buttons::YesNo,
                ""};
    default:
        return {"", cat({"Неизвестная ошибка = ", std::to_string(number)}), "", "", Buttons::Ok, ""};
    }
}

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
    w.lines = {rt::firstChars(row.line1, WarningLineLength), rt::firstChars(row.line2, WarningLineLength),
               rt::firstChars(row.line3, WarningLine3Length)};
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
    w.endOfProgramText = std::move(row.endText);
    return w;
}

bool warningEndsProgram(int number)
{
    switch (number) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 22:
    case 30:
        return true;
    default:
        return false;
    }
}

} // namespace lib
