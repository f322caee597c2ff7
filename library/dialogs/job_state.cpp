/*
 * Keeps one run state per thread and builds the message text, the test mode and the named strings
 * on it, next to a few text readers. The functions that touch that state reach it through
 * runState, so what one leaves the next one on the same thread finds. T_ passes its writes to TS_,
 * which asks RuntimeOnly and then hands over to keepNamed; a direct call of keepNamed skips that
 * guard. RuntimeOnly empties ERR on entry, so a caller that needs the earlier text must read it
 * first.
 */
#include "library/dialogs/job_state.h"

#include "runtime/expressions/bindings.h"
#include "runtime/expressions/value.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

namespace lib {

bool NameLess::operator()(const std::string& a, const std::string& b) const
{
    return rt::compareText(a, b) < 0;
}

namespace {

std::string namedKey(std::string_view name)
{
    return std::string(rt::clip(rt::firstChars(rt::upperText(name), 255)));
}

void resetErrors()
{
    ERR_("1");
}

} // namespace

RunState& runState()
{
    if (rt::ProgramThread* thread = rt::currentThread())
        return thread->local<RunState>();
    thread_local RunState own;
    return own;
}

JobState& jobState()
{
    return runState().job;
}

void setERR(std::string_view text)
{
    jobState().ERR = rt::fixedCString(text, 1001);
}

const std::string& ERR()
{
    return jobState().ERR;
}

std::string pendingError()
{
    const rt::Bindings& scope = rt::currentBindings();
    if (scope.errorCode() == 0)
        return {};
    return rt::numberText(std::int64_t(scope.errorCode())) + " " + scope.errorText();
}

std::string ERR_(std::string_view clear)
{
    std::string result = pendingError();
    rt::currentBindings().clearError();
    if (!rt::blank(clear))
        setERR("");
    return result;
}

std::string TmpERR(std::string_view reset)
{
    // Copied before setERR, because ERR() returns a reference to the very string that is emptied
    // next.
    std::string result = rt::firstChars(ERR(), 254);
    setERR("");
    if (!rt::blank(reset))
        rt::currentBindings().clearError();
    return result;
}

void setTestMode(int mode)
{
    runState().testMode = mode;
}

int testMode()
{
    return runState().testMode;
}

bool RuntimeOnly(int kind)
{
    setERR("");
    const int mode = testMode();
    // Refusal is the default, so a mode outside 0 to 2 allows nothing. Kind 0 passes in mode 0
    // alone, and kind 2 is refused in mode 1, which stops TS_ there.
    bool mayAct = false;
    if (mode == 0)
        mayAct = true;
    else if (mode == 1)
        mayAct = kind == 1 || kind == 3;
    else if (mode == 2)
        mayAct = kind >= 1 && kind <= 3;
    if (mayAct)
        return false;
    setERR(kind == 0 ? "Runtime only !" : "Runtime only. или TESt1 !");
    return true;
}

std::string keepNamed(std::string_view name, std::string_view value)
{
    auto& named = runState().named;
    const std::string key = namedKey(name);
    if (key == "FREE") {
        named.clear();
        return {};
    }
    if (key == "REC")
        return rt::numberText(std::int64_t(named.size()));
    auto it = named.find(key);
    if (it != named.end()) {
        if (rt::blank(value)) {
            // Moved out first, as erase destroys the stored string.
            std::string old = std::move(it->second);
            named.erase(it);
            return old;
        }
        it->second = rt::firstChars(value, NamedValueWidth);
        return it->second;
    }
    // Reached for each name not yet stored, even when a value is about to be added: a first store
    // resets the pending error, an overwrite does not.
    resetErrors();
    if (rt::blank(value))
        return {};
    return named.emplace(key, rt::firstChars(value, NamedValueWidth)).first->second;
}

void removeNamed(std::string_view name)
{
    runState().named.erase(namedKey(name));
}

std::string TS_(std::string_view name, std::string_view value)
{
    if (RuntimeOnly(2))
        return ERR();
    return keepNamed(name, value);
}

std::string T_(std::string_view name, std::string_view value)
{
    // A read does not go through RuntimeOnly, so it works in every test mode and leaves ERR alone
    // when the name is found. "FREE" is a plain name here: T_("FREE", "") empties nothing, while
    // T_("FREE", "x") reaches keepNamed and clears the store.
    if (rt::blank(value)) {
        auto& named = runState().named;
        auto it = named.find(namedKey(name));
        if (it != named.end())
            return it->second;
        resetErrors();
        return {};
    }
    if (rt::upperText(rt::clip(trimLeft(value))) == "CLEAR")
        return TS_(name, "");
    return TS_(name, value);
}

std::string RecToTS(rt::BoundRecord* record, std::string_view prefix)
{
    for (int n = 0;; ++n) {
        const std::string key = std::to_string(n);
        // Blank entries "0" and "1" do not end the walk; from "2" on the first blank one does.
        // With "0", "2", "3" and "5" stored, it stops at "4" and "5" stays.
        if (rt::blank(T_(key, "")) && n > 1)
            break;
        TS_(key, "");
    }
    if (!record)
        return {};
    const std::string wanted = rt::upperText(prefix);
    int k = 0;
    rt::Value v;
    for (int f = 0; f < record->fieldCount(); ++f) {
        if (!rt::blank(prefix)) {
            const std::string label = rt::upperText(record->fieldLabel(f));
            if (label.compare(0, wanted.size(), wanted) != 0)
                continue;
        }
        // Counted before the blank test, so a blank field uses up its number: "a", "", "c" go to
        // "1" and "3". Fields the prefix excludes use up none.
        ++k;
        record->getField(f, v);
        const std::string text = rt::valueText(v);
        if (!rt::blank(text))
            TS_(std::to_string(k), text);
    }
    return {};
}

std::string ParamValue(std::string_view text)
{
    bool blankOnly = true; // blanks and CR LF pairs only
    for (std::size_t i = 0; i < text.size() && blankOnly; ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        else
            blankOnly = text[i] == ' ';
    }
    if (blankOnly)
        return {};
    // The loop above found a character that is not a blank, so the search succeeds and rest is not
    // empty. Leading CR LF pairs stay in the result.
    const std::string_view rest = text.substr(text.find_first_not_of(' '));
    if (rest.front() == '<' && rest.find("</") == std::string_view::npos)
        return {};
    return std::string(rest);
}

std::string trimLeft(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    return std::string(text.substr(i));
}

long textNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Keeps the multiplication from overflowing a 64-bit long: the value ends at 1000000000009
        // at most, and further digits are dropped.
        if (value > 100000000000L)
            break;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

} // namespace lib
