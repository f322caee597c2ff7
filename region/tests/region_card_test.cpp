// The region card through its window: an insert away from the federal centre with a region
// present ends unseen, the centre adds one, the look-up takes the classifier's region, and an
// unchanged change completes.
#include "region/tests/region_fixture.h"

using namespace regiontest;
using lib::WindowDriver;

namespace region_card_test {

// The title of the classifier's window that "?BUTTON1" of the card opens.
constexpr const char* Regions =
    "ОКАТО - Общероссийский классификатор объектов административно-территориального деления (регионы)";

// The card's look-up copies a region from the classifier S2OKATO into AA_R1. Moscow is the one
// region stored at the start, which makes the insert in the first test a second one.
class RegionCard : public RegionFixture {
protected:
    void SetUp() override
    {
        RegionFixture::SetUp();
        seed("AA_R1",
             {{{"AAR1:GAI", "77"}, {"AAR1:OKATO1", "45"}, {"AAR1:NAME", "Москва"}, {"AAR1:ОKER", "X"}}});
        // It joins the two classifier records of the fixture. By name it comes between Москва and
        // Санкт-Петербург and so is row 2 of the look-up. Its Y differs from the X of the stored
        // card, which shows whether the look-up touches that field.
        seed("S2OKATO", {{{"S2:OKATO1", "46"},
                          {"S2:GAI", "50"},
                          {"S2:NAME", "Московская обл."},
                          {"S2:OKATO2", "1"},
                          {"S2:CENTR", "Красногорск"},
                          {"S2:ОKER", "Y"}}});
    }

    // The card of the stored region 45/77 for a change, as the tree calls it with the record read.
    static rt::Procedure changeRegion(std::shared_ptr<Outcome> out)
    {
        return [out] {
            data::TableDirectory("", "AA_R1", 1, 0);
            rt::TableCopy& t = table("AA_R1");
            t.record().clear();
            t.record().setText("AAR1:OKATO1", "45");
            t.record().setText("AAR1:GAI", "77");
            // The read goes by both codes, 45 and 77, and has to succeed before request 2, which
            // works on the record in the buffer.
            EXPECT_EQ(t.get(t.description().keyIndex("AAR1:KKOD")), 0);
            glo::thread().REQUEST = 2;
            lib::callProcedure("UPAA_R1");
            out->response = glo::thread().RESPONSE;
            data::TableDirectory("", "AA_R1", 0, 0);
        };
    }
};

TEST_F(RegionCard, AwayFromTheCentreASecondRegionIsNotAdded)
{
    glo::setLevel(glo::Level::REGION);
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "UPAA_R1", 1, ""));
    // No window will open to wait for, so the driver runs until the response leaves its initial
    // -1.
    driver.runUntil([&] { return out->response >= 0; });
    EXPECT_EQ(out->response, 2);
    EXPECT_TRUE(driver.windowTitles().empty());
    EXPECT_EQ(stored("AA_R1", "AAR1:KNAME", {"AAR1:NAME"}).size(), 1u);
}

// At the centre the same request opens the card although a region is already stored.
TEST_F(RegionCard, TheCentreAddsARegionThroughTheLookUp)
{
    glo::setLevel(glo::Level::CENTER);
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "UPAA_R1", 1, ""));
    auto card = driver.window("Добавление записи");
    card.press("?BUTTON1");
    driver.window(Regions).choose("?List", 2).press("?Select");
    EXPECT_EQ(card.value("?AAR1:NAME"), "Московская обл.");
    card.press("?OK");
    EXPECT_EQ(out->response, 1);
    // The name, both codes, the second OKATO code and the centre all come from the look-up. Moscow
    // was seeded without the last two, so its row ends in empty parts.
    EXPECT_EQ(
        stored("AA_R1", "AAR1:KNAME", {"AAR1:NAME", "AAR1:GAI", "AAR1:OKATO1", "AAR1:OKATO2", "AAR1:CENTR"}),
        (std::vector<std::string>{"Москва|77|45||", "Московская обл.|50|46|1|Красногорск"}));
}

TEST_F(RegionCard, TheLookUpLeavesTheOtherCodeAndAnUnchangedChangeCompletes)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(changeRegion(out));
    auto card = driver.window("Редактирование записи");
    EXPECT_EQ(card.value("?AAR1:NAME"), "Москва");
    // OK without any edit still has to end with the response 1 and not as a cancel.
    card.press("?OK");
    EXPECT_EQ(out->response, 1);

    // A fresh Outcome starts at -1 again, so the 1 of the first call cannot pass for the second.
    auto again = std::make_shared<Outcome>();
    driver.start(changeRegion(again));
    auto second = driver.window("Редактирование записи");
    second.press("?BUTTON1");
    driver.window(Regions).choose("?List", "Московская обл.").press("?Select");
    second.press("?OK");
    EXPECT_EQ(again->response, 1);
    // The look-up replaced the name, the code and the centre but left X in place of the
    // classifier's Y. There is one row, so Moscow's record was changed and no second one added.
    EXPECT_EQ(stored("AA_R1", "AAR1:KNAME", {"AAR1:NAME", "AAR1:GAI", "AAR1:ОKER", "AAR1:CENTR"}),
              (std::vector<std::string>{"Московская обл.|50|X|Красногорск"}));
}

} // namespace region_card_test
