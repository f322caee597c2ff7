#include "library/dialogs/job_state.h"

#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

#include <QString>

namespace lib {

JobState& jobState()
{
    return rt::threadLocal<JobState>();
}

bool RuntimeOnly(int kind)
{
    JobState& job = jobState();
    job.ERR.clear();
    bool refused = false;
    switch (job.testMode) {
    case 0:
        refused = false;
        break;
    case 1:
        refused = kind == 1 || kind == 3;
        break;
    case 2:
        refused = kind >= 1 && kind <= 3;
        break;
    default:
        refused = true;
        break;
    }
    if (refused)
        job.ERR = kind == 0 ? "Runtime only !" : "Runtime only. или TESt1 !";
    return refused;
}

std::string upperText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toUpper().toStdString();
}

std::string lowerText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString();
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
        if (value > 100000000000L)
            break;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

namespace {
std::string namedKey(std::string_view name)
{
    return rt::firstChars(upperText(name), 256);
}
} // namespace

std::string TS_(std::string_view name, std::string_view value)
{
    auto& named = jobState().named;
    const std::string key = namedKey(name);
    if (std::string_view(rt::clip(key)) == "FREE") {
        named.clear();
        return {};
    }
    if (std::string_view(rt::clip(key)) == "REC" && value.empty())
        return std::to_string(named.size());
    if (!value.empty()) {
        std::string kept = rt::firstChars(value, 64000);
        named[key] = kept;
        return kept;
    }
    auto it = named.find(key);
    if (it == named.end())
        return {};
    std::string stored = std::move(it->second);
    named.erase(it);
    return stored;
}

void removeNamed(std::string_view name)
{
    jobState().named.erase(namedKey(name));
}

std::string ParamValue(std::string_view text)
{
    std::string t;
    t.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            t += ' ';
            ++i;
        } else {
            t += text[i];
        }
    }
    std::string left = trimLeft(t);
    if (rt::clip(left).empty())
        return {};
    if (left[0] == '<' && left.find("</") == std::string::npos)
        return {};
    return left;
}

} // namespace lib
