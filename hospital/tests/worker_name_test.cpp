// A worker's name with initials, with and without a first name and a patronymic.
#include "hospital/worker_name.h"

#include <gtest/gtest.h>

namespace {

// The three parts as stored, possibly padded with blanks, and the joined name expected from them.
struct NameCase {
    const char* surname;
    const char* name;
    const char* patronymic;
    const char* stored;
};

class WorkerName : public ::testing::TestWithParam<NameCase> {};

// Each part must be trimmed before it is judged, so one made of blanks counts as missing.
TEST_P(WorkerName, SurnameWithInitials)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(hospital::workerName(c.surname, c.name, c.patronymic), c.stored);
}

// A patronymic is used just when there is a first name: without one the surname stands alone. The
// dots come with the second initial, so a lone first initial has none, "Иванов И" against "Иванов
// И.П.".
INSTANTIATE_TEST_SUITE_P(Names, WorkerName,
                         ::testing::Values(NameCase{"Иванов", "Иван", "Петрович", "Иванов И.П."},
                                           NameCase{"Иванов   ", "Иван  ", "Петрович", "Иванов И.П."},
                                           NameCase{"Иванов", "Иван", "", "Иванов И"},
                                           NameCase{"Иванов", "Иван", "   ", "Иванов И"},
                                           NameCase{"Иванов", "", "Петрович", "Иванов"},
                                           NameCase{"Иванов  ", " ", "", "Иванов"},
                                           NameCase{"Smith", "John", "Q", "Smith J.Q."},
                                           NameCase{"", "", "", ""}));

} // namespace
