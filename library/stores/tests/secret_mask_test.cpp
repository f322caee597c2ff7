/*
 * Checks how parameter values are masked for display and how a record is laid out as clipboard
 * text. Both work on plain values or an unopened record, so no store or program thread is needed.
 */
#include "library/stores/secret_mask.h"

#include "library/stores/library_tables.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_description.h"

#include <gtest/gtest.h>

namespace lib {
namespace {

struct MaskCase {
    const char* name;
    const char* value;
    const char* shown;
};

// PASSW is masked whole, one star per character and not per byte, with trailing blanks dropped.
// SERVER hides only its fourth comma part, or the value after PWD= or Password=. Other names,
// PASSWORD among them, are shown as they are.
TEST(SecretMask, PasswordsNeverShowInClear)
{
    static constexpr MaskCase cases[] = {
        {"PASSW", "секрет", "******"},
        {" passw ", "abc  ", "***"},
        {"SERVER", "srv,db,sa,topsecret", "srv,db,sa,*********"},
        {"SERVER", "srv,db,sa,pw,extra", "srv,db,sa,**,extra"},
        {"SERVER", "srv,db", "srv,db"},
        {"SERVER", "Driver={FreeTDS};Server=h;PWD=pa;ss;UID=u", "Driver={FreeTDS};Server=h;PWD=**;ss;UID=u"},
        {"SERVER", "DSN=x; Password=qwerty;Database=d", "DSN=x; Password=******;Database=d"},
        {"EXCEL", "/usr/bin/localc", "/usr/bin/localc"},
        {"PASSWORD", "visible", "visible"},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(shownParameterValue(c.name, c.value), c.shown) << c.name << " " << c.value;
}

TEST(SecretMask, TheClipboardTextHasFullWidthFieldsAndAMaskedValue)
{
    rt::Record r(libraryTable(PROPS));
    r.clear();
    r.setText("P_:NAME", "PASSW");
    r.setText("P_:DSC", "Пароль");
    r.setText("P_:FRM", "@S20");
    r.setText("P_:VAL", "1234");
    const std::string text = parameterClipboardText(r);
    // The name is padded to 32 characters, the description to 64 and the picture to 20, so the
    // value starts at position 126 counted from zero.
    EXPECT_EQ(text, std::string("PASSW") + std::string(27, ' ') + "Пароль" + std::string(58, ' ') +
                        std::string(10, ' ') + "@S20" + std::string(16, ' ') + "****");
}

} // namespace
} // namespace lib
