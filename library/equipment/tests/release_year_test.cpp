// The year of release a device's text names, as a table of the texts the card takes and of others.
#include "library/equipment/release_year.h"

#include <gtest/gtest.h>

namespace lib {
namespace {

TEST(ReleaseYear, TheYearTheTextNames)
{
    struct Case {
        const char* text;
        long year;
    };
    for (const Case c : {Case{"2019", 2019}, Case{"2019      ", 2019}, Case{"  2019", 2019},
                         Case{"15.06.2010", 2010}, Case{"05.03.2024", 2024}, Case{"2010a", 2010}, Case{"", 0},
                         Case{"abc", 0}, Case{"15-06-2010", 15}, Case{"2019.5", 2019}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(releaseYear(c.text), c.year);
    }
}

} // namespace
} // namespace lib
