// The administrative actions through their window: the incidents of a device newest first with
// their actions, a device gone from the equipment listed with a blank header, the header of the
// current incident, and the incident returned in selection mode.
#include "region/tests/region_fixture.h"

using namespace regiontest;
using lib::WindowDriver;

namespace administrative_actions_test {

constexpr const char* Window = "Административные воздействия";

// The rows are built so that a single fixture covers the joined and the missing cases: device M1
// hangs on department D1, building U1 and hospital H1, while the incident of ZZ has no AA15 row to
// join.
class AdministrativeActions : public RegionFixture {
protected:
    void SetUp() override
    {
        RegionFixture::SetUp();
        seed(
            "AA1",
            {{{"AA1:ID", "H1"}, {"AA1:NAME", "Больница 1"}, {"AA1:RNAME", "Москва"}, {"AA1:RANAME", "ЦАО"}}});
        seed("AA10", {{{"AA10:ID", "H1"}, {"AA10:IDF", "U1"}, {"AA10:NAME", "Корпус 1"}}});
        seed("AA11", {{{"AA11:IDF", "U1"}, {"AA11:IDO", "D1"}, {"AA11:NAME", "Терапия"}}});
        seed("AA15", {{{"AA15:IDMT", "M1"},
                       {"AA15:IDO", "D1"},
                       {"AA15:NAMEMT", "Аппарат"},
                       {"AA15:MODEL", "А-1"},
                       {"AA15:NAMEPR", "Завод"}}});
        // The dates are chosen to show the order. 80050 of ZZ lies between the two dates of M1 and
        // still comes third in the list, so rows are grouped by device first and run newest first
        // only within a device.
        seed("AA3", {{{"AA3:IDMT", "M1"}, {"AA3:DATNS", "80000"}, {"AA3:KOD1", "1"}},
                     {{"AA3:IDMT", "M1"}, {"AA3:DATNS", "80100"}, {"AA3:KOD1", "2"}},
                     {{"AA3:IDMT", "ZZ"}, {"AA3:DATNS", "80050"}, {"AA3:KOD1", "3"}}});
        // Only the incident of 80000 gets an action. The one of 80100 must still be listed, with
        // its action cells blank.
        seed("AA_RO2",
             {{{"RO2:IDMT", "M1"}, {"RO2:DATNS", "80000"}, {"RO2:KOR", "Изъять"}, {"RO2:UPR", "Приказ"}}});
    }
};

TEST_F(AdministrativeActions, IncidentsOfADeviceComeNewestFirstWithTheirActions)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "BRAA_RO2", 0, ""));
    auto w = driver.window(Window);
    ASSERT_EQ(w.rowCount("?Q:BR"), 3);
    // The code is shown right-aligned in three characters, so KOD1 "2" reads as two blanks and a
    // 2.
    EXPECT_EQ(w.cell("?Q:BR", 1, 2), "  2");
    EXPECT_EQ(w.cell("?Q:BR", 1, 3), "");
    EXPECT_EQ(w.cell("?Q:BR", 2, 2), "  1");
    EXPECT_EQ(w.cell("?Q:BR", 2, 3), "Изъять");
    EXPECT_EQ(w.cell("?Q:BR", 2, 4), "Приказ");
    EXPECT_EQ(w.cell("?Q:BR", 3, 5), "ZZ");
    EXPECT_TRUE(w.hidden("?BSEL"));
    w.choose("?Q:BR", 1);
    EXPECT_EQ(w.text("?AA1:RNAME"), "Москва");
    EXPECT_EQ(w.text("?AA1:RANAME"), "ЦАО");
    EXPECT_EQ(w.text("?AA1:NAME"), "Больница 1");
    EXPECT_EQ(w.text("?AA15:NAMEMT"), "Аппарат");
    EXPECT_EQ(w.text("?AA15:MODEL"), "А-1");
    EXPECT_EQ(w.text("?AA15:NAMEPR"), "Завод");
    // Row 3 is chosen after row 1 has filled the header, so values left over from M1 would be
    // caught here.
    w.choose("?Q:BR", 3);
    for (const char* h :
         {"?AA1:RNAME", "?AA1:RANAME", "?AA1:NAME", "?AA15:NAMEMT", "?AA15:MODEL", "?AA15:NAMEPR"})
        EXPECT_EQ(w.text(h), "") << h;
    w.press("?CLOSE");
    EXPECT_EQ(out->response, 2);
}

TEST_F(AdministrativeActions, ChangeOpensTheIncidentWithItsActions)
{
    auto seen = std::make_shared<std::vector<std::string>>();
    // Stands in for the incident's form and notes the request with the AA3 key it finds in the
    // buffer. This works only if the window has loaded the chosen row before the call.
    lib::registerProcedure("UPAA3RO2", [seen] {
        seen->push_back(std::to_string(glo::thread().REQUEST) + "|" + fieldText(table("AA3"), "AA3:IDMT") +
                        "|" + fieldText(table("AA3"), "AA3:DATNS"));
        glo::thread().RESPONSE = 2;
    });
    WindowDriver driver;
    driver.start([] { lib::callProcedure("BRAA_RO2"); });
    auto w = driver.window(Window);
    w.choose("?Q:BR", 2).press("?BCHAN");
    w.choose("?Q:BR", 1).press("?BDEL");
    // Row 2 is the older incident, changed with request 2; row 1 is the newer one, deleted with
    // request 3.
    EXPECT_EQ(*seen, (std::vector<std::string>{"2|M1|80000", "3|M1|80100"}));
    w.press("?CLOSE");
}

TEST_F(AdministrativeActions, SelectionReturnsTheIncident)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "BRAA_RO2", 4, "", {}, "AA3", {"AA3:IDMT", "AA3:DATNS"}));
    auto w = driver.window(Window);
    EXPECT_FALSE(w.hidden("?BSEL"));
    // No ?CLOSE follows: selecting ends the window itself, and the response is 1 instead of the 2
    // that closing gives.
    w.choose("?Q:BR", 2).press("?BSEL");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["AA3:IDMT"], "M1");
    EXPECT_EQ(out->fields["AA3:DATNS"], "80000");
}

} // namespace administrative_actions_test
