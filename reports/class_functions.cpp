#include "reports/class_functions.h"

#include "reports/class_instances.h"
#include "reports/formula_state.h"
#include "reports/text_helpers.h"
#include "reports/vocabulary.h"
#include "runtime/values/text.h"
#include "runtime/values/utf8.h"

namespace reports {
namespace {

constexpr std::size_t ClassWidth = 20;

std::string created(const std::string& name, std::string_view kindText)
{
    if (const ClassInstance* existing = findClassInstance(name)) {
        setERR("Уже используется! " + name + ">" + existing->kind);
        return "";
    }
    const std::string kind = rt::firstChars(upperTrimmed(kindText), ClassWidth);
    const ClassInstance* made = classKindKnown(kind) ? createClassInstance(name, kind) : nullptr;
    if (!made) {
        setERR(kind + " - неизвестный CLASS");
        return "";
    }
    return numberText(made->number);
}

// A LOOP instance gets the operation that arg names: its word, then after a blank its parameter.
std::string operated(ClassInstance& instance, std::string_view arg)
{
    const std::string_view call = leftJustified(arg);
    const std::size_t blankAt = call.find(' ');
    if (blankAt == std::string_view::npos)
        return instance.operate(call, "");
    return instance.operate(call.substr(0, blankAt), call.substr(blankAt + 1));
}

// The Windows-1251 code of a character, and the character of a code. The code 0x98, which has no
// letter, stands for U+0098 both ways, so that every byte of a UTF-8 text (the capital И is D0 98)
// has a character and comes back.
constexpr unsigned char Unassigned = 0x98;

int codeOf(char32_t ch)
{
    if (ch == Unassigned)
        return Unassigned;
    return ch == rt::utf8::Malformed ? -1 : rt::cp1251Code(ch);
}

char32_t characterOf(unsigned char code)
{
    return code == Unassigned ? char32_t(Unassigned) : rt::cp1251Char(code);
}

// The characters read as Windows-1251 bytes, those bytes decoded as UTF-8.
std::string bytesAsUtf8(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const int code = codeOf(rt::utf8::next(text, pos));
        bytes += code < 0 ? '?' : char(code);
    }
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const char32_t ch = rt::utf8::next(bytes, pos);
        if (ch == rt::utf8::Malformed)
            out += '?';
        else
            rt::utf8::append(out, ch);
    }
    return out;
}

// The text's UTF-8 bytes, each read as a Windows-1251 character.
std::string utf8AsBytes(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text)
        rt::utf8::append(out, characterOf(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

std::string AnyCLS(std::string_view name, std::string_view op, std::string_view arg)
{
    if (testMode() != 0)
        return "Rutime only!";
    setERR("");
    const std::string key = className(rt::clip(name));
    const std::string word = upperTrimmed(op);
    if (word == "INIT")
        return created(key, arg);
    ClassInstance* instance = nullptr;
    if (word == "EXE" || word == "GET" || word == "KILL")
        instance = findClassInstance(key);
    if (!instance) {
        setERR(key + " - не найден AnyCLS! Функция - " + word);
        return "";
    }
    if (word == "KILL") {
        disposeClassInstance(key);
        return "";
    }
    if (instance->kind == "LOOP")
        return operated(*instance, arg);
    return numberText(instance->number);
}

std::string CvtCHR(std::string_view mode, std::string_view text)
{
    std::string result;
    if (!blank(text)) {
        const char first = mode.empty() ? ' ' : mode.front();
        result = first == '2' || first == 'A' || first == 'a' ? bytesAsUtf8(text) : utf8AsBytes(text);
    }
    formulaState().BS_2 = result;
    return result;
}

} // namespace reports
