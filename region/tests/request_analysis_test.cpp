// The analysis of requests (TRPLAN) through its window: the requested devices under their
// hospitals, each with what the regional table prescribes over the hospital's departments, what the
// hospital has of the kind without the request itself, and the devices of other kinds linked to it.
#include "region/tests/region_fixture.h"

#include "runtime/values/text.h"

using namespace regiontest;
using lib::WindowDriver;

namespace request_analysis_test {

constexpr const char* Window = "Анализ заявок";

// The prescribed number is found in steps. The unit's type and the department's kind pick a table
// in F12, the capacity picks a level in F121, and F13 with F131 give the quantity for the device's
// kind at that level. The data give Больница 1 departments that pass these steps and some that
// drop out on the way.
class RequestAnalysis : public RegionFixture {
protected:
    void SetUp() override
    {
        RegionFixture::SetUp();
        glo::setLevel(glo::Level::REGION);
        seed("AA_R1", {{{"AAR1:GAI", "77"}, {"AAR1:OKATO1", "45"}, {"AAR1:NAME", "Москва"}}});
        // The hospitals carry the code 200, so Центральный is the row above them; Столица with the
        // code 100 has none and does not appear.
        seed("S23OKATOR", {{{"S23:OKATO1", "45"},
                            {"S23:GAI", "77"},
                            {"S23:OKATO2", "200"},
                            {"S23:NAME", "Центральный"},
                            {"S23:LVL", "2"}},
                           {{"S23:OKATO1", "45"},
                            {"S23:GAI", "77"},
                            {"S23:OKATO2", "100"},
                            {"S23:NAME", "Столица"},
                            {"S23:LVL", "1"}}});
        seed("AA1", {hospital("H1", "Больница 1"), hospital("H2", "Больница 2")});
        // Both units belong to Больница 1, with the types 5 and 6. Больница 2 has no units or
        // devices and still gets its row.
        seed("AA10", {{{"AA10:ID", "H1"}, {"AA10:IDF", "U1"}, {"AA10:TLPU", "5"}},
                      {{"AA10:ID", "H1"}, {"AA10:IDF", "U2"}, {"AA10:TLPU", "6"}}});
        // Two departments whose tables prescribe 2 each at their levels, one whose capacity matches
        // no level, one whose table does not hold the kind.
        seed("AA11", {department("U1", "D1", "3", "25", "1"), department("U1", "D2", "4", "5", "2"),
                      department("U2", "D3", "3", "60", "1"), department("U2", "D4", "7", "5", "2")});
        // The tables are found by region, unit type and department kind: D1 leads to R3, D2 to R4,
        // D3 to R6 and D4 to R7.
        seed("F12", {{{"F12:R", "77"}, {"F12:T", "5"}, {"F12:D", "3"}, {"F12:ID", "R3"}},
                     {{"F12:R", "77"}, {"F12:T", "5"}, {"F12:D", "4"}, {"F12:ID", "R4"}},
                     {{"F12:R", "77"}, {"F12:T", "6"}, {"F12:D", "3"}, {"F12:ID", "R6"}},
                     {{"F12:R", "77"}, {"F12:T", "6"}, {"F12:D", "7"}, {"F12:ID", "R7"}}});
        // MAX is padded to four characters, which makes the order as text the same as the order as
        // numbers. D1 with the capacity 25 fits under 30 and D2 with 5 under 10, but D3 with 60 is
        // above both 10 and 20 of R6.
        seed("F121", {{{"F121:ID", "R3"}, {"F121:MAX", "  30"}, {"F121:IDM", "L3"}},
                      {{"F121:ID", "R4"}, {"F121:MAX", "  10"}, {"F121:IDM", "L4"}},
                      {{"F121:ID", "R6"}, {"F121:MAX", "  10"}, {"F121:IDM", "L6"}},
                      {{"F121:ID", "R6"}, {"F121:MAX", "  20"}, {"F121:IDM", "L6B"}}});
        seed("F13", {kind("5", "3", "100", "K3"), kind("5", "4", "100", "K4"), kind("6", "3", "100", "K6"),
                     kind("6", "7", "200", "K7")});
        // Levels L3 and L4 give 2 each, the 4 expected in the tree. The 7s belong to D3's table:
        // if its capacity were taken for the highest level, the figure would be 11.
        seed("F131", {{{"F131:IDV", "K3"}, {"F131:ID", "L3"}, {"F131:KOL", "2"}},
                      {{"F131:IDV", "K4"}, {"F131:ID", "L4"}, {"F131:KOL", "2"}},
                      {{"F131:IDV", "K6"}, {"F131:ID", "L6"}, {"F131:KOL", "7"}},
                      {{"F131:IDV", "K6"}, {"F131:ID", "L6B"}, {"F131:KOL", "7"}}});
        // AA15:PR1 decides the part a device plays: 2 is shown as "Заявлено", 3 as "Подтверждено",
        // 1 is a present device and 9 a group. DSBAL is filled for the removed ones. G9 has the
        // kind 100 as well, so counting it would raise the present figure from 2 to 3.
        seed("AA15", {device("REQ1", "D1", "Аппарат А", "X", "100", {{"AA15:PR1", "2"}}),
                      device("REQ2", "D2", "Аппарат Б", "Y", "100", {{"AA15:PR1", "3"}}),
                      device("P1", "D1", "Аппарат В", "Z", "100", {{"AA15:PR1", "1"}}),
                      device("P2", "D2", "Аппарат Г", "Z", "100", {{"AA15:DSBAL", "80000"}}),
                      device("L1", "D1", "Монитор", "M", "200", {{"AA15:KOL", "2"}}),
                      device("L2", "D2", "Монитор 2", "M", "200", {{"AA15:DSBAL", "80000"}}),
                      device("G9", "D4", "Набор", "N", "100", {{"AA15:PR1", "9"}}),
                      device("REQ3", "D4", "Монитор 3", "W", "200", {{"AA15:PR1", "2"}})});
        // A link joins a device to a record of F13 and not to a request, so L1, linked to K3,
        // counts for both requests of the kind 100.
        seed("AA15V", {{{"AA15V:IDO", "D1"}, {"AA15V:IDMT", "L1"}, {"AA15V:ID", "K3"}},
                       {{"AA15V:IDO", "D2"}, {"AA15V:IDMT", "L2"}, {"AA15V:ID", "K4"}}});
    }

    static Values hospital(const std::string& id, const std::string& name)
    {
        return {{"AA1:ID", id},
                {"AA1:NAME", name},
                {"AA1:OKATO1", "45"},
                {"AA1:GAI", "77"},
                {"AA1:OKATO2", "200"}};
    }
    static Values department(const std::string& unit, const std::string& id, const std::string& kind,
                             const std::string& capacity, const std::string& order)
    {
        return {{"AA11:IDF", unit},
                {"AA11:IDO", id},
                {"AA11:CODOID", kind},
                {"AA11:MO", capacity},
                {"AA11:PP", order}};
    }
    static Values kind(const std::string& t, const std::string& d, const std::string& v,
                       const std::string& id)
    {
        return {{"F13:R", "77"}, {"F13:T", t}, {"F13:D", d}, {"F13:V", v}, {"F13:ID", id}};
    }
    // The extra fields go in after the defaults, so a field given twice ends with the later value:
    // L1 passes AA15:KOL as 2 over the default 1.
    static Values device(const std::string& id, const std::string& department, const std::string& name,
                         const std::string& model, const std::string& kind, Values more)
    {
        Values v = {{"AA15:IDMT", id}, {"AA15:IDO", department}, {"AA15:NAMEMT", name}, {"AA15:MODEL", model},
                    {"AA15:V", kind},  {"AA15:KOL", "1"},        {"AA15:IDLPU", "H1"}};
        v.insert(v.end(), more.begin(), more.end());
        return v;
    }

    // Every row as its text and its four figures, blanks around the figures removed.
    static std::vector<std::string> shown(lib::DriverWindow& w)
    {
        std::vector<std::string> out;
        for (int r = 1; r <= w.rowCount("?Q:BR"); ++r) {
            std::string row = w.cell("?Q:BR", r, 1);
            // The bars are added for empty figures too, so a row without figures ends in "||||"
            // and a figure in the wrong column shows up.
            for (int c = 2; c <= 5; ++c)
                row += "|" + std::string(rt::trimBlanksAndTabs(w.cell("?Q:BR", r, c)));
            out.push_back(row);
        }
        return out;
    }
};

TEST_F(RequestAnalysis, EachRequestIsSetAgainstTheTableOverItsHospitalsDepartments)
{
    WindowDriver driver;
    driver.start([] { lib::callProcedure("TRPLAN"); });
    auto w = driver.window(Window);
    // The row count is taken anew on each pass, so rows opened by one expansion are reached and
    // expanded in their turn, down to the last level.
    for (int r = 1; r <= w.rowCount("?Q:BR"); ++r)
        w.expand("?Q:BR", r);
    // REQ1: 2 + 2 prescribed (D3 matches no level, D4's table lacks the kind); present P1 and the
    // other request REQ2, not REQ1 itself nor the removed P2; linked L1 (2), not the removed L2.
    // The group G9 is not listed; "Тр.замены" stays blank.
    EXPECT_EQ(shown(w),
              (std::vector<std::string>{"     Р Е Г И О Н А Л Ь Н Ы Й   Ц Е Н Т Р||||", "Москва||||",
                                        "Центральный||||", "Больница 1||||", "Заявлено. Аппарат А X|4|2|2|",
                                        "Подтверждено. Аппарат Б Y|4|2|2|", "Заявлено. Монитор 3 W||||",
                                        "Больница 2||||"}));
    // The 8 equals the number of rows listed above, the root included.
    EXPECT_EQ(w.text("?SREC"), "Развернуто: 8");
    // Row 5 is the first request, Аппарат А.
    EXPECT_EQ(w.window().rowIcon(w.number("?Q:BR"), 5), 4);
    w.press("?CLOSE");
    EXPECT_FALSE(w.isOpen());
}

// The root's text depends on the level alone: the data are those of the test above, where the
// level REGION gives the regional centre. The root is row 1, so nothing has to be expanded.
TEST_F(RequestAnalysis, AtExactlyCentreTheRootNamesTheFederalCentre)
{
    glo::setLevel(glo::Level::CENTER);
    WindowDriver driver;
    driver.start([] { lib::callProcedure("TRPLAN"); });
    auto w = driver.window(Window);
    EXPECT_EQ(w.cell("?Q:BR", 1, 1), "     Ф Е Д Е Р А Л Ь Н Ы Й   Ц Е Н Т Р");
    w.press("?CLOSE");
}

} // namespace request_analysis_test
