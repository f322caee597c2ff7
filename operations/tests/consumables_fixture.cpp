/*
 * Builds field values for the consumables' tests and prepares the program around them. The row
 * builders only return values, so a test may seed them or set them in a record itself, as prime
 * does. SetUp runs before each test.
 */
#include "operations/tests/consumables_fixture.h"

#include "app/program_parts.h"
#include "data/directory/table_directory.h"
#include "library/globals/globals.h"
#include "runtime/data/record_buffer.h"

namespace operations::testing {

// An empty department also leaves AN0:NAME empty, which makes an invoice that belongs to no
// department.
Values invoice(const std::string& id, const std::string& department, long day, long number)
{
    return {{"AN0:ID", id},
            {"AN0:IDO", department},
            {"AN0:DT", std::to_string(day)},
            {"AN0:NS", std::to_string(number)},
            {"AN0:NAME", department.empty() ? "" : "Хирургия"}};
}

Values line(const std::string& invoice, long number, const std::string& quantity, const std::string& sum,
            const std::string& used)
{
    return {{"AN1:ID", invoice},       {"AN1:PS", std::to_string(number)},
            {"AN1:NAME", "Электроды"}, {"AN1:MARK", "ЭО-1"},
            {"AN1:IZGOT", "Завод"},    {"AN1:STRANA", "RU"},
            {"AN1:ED", "шт"},          {"AN1:KOL", quantity},
            {"AN1:CENA", sum},         {"AN1:KOLI", used},
            {"AN1:VID", "Электроды"}};
}

std::string trimmed(const std::string& text)
{
    // For "  7 " both the first and the last non-blank are at 2, so the length is 2 - 2 + 1 = 1.
    // Blanks alone give npos, which substr would answer by throwing.
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void prime(const std::string& label, const Values& values)
{
    data::TableDirectory("", label, 1, 0);
    rt::Record& r = testdata::table(label).record();
    // Fields that values does not name stay cleared instead of keeping what the buffer held
    // before.
    r.clear();
    for (const auto& [field, value] : values)
        r.setText(field, value);
}

void ConsumablesTest::SetUp()
{
    setUp(app::programParts());
    glo::process().LEVEL = "LPU";
}

} // namespace operations::testing
