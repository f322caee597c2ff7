// What a run of the tests must have. A test that needs something a machine may lack (a PostgreSQL
// server of its own, the right to mount) skips where it is missing, saying why. A run that must
// have it says so by an environment variable set and not empty (.ci/run sets each one where its
// machine has the thing), and there the test fails instead, saying why: in CI it cannot pass by
// skipping.
//
//   YARVEN_END_WITHOUT(mounted, "YARVEN_MOUNT_REQUIRED", "the right to mount", "mount: " << why);
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace testrun {

// Whether this run must have what variable stands for.
inline bool required(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

// A variable set to value (unset for none) for one scope, and put back as it was.
class VariableSetting {
public:
    VariableSetting(const char* variable, const char* value) : variable_(variable)
    {
        if (const char* was = std::getenv(variable))
            saved_ = was;
        set(value);
    }
    ~VariableSetting() { set(saved_ ? saved_->c_str() : nullptr); }
    VariableSetting(const VariableSetting&) = delete;
    VariableSetting& operator=(const VariableSetting&) = delete;

private:
    void set(const char* value) const
    {
        if (value)
            setenv(variable_, value, 1);
        else
            unsetenv(variable_);
    }
    const char* variable_;
    std::optional<std::string> saved_;
};

// What the start of a test (start, ending by YARVEN_END_WITHOUT where the thing is missing) reports
// in either run: where variable says the run must have the thing, one failure whose message holds
// failText; elsewhere one skip whose message holds skipText.
inline void expectEndsAsTheRunRequires(const char* variable, const std::function<void()>& start,
                                       const std::string& failText, const std::string& skipText)
{
    struct Run {
        const char* value;
        ::testing::TestPartResult::Type type;
        const std::string& text;
    };
    for (const Run& run : {Run{"1", ::testing::TestPartResult::kFatalFailure, failText},
                           Run{nullptr, ::testing::TestPartResult::kSkip, skipText}}) {
        SCOPED_TRACE(run.value ? "the run must have it" : "the run may do without it");
        const VariableSetting setting(variable, run.value);
        ::testing::TestPartResultArray results;
        {
            const ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            start();
        }
        ASSERT_EQ(results.size(), 1);
        const ::testing::TestPartResult& result = results.GetTestPartResult(0);
        EXPECT_EQ(result.type(), run.type) << result.message();
        EXPECT_NE(std::string(result.message()).find(run.text), std::string::npos) << result.message();
    }
}

} // namespace testrun

// Ends the test where available is false: a failure where the run must have what is needed
// (variable set), else a skip; both say what is needed and why it is missing (why is streamed).
#define YARVEN_END_WITHOUT(available, variable, needed, why)                                                 \
    if (!(available)) {                                                                                      \
        if (testrun::required(variable))                                                                     \
            GTEST_FAIL() << "this run must have " << (needed) << " (" << (variable) << " is set), and here " \
                         << why;                                                                             \
        GTEST_SKIP() << "this test needs " << (needed) << ", and here " << why;                              \
    }
