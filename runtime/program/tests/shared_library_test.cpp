/*
 * Runs SharedLibrary against the system's dynamic linker: one lookup that succeeds, then a failed
 * load and a failed lookup.
 */
#include "runtime/program/shared_library.h"

#include <gtest/gtest.h>

namespace {

TEST(SharedLibrary, FindsTheFunctionsOfALibraryLoadedOnDemand)
{
    rt::SharedLibrary maths("libm.so.6");
    ASSERT_TRUE(maths.loaded()) << maths.error();
    auto cosine = maths.function<double (*)(double)>("cos");
    // An ASSERT, because the next line calls through this pointer.
    ASSERT_NE(cosine, nullptr) << maths.error();
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_TRUE(maths.error().empty());
}

TEST(SharedLibrary, SaysWhatIsMissing)
{
    struct Case {
        const char* name;
        const char* library;
        const char* function;
    };
    const Case cases[] = {
        {"a library that is not installed", "libyarven-no-such-library.so.1", "cos"},
        {"a function the library does not have", "libm.so.6", "yarven_no_such_function"},
    };
    for (const Case& c : cases) {
        rt::SharedLibrary library(c.library);
        // For the first case the load has already failed, so this returns nullptr without reaching
        // dlsym and the load's message remains.
        EXPECT_EQ(library.function<void (*)()>(c.function), nullptr) << c.name;
        EXPECT_FALSE(library.error().empty()) << c.name;
    }
}

} // namespace
