// The size a benchmark runs at, when the environment asks for another than its own, and the
// figures printed beside its ratios: the count grouped by thousands and the process's peak memory.
#pragma once

#include <sys/resource.h>

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

namespace bench {

// The count the environment variable gives (a whole number above zero), or the default.
inline int sizeFromEnvironment(const char* variable, int fallback)
{
    const char* text = std::getenv(variable);
    if (!text)
        return fallback;
    const std::string_view v(text);
    int n = 0;
    const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n);
    return error == std::errc() && end == v.data() + v.size() && n > 0 ? n : fallback;
}

// "1,000,000" for 1000000.
inline std::string grouped(long n)
{
    std::string digits = std::to_string(n);
    for (auto i = std::ptrdiff_t(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(std::size_t(i), ",");
    return digits;
}

// The peak resident memory of this process so far, in KiB.
inline long peakKilobytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace bench
