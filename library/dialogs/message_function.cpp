/*
 * Gives formulas a message box, a pause, a code-page conversion and the automation calls, all
 * taking and returning text. Functions with a guarded side effect ask RuntimeOnly before they act,
 * and a refusal leaves its message in ERR. The automation calls on an object share oleChecks,
 * which tests the names, then the test mode, then the control; they end in an error text even when
 * every check passes. oleINIT stores its final error text in ERR as well, while the other three
 * only return theirs.
 */
#include "library/dialogs/message_function.h"

#include "library/dialogs/job_state.h"
#include "library/dialogs/text_window.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"

#include <iconv.h>

#include <vector>

namespace lib {

namespace {

// An empty text and a signed one both give false, so "-1" as the buttons of Mes is taken for a
// caption, not for flags.
bool allDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

rt::MessageIcon iconOf(std::string_view code)
{
    std::string c(rt::clip(trimLeft(code)));
    if (c == "1")
        return rt::MessageIcon::Hand;
    if (c == "2")
        return rt::MessageIcon::Question;
    if (c == "3")
        return rt::MessageIcon::Exclamation;
    if (c == "4")
        return rt::MessageIcon::Information;
    return rt::MessageIcon::None;
}

// Converts bytes between two code pages; a character the target lacks becomes '?'.
std::string convert(const std::string& bytes, const char* from, const char* to)
{
    iconv_t cd = iconv_open(to, from);
    // Without a converter for this pair the bytes go back unchanged.
    if (cd == iconv_t(-1))
        return bytes;
    std::string out;
    out.reserve(bytes.size() * 2);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[256];
    while (inLeft > 0) {
        char* o = buffer;
        std::size_t oLeft = sizeof buffer;
        std::size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, std::size_t(o - buffer));
        // E2BIG only means that the 256-byte buffer is full; its content has been appended, so the
        // next round goes on from where iconv stopped. On any other error one input byte is
        // skipped, which guarantees that the loop ends.
        if (rc == std::size_t(-1) && errno != E2BIG) {
            out += '?';
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string Mes(std::string_view text, std::string_view caption, std::string_view buttons,
                std::string_view icon, std::string_view defaultAndStyle)
{
    if (RuntimeOnly(3))
        return {};
    int defaultButton = 0;
    // The style (system-modal, copyable text) has no counterpart here: every box is modal to its
    // thread and its text can always be selected.
    const std::string ds = ParamValue(defaultAndStyle);
    // Only the part before the first comma counts: "2,1" gives default button 2.
    if (!ds.empty())
        defaultButton = int(textNumber(rt::splitText(ds, ',')[0]));
    std::string shown(text);
    for (char& c : shown)
        if (c == '|')
            c = '\n';
    const std::string b = std::string(rt::clip(trimLeft(buttons)));
    int answer = 0;
    if (b.empty() || allDigits(b)) {
        // Digits are a sum of flags, so "6" asks for Yes and No (2 + 4); empty or "0" falls back
        // to 1, OK. Any other text is split into captions, where the default button is counted
        // from 1 and therefore raised to at least 1.
        int flags = b.empty() ? 1 : int(textNumber(b));
        if (flags <= 0)
            flags = 1;
        answer = rt::message(shown, std::string(caption), iconOf(icon), flags, defaultButton);
    } else {
        answer = rt::message(shown, std::string(caption), iconOf(icon), rt::splitText(b, '|'),
                             defaultButton <= 0 ? 1 : defaultButton);
    }
    return std::to_string(answer);
}

std::string MsgTime(std::string_view text, std::string_view title, std::string_view time)
{
    return TextWindow("MT", text, title, time);
}

std::string Sleep(std::string_view milliseconds)
{
    // A text without a leading number reads as 0, so it causes no pause, just as a negative one
    // does.
    const long ms = textNumber(milliseconds);
    if (ms > 0)
        rt::sleep(int(ms));
    return {};
}

std::string ToASCOEM(std::string_view mode, std::string_view text)
{
    const std::string m(rt::clip(trimLeft(upperText(mode))));
    const std::string t = rt::firstChars(text, 65535);
    // The word is accepted in Latin and in Cyrillic letters, which look alike. Example: "А" is
    // byte 0x80 in CP866, and CP1251 reads that byte as "Ђ", so "Ђ" is the result; the other
    // branch turns "Ђ" back into "А".
    if (m == "OEM" || m == "ОЕМ")
        return rt::cp1251ToUtf8(convert(t, "UTF-8", "CP866"));
    return convert(rt::utf8ToCp1251(t), "CP866", "UTF-8");
}

int oleControl(std::string_view object, int digits)
{
    const std::string ref(rt::clip(trimLeft(object)));
    if (allDigits(ref))
        return int(textNumber(ref));
    // "OLE_3" gives "3" and so control 1103. For "OLE_12" the width matters: one digit reads 1 and
    // gives 1101, two digits read 12, which is above 9 and gives 0.
    const std::string part = rt::charSlice(ref, 4, std::size_t(digits));
    if (!allDigits(std::string(rt::clip(part))))
        return 0;
    const long n = textNumber(part);
    return n >= 1 && n <= 9 ? int(1100 + n) : 0;
}

std::string oleINIT(std::string_view className)
{
    const std::string name(rt::clip(trimLeft(className)));
    if (name.empty()) {
        jobState().ERR = "Нет имени объекта";
        return {};
    }
    // Kind 0 is allowed in mode 0 alone, so every test mode ends here with the refusal text.
    if (RuntimeOnly(0))
        return jobState().ERR;
    std::string error = "Err: oleINIT " + name;
    jobState().ERR = error;
    return error;
}

namespace {
// The checks oleSET, oleGEX and oleKILL share; an empty result lets the call go on.
std::string oleChecks(std::string_view object, const std::string_view* operation, int digits)
{
    if (rt::clip(trimLeft(object)).empty())
        return "Нет имени объекта";
    if (operation && rt::clip(trimLeft(*operation)).empty())
        return "Нет имени операции!";
    // An empty result means "go on", so a refusal without a message is passed as one blank, which
    // the callers turn back into an empty text.
    if (RuntimeOnly(0))
        return jobState().ERR.empty() ? std::string(" ") : jobState().ERR;
    if (oleControl(object, digits) == 0)
        return "Er=" + std::string(object);
    return {};
}
} // namespace

std::string oleSET(std::string_view object, std::string_view property, std::string_view)
{
    if (std::string r = oleChecks(object, &property, 2); !r.empty())
        return r == " " ? std::string() : r;
    return "Err: oleSET " + std::string(rt::clip(trimLeft(object)));
}

std::string oleGEX(std::string_view object, std::string_view property)
{
    if (std::string r = oleChecks(object, &property, 2); !r.empty())
        return r == " " ? std::string() : r;
    return "Err: oleGEX " + std::string(rt::clip(trimLeft(object)));
}

std::string oleKILL(std::string_view object)
{
    if (std::string r = oleChecks(object, nullptr, 1); !r.empty())
        return r == " " ? std::string() : r;
    return "Err: oleKILL " + std::string(rt::clip(trimLeft(object)));
}

} // namespace lib
