// The consumables and characteristics tabs of the device catalogue: the kind's characteristics
// added once each, one added, the order of characteristics exchanged within the product, the units
// per row, and the tabs away from the centre.
#include "catalogue/tests/catalogue_fixture.h"

#include "runtime/windows/window.h"

using namespace cataloguetest;

namespace detailtabstest {

// Opens the device catalogue and works its consumables and characteristics tabs, comparing the
// lists on screen with the R1X rows read while the window is open. SetUp seeds two products, of
// which only the first has a kind, and starts the call last. A derived fixture can change the
// level through level() and add records through seedMore(), both of which take effect before the
// window opens. The tests end with ?Close and driver.run(), which finish the call that SetUp
// began.
constexpr const char* Title = "Медицинские изделия";

class Details : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        glo::process().LEVEL = level();
        seed("R1PROD",
             {{{"PRO:SYSMT", "1"}, {"PRO:NAME", "Аппарат"}}, {{"PRO:SYSMT", "2"}, {"PRO:NAME", "Бинт"}}});
        // Product 2 has no row here on purpose: AProductWithoutAKindGetsNothing relies on it.
        seed("DV", {{{"DV:SYSMT", "1"}, {"DV:V", "5"}}});
        seed("BX", {{{"BX:SYSID", "31"}, {"BX:NAME", "Масса"}, {"BX:ENAME", "Weight"}},
                    {{"BX:SYSID", "32"}, {"BX:NAME", "Длина"}, {"BX:ENAME", "Length"}},
                    {{"BX:SYSID", "33"}, {"BX:NAME", "Объем"}, {"BX:ENAME", "Volume"}}});
        // The kind 5 has the characteristics 31 and 32. Number 33 is not among them, though
        // product 1 already has it, so additions from the kind can be told from what was there.
        seed("BB4X", {{{"B4X:V", "5"}, {"B4X:PP", "1"}, {"B4X:SYSID", "31"}},
                      {{"B4X:V", "5"}, {"B4X:PP", "2"}, {"B4X:SYSID", "32"}}});
        seed("S7ED", {{{"S7:COD", "7"}, {"S7:ED", "кг"}, {"S7:EED", "kg"}}});
        // Both unit codes of the first row are 7, which S7ED turns into "кг" and "kg" in columns 4
        // and 6. The row of product 2 is a neighbour in key order that no action on product 1 may
        // touch.
        seed("R1X",
             {{{"R1X:SYSMT", "1"}, {"R1X:PP", "1"}, {"R1X:SYSID", "33"}, {"R1X:COD", "7"}, {"R1X:CODU", "7"}},
              {{"R1X:SYSMT", "2"}, {"R1X:PP", "1"}, {"R1X:SYSID", "31"}}});
        seed("RASH", {{{"RAS:SYSMT", "1"}, {"RAS:NPP", "1"}, {"RAS:NAME", "Бумага"}}});
        // Runs before the call below, so the added records are there when the window first fills
        // its lists.
        seedMore();
        driver.start(call(out, {.procedure = "BRPRODSERT", .label = "R1PROD"}));
    }
    virtual void seedMore() {}
    void TearDown() override
    {
        glo::process().LEVEL.clear();
        CatalogueFixture::TearDown();
    }
    virtual const char* level() const { return "CENTER"; }
    // Used in place of the base's function while the catalogue is open; the reading runs on a
    // thread of the driver and must be over when driver.start returns.
    std::vector<std::string> stored(const std::string& label, const std::string& key,
                                    const std::vector<std::string>& fields)
    {
        std::vector<std::string> out;
        driver.start([&] { out = storedHere(label, key, fields); });
        return out;
    }
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
};

TEST_F(Details, TheKindsCharacteristicsAreAddedOnce)
{
    auto w = driver.window(Title);
    w.choose("?List", 1);
    w.choose("?SHEET2", "Расходные материалы");
    EXPECT_EQ(column(w, "?Consumables", 2), std::vector<std::string>{"Бумага"});
    w.choose("?SHEET2", "Характеристики");
    EXPECT_EQ(column(w, "?Characteristics", 2), std::vector<std::string>{"Объем"});
    EXPECT_EQ(column(w, "?Characteristics", 4), std::vector<std::string>{"кг"});
    EXPECT_EQ(column(w, "?Characteristics", 6), std::vector<std::string>{"kg"});
    EXPECT_EQ(column(w, "?KindCharacteristics", 2), (std::vector<std::string>{"Масса", "Длина"}));
    // ?BAD adds the selected row only, Длина (32), at the next position 2. ?BADA then adds what is
    // still missing, Масса (31), at 3, and its second press finds nothing left to add.
    w.choose("?KindCharacteristics", 2).press("?BAD");
    w.press("?BADA");
    w.press("?BADA");
    EXPECT_EQ(stored("R1X", "R1X:KXPP", {"R1X:SYSMT", "R1X:PP", "R1X:SYSID"}),
              (std::vector<std::string>{"1|1|33", "1|2|32", "1|3|31", "2|1|31"}));
    EXPECT_EQ(column(w, "?Characteristics", 2), (std::vector<std::string>{"Объем", "Длина", "Масса"}));
    w.press("?Close");
    driver.run();
}

TEST_F(Details, AProductWithoutAKindGetsNothing)
{
    auto w = driver.window(Title);
    // The tab is chosen before the product, so the list of the kind's characteristics also has to
    // follow a change of product while it is in view.
    w.choose("?SHEET2", "Характеристики").choose("?List", 2);
    EXPECT_EQ(w.rowCount("?KindCharacteristics"), 0);
    w.press("?BADA");
    // Both products keep exactly their seeded rows: ?BADA must not fall back on the kind of
    // product 1.
    EXPECT_EQ(stored("R1X", "R1X:KXPP", {"R1X:SYSMT", "R1X:SYSID"}),
              (std::vector<std::string>{"1|33", "2|31"}));
    w.press("?Close");
    driver.run();
}

// Gives product 1 a second characteristic, 31 at position 2, because an exchange needs two rows.
class DetailsAtRegion : public Details {
protected:
    const char* level() const override { return "REGION"; }
    void seedMore() override { seed("R1X", {{{"R1X:SYSMT", "1"}, {"R1X:PP", "2"}, {"R1X:SYSID", "31"}}}); }
};

// The order of characteristics changes at every level; the first one up and the last one down
// stay where they are, and another product's characteristic is never taken.
TEST_F(DetailsAtRegion, CharacteristicsMoveWithinTheProduct)
{
    auto w = driver.window(Title);
    w.choose("?List", 1).choose("?SHEET2", "Характеристики");
    for (const char* hidden : {"?CharacteristicInsert", "?CharacteristicDelete", "?BADA", "?BAD",
                               "?ConsumableInsert", "?ConsumableDelete"})
        EXPECT_TRUE(w.hidden(hidden)) << hidden;
    // Both presses are at an edge of the list. After the last row of product 1 the key order goes
    // on to the row of product 2, and the move down must stop before it.
    w.choose("?Characteristics", 1).press("?CharacteristicUp");
    w.choose("?Characteristics", 2).press("?CharacteristicDown");
    EXPECT_EQ(stored("R1X", "R1X:KXPP", {"R1X:SYSMT", "R1X:PP", "R1X:SYSID"}),
              (std::vector<std::string>{"1|1|33", "1|2|31", "2|1|31"}));
    // Here there is a neighbour above: 31 and 33 exchange positions 1 and 2, while product 2 keeps
    // its row.
    w.choose("?Characteristics", 2).press("?CharacteristicUp");
    EXPECT_EQ(stored("R1X", "R1X:KXPP", {"R1X:SYSMT", "R1X:PP", "R1X:SYSID"}),
              (std::vector<std::string>{"1|1|31", "1|2|33", "2|1|31"}));
    w.press("?Close");
    driver.run();
}

} // namespace detailtabstest
