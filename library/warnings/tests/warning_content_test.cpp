/*
 * Checks the content of the warnings as plain data, without a window or a thread. One table gives
 * the caller's texts with the expected caption, lines and end text; a second gives the expected
 * buttons; each row runs as a test of its own through composeWarning. A last test covers the
 * cutting of long lines. The expected strings are written out in full instead of being taken from
 * the template table, so a changed template makes its row fail.
 */
#include "library/warnings/warning_content.h"

#include <gtest/gtest.h>

namespace lib {
namespace {

// One call of composeWarning and what it must give: t1, t2 and e are the arguments, the fields
// from caption on are the result. A non-empty endText also means that warningEndsProgram must
// answer true for the number.
struct Case {
    // Becomes part of the test's name, so it must be unique in the table and hold only ASCII
    // letters, digits or underscores.
    const char* name;
    int number;
    const char* t1;
    const char* t2;
    const char* e;
    const char* caption;
    const char* line1;
    const char* line2;
    const char* line3;
    const char* endText;
};

// Trailing blanks in the inputs are deliberate. They show which templates trim: warning 12 turns
// "CHILD " into "CHILD", while 13 keeps both blanks of "CHILD  ", and 17 joins "A " and "B " to
// "AB ". Warnings 14, 29 and 31 have several rows because their texts depend on the error line or
// on text 1; "Вперед " also shows that the variant is chosen after trimming. The numbers 6 and -3
// take the fallback for unknown numbers.
const Case cases[] = {
    {"StructureEndsProgram", 1, "C:\\DB\\LPU_MT.TPS\\!AA15   ", "", "", "Файл неправильной структуры",
     "Файл C:\\DB\\LPU_MT.TPS\\!AA15", " не соответствует описанию.", "Нажмите OK для продолжения программы.",
     "Неправильная структура файла!"},
    {"KeyFileQuestion", 2, "F ", "", "", "Файл неправильной структуры", "Неправильный ключевой файл F",
     "Хотите ли Вы восстановить его?", "", ""},
    {"KeyRebuildFailed", 3, "F", "", "Ошибка (46)", "Ошибка при восстановлении ключа",
     "Ошибка: (Ошибка (46))", "при восстановлении ключей F", "Нажмите OK для завершения программы.",
     "Ошибка при восстановлении ключа!"},
    {"CreateFailed", 4, "F", "", "e (2)", "Ошибка создания файла", "Ошибка: (e (2))", "при создании F",
     "Нажмите OK для завершения программы.", "Ошибка создания файла!"},
    {"OpenAfterCreateFailed", 5, "F", "", "e (5)", "Ошибка создания файла", "Ошибка: (e (5))",
     "при открытии созданного файла:F", "Нажмите OK для завершения программы.", "Ошибка при создании файла!"},
    {"KeySearchFailed", 7, "", "", "x (35)", "Добавление записи",
     "Невозможен поиск по ключу.  Ошибка: x (35)", "Добавление записи не выполнено!", "", ""},
    {"Below", 8, "A ", "B ", "", "Неправильный диапазон", "", "Значение A должно быть меньше, чем B.", "",
     ""},
    {"Above", 9, "A", "B", "", "Неправильный диапазон", "", "Значение A должно быть больше, чем B.", "", ""},
    {"Range", 10, "Количество", "1 and 9999", "", "Неправильный диапазон", "",
     "Значение Количество должно быть в диапазоне между 1 and 9999.", "", ""},
    {"NotInFile", 11, "X", "Y ", "", "Неправильное содержимое поля", "Значение X должно содержаться в файле",
     "Y", "", ""},
    {"RestrictUpdate", 12, "CHILD ", "", "", "Разрушение связей при редактировании",
     "На эту запись ссылаются записи файла", "CHILD", "Запрещается изменять связанные поля", ""},
    {"RestrictDeleteKeepsBlanks", 13, "CHILD  ", "", "", "Разрушение связей при удалении записи",
     "На эту запись ссылаются записи файла CHILD  ",
     "Эта запись не может быть удалена пока существуют эти ссылки.", "", ""},
    {"AddFailed", 14, "", "", "Нет доступа (5)", "Ошибка при добавлении записи",
     "Возникла ошибка при попытке добавлении записи. ", "Нет доступа (5)", "", ""},
    {"AddDuplicateLatin", 14, "", "", "Creates Duplicate Key (40)", "Ошибка при добавлении записи",
     "Возникла ошибка при попытке добавлении записи.  УЖЕ ЕСТЬ !", "Creates Duplicate Key (40)", "", ""},
    {"AddDuplicateRussian", 14, "", "", "ПОВТОРЯЮЩИЙСЯ ключ (40)", "Ошибка при добавлении записи",
     "Возникла ошибка при попытке добавлении записи.  УЖЕ ЕСТЬ !", "ПОВТОРЯЮЩИЙСЯ ключ (40)", "", ""},
    {"UpdateFailed", 15, "Ошибка: F e ", "", "", "Ошибка при обновлении записи",
     "УЖЕ ЕСТЬ !\r\n или изменения ЗАПРЕЩЕНЫ!", "Ошибка: F e\r\n", "", ""},
    {"ChangedElsewhere", 38, "T1", "T2", "", "Ошибка при обновлении записи",
     "УЖЕ ЕСТЬ !\r\n или изменения ЗАПРЕЩЕНЫ!", "T1\r\nT2", "", ""},
    {"DeleteFailedKeepsT2", 17, "A ", "B ", "", "Ошибка при удалении записи",
     "На эту запись ссылаются записи других файлов!", "НУЖНА !\r\nAB ", "", ""},
    {"CreationNotAllowed", 22, "F", "", "", "Создание файла не предусмотрено", "Файл F не найден,",
     "а создание файла не предусмотрено (не разрешается).", "Нажмите OK для продолжения этой программы.",
     "Ошибка создания файла!"},
    {"CancelEdit", 23, "", "", "", "Отмена редактирования", "",
     "Вы уверены, что хотите отменить изменения в этой записи?", "", ""},
    {"DuplicateKey", 24, "K", "", "", "Повторяющийся ключ",
     "УЖЕ ЕСТЬ ! Добавление этой записи создаст недопустимые повторения в ключе", "K", "Ошибка!", ""},
    {"Numbering", 25, "", "", "e (40)", "Ошибка при автонумерации",
     "УЖЕ ЕСТЬ ! Неудача при автонумерации этой записи.", "e (40)", "Ошибка!", ""},
    {"LoadFailed", 26, "f.txt", "", "e (2)", "Ошибка загрузки файла", "Ошибка при загрузке файла",
     "f.txt e (2).", "Ошибка!", ""},
    {"CancelLoad", 27, "f.txt", "", "", "Отмена запроса", "Вы уверены, что хотите прекратить загрузку файла",
     "f.txt ?", "", ""},
    {"NoText", 28, "f.txt", "", "", "Ошибка загрузки файла", "Ошибка при загрузке файла", "f.txt",
     "Запрошенный файл не содержит текста.", ""},
    {"EndOfFile", 29, "Вперед ", "", "", "Конец файла", "Достигнут конец просматриваемого файла.",
     "Хотите перейти к началу файла?", "", ""},
    {"StartOfFile", 29, "Назад", "", "", "Начало файла", "Достигнут начало просматриваемого файла.",
     "Хотите перейти к концу файла?", "", ""},
    {"AccessFailed", 30, "F", "", "e (32)", "Ошибка при доступе к файлу", "Файл(F не может быть открыт.)",
     "F e (32)", "Ошибка!", "Ошибка при создании файла!"},
    {"PutFailed", 31, "Put", "F", "e (5)", "Ошибка в процессе записи",
     "Возникла ошибка при записи изменений в файл", "F e (5)", "Ошибка!", ""},
    {"DeleteProcessFailed", 31, "Del", "F", "e (5)", "Ошибка в процессе удаления",
     "Возникла ошибка при удалении записи файл", "F e (5)", "Ошибка!", ""},
    {"SaveChanges", 33, "", "", "", "Отмена редактирования", "", "Хотите сохранить изменения в этой записи?",
     "", ""},
    {"TransactionFailed", 34, "Файл занят", "Update для F", "", "Ошибка выполнения транзакции",
     "Файл занят при попытке выполнить", "транзакцию Update для F.", "Транзакция отменена.", ""},
    {"ReadFailed", 35, "Ошибка: F e", "", "", "Ошибка извлечения записи", "Ошибка: F e",
     "При попытке доступа к записи файла.", "Возвращаемся в предыдущее окно.", ""},
    {"ViewFailed", 36, "", "", "e (47)", "Ошибка открытия View", "Ошибка: (e (47)) ",
     "при попытке открыть текущую структуру VIEW.", "Отбор записей не производится.", ""},
    {"RecordAdded", 37, "", "", "", "Запись добавлена", "Эта запись добавлена в файл.",
     "Хотите добавить еще одну запись?", "", ""},
    {"UnknownSix", 6, "x", "y", "", "", "Неизвестная ошибка = 6", "", "", ""},
    {"UnknownNegative", -3, "", "", "", "", "Неизвестная ошибка = -3", "", "", ""},
};

class WarningContentTest : public testing::TestWithParam<Case> {};

// Compares each text exactly, blanks and line breaks included.
TEST_P(WarningContentTest, ShowsItsTexts)
{
    const Case& c = GetParam();
    const WarningContent w = composeWarning(c.number, c.t1, c.t2, c.e);
    EXPECT_EQ(w.number, c.number);
    EXPECT_EQ(w.caption, c.caption);
    EXPECT_EQ(w.lines[0], c.line1);
    EXPECT_EQ(w.lines[1], c.line2);
    EXPECT_EQ(w.lines[2], c.line3);
    EXPECT_EQ(w.endOfProgramText, c.endText);
    // Ties the two functions together: the number alone must tell the same as the composed end
    // text. For 14 and the unknown numbers, which have no template, both must say that the program
    // goes on.
    EXPECT_EQ(warningEndsProgram(c.number), !std::string(c.endText).empty());
}

// The generator replaces the default numeric suffix with the row's name, so a failure shows which
// case broke.
INSTANTIATE_TEST_SUITE_P(Warnings, WarningContentTest, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The expected buttons of one warning. There is no text column for button 6 because it reads "Ok"
// whenever it is visible, whereas button 5 can be "Да" or "Ok" and button 7 "Нет" or "Отменить".
struct ButtonCase {
    int number;
    // Zero can stand for hidden because no WarningButtonValue is 0.
    int b5, b6, b7; // value of the visible button, 0 when hidden
    const char* text5;
    const char* text7;
};

// Covers each of the four button sets: 1, 6 and 15 have the single Ok, 2 and others Yes and No, 25
// Ok on button 6 with Cancel, and 27 Ok on button 5 with Cancel.
const ButtonCase buttonCases[] = {
    {1, 0, ButtonOk, 0, "", ""},
    {2, ButtonYes, 0, ButtonNo, "Да", "Нет"},
    {6, 0, ButtonOk, 0, "", ""},
    {15, 0, ButtonOk, 0, "", ""},
    {23, ButtonYes, 0, ButtonNo, "Да", "Нет"},
    {25, 0, ButtonOk, ButtonCancel, "", "Отменить"},
    {27, ButtonOk, 0, ButtonCancel, "Ok", "Отменить"},
    {29, ButtonYes, 0, ButtonNo, "Да", "Нет"},
    {33, ButtonYes, 0, ButtonNo, "Да", "Нет"},
    {37, ButtonYes, 0, ButtonNo, "Да", "Нет"},
};

class WarningButtonsTest : public testing::TestWithParam<ButtonCase> {};

TEST_P(WarningButtonsTest, ShowsItsButtons)
{
    const ButtonCase& c = GetParam();
    // Empty texts are enough, since the button set does not depend on them: both variants of 29
    // ask Yes or No.
    const WarningContent w = composeWarning(c.number, "", "", "");
    // Folds visibility and value into one number, so a button that is wrongly shown and one that
    // returns the wrong value both fail the comparison with the table.
    auto valueOf = [](const WarningButton& b) { return b.visible ? b.value : 0; };
    EXPECT_EQ(valueOf(w.button5), c.b5);
    EXPECT_EQ(valueOf(w.button6), c.b6);
    EXPECT_EQ(valueOf(w.button7), c.b7);
    // The text is compared only for a visible button; for a hidden one the table's empty string is
    // just a filler.
    if (c.b5) {
        EXPECT_EQ(w.button5.text, c.text5);
    }
    if (c.b6) {
        EXPECT_EQ(w.button6.text, "Ok");
    }
    if (c.b7) {
        EXPECT_EQ(w.button7.text, c.text7);
    }
    // Button 6 stands in for button 5 and never beside it.
    EXPECT_NE(w.button5.visible, w.button6.visible);
}

INSTANTIATE_TEST_SUITE_P(Warnings, WarningButtonsTest, testing::ValuesIn(buttonCases));

TEST(WarningContent, LinesAreCutToTheirControls)
{
    // Longer than the 255 characters a line may hold, so the cut must take place.
    const std::string longName(300, 'x');
    // Warning 12 puts text 1 alone on its second line, so the whole line is the 300 letters cut to
    // 255.
    const WarningContent w = composeWarning(12, longName, "", "");
    EXPECT_EQ(w.lines[1].size(), WarningLineLength);
    std::string ya;
    for (int i = 0; i < 300; ++i)
        ya += "я";
    // Warning 35 puts text 1 alone on its first line. Each "я" takes two bytes in UTF-8, so 255
    // characters make 510 bytes; a cut by bytes would leave only 255.
    const WarningContent w2 = composeWarning(35, ya, "", "");
    EXPECT_EQ(w2.lines[0].size(), WarningLineLength * 2); // characters, not bytes
}

} // namespace
} // namespace lib
