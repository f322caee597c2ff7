// The composition tabs of the device catalogue: built-in instruments, components and sets added at
// the end of their owner's order, duplicates and the product itself refused, deletes, quantities,
// moves, and the tabs away from the centre.
#include "catalogue/tests/catalogue_fixture.h"

#include "runtime/windows/window.h"

using namespace cataloguetest;

namespace compositiontabtest {

// Opens the device catalogue and edits its composition tabs, reading the link tables while the
// window is still open. SetUp seeds the products and starts the call, so a test begins by taking
// the window by its title and has to end with ?Close and driver.run(). The lookups return whatever
// `chosen` names, which addEach sets before each press. A derived fixture changes the level by
// overriding level(), which SetUp asks before the window opens.
constexpr const char* Title = "Медицинские изделия";

class Composition : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        glo::process().LEVEL = level();
        seed("R1PROD", {{{"PRO:SYSMT", "1"}, {"PRO:NAME", "Аппарат"}},
                        {{"PRO:SYSMT", "2"}, {"PRO:NAME", "Бинт"}},
                        {{"PRO:SYSMT", "3"}, {"PRO:NAME", "Зонд"}}});
        seed("R1REGCI", {{{"RCI:REGNUM", "ГР 1"}, {"RCI:NAME", "Манометр"}},
                         {{"RCI:REGNUM", "ГР 2"}, {"RCI:NAME", "Термометр"}}});
        // Reads `chosen` when the button is pressed, not when it is registered, so one
        // registration serves a whole series of additions. The get by key fills in the rest of the
        // record, and the response 1 reports a choice.
        lib::registerProcedure("BRR1REGCI", [this] {
            rt::TableCopy& t = table("R1REGCI");
            t.record().clear();
            t.record().setText("RCI:REGNUM", chosen);
            t.get(t.description().keyIndex("RCI:KREGNUM"));
            glo::thread().RESPONSE = 1;
        });
        lib::registerProcedure("BRAPROD1", [this] {
            rt::TableCopy& t = table("APROD");
            t.record().clear();
            t.record().setText("AP:SYSMT", chosen);
            t.get(t.description().keyIndex("AP:KSYSMT"));
            glo::thread().RESPONSE = 1;
        });
        // Last in SetUp: the level, the records and the lookups must be in place before the
        // catalogue runs.
        driver.start(call(out, {.procedure = "BRPRODSERT", .label = "R1PROD"}));
    }
    void TearDown() override
    {
        glo::process().LEVEL.clear();
        CatalogueFixture::TearDown();
    }
    virtual const char* level() const { return "CENTER"; }
    // Hides the base's function of the same name so that the tables are read on a thread of the
    // driver during the catalogue's call. The result is a local filled by reference, so
    // driver.start has to finish the reading before it returns.
    std::vector<std::string> stored(const std::string& label, const std::string& key,
                                    const std::vector<std::string>& fields)
    {
        std::vector<std::string> out;
        driver.start([&] { out = storedHere(label, key, fields); });
        return out;
    }
    // The choice is set before the press because the lookup runs within it. The same strings serve
    // as registration numbers or as product numbers, depending on the button.
    void addEach(lib::DriverWindow& w, const char* button, const std::vector<std::string>& choices)
    {
        for (const std::string& c : choices) {
            chosen = c;
            w.press(button);
        }
    }
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
    std::string chosen;
};

TEST_F(Composition, BuiltInInstrumentsTakeTheNextPositionAndADuplicateIsRefused)
{
    auto w = driver.window(Title);
    w.choose("?List", 1).choose("?SHEET2", "Встроенные СИ");
    // The third choice repeats the first and must be refused, leaving ГР 2 at position 1 and ГР 1
    // at position 2, each with the quantity 1.
    addEach(w, "?LinkAdd", {"ГР 2", "ГР 1", "ГР 2"});
    EXPECT_EQ(stored("R2CIZM", "VC:KPP", {"VC:SYSNMT", "VC:PP", "VC:REGNUM", "VC:KOL"}),
              (std::vector<std::string>{"1|1|ГР 2|1", "1|2|ГР 1|1"}));
    EXPECT_EQ(column(w, "?Links", 3), (std::vector<std::string>{"Термометр", "Манометр"}));
    w.choose("?Links", 2).type("?LinkQuantity", "3");
    EXPECT_EQ(stored("R2CIZM", "VC:KPP", {"VC:KOL"}), (std::vector<std::string>{"1", "3"}));
    // Moving up exchanges the positions of two neighbours, so ГР 1 becomes row 1 and is the one
    // deleted next.
    w.choose("?Links", 2).press("?LinkUp");
    EXPECT_EQ(stored("R2CIZM", "VC:KPP", {"VC:PP", "VC:REGNUM"}),
              (std::vector<std::string>{"1|ГР 1", "2|ГР 2"}));
    w.choose("?Links", 1).press("?LinkDelete");
    EXPECT_EQ(stored("R2CIZM", "VC:KPP", {"VC:REGNUM"}), std::vector<std::string>{"ГР 2"});
    w.press("?Close");
    driver.run();
}

TEST_F(Composition, ComponentsAndSetsRefuseTheProductItself)
{
    auto w = driver.window(Title);
    w.choose("?List", 1).choose("?SHEET2", "Комплектующие"); // Аппарат
    // Product 1 is the owner itself and the second 2 is a duplicate. Neither takes up a position:
    // 2 and 3 get 1 and 2.
    addEach(w, "?LinkAdd:2", {"1", "2", "3", "2"});
    EXPECT_EQ(stored("R2COMPL", "COM:KPP", {"COM:SYSNCOM", "COM:PP", "COM:SYSNIZD"}),
              (std::vector<std::string>{"1|1|2", "1|2|3"}));
    EXPECT_EQ(column(w, "?Links:2", 3), (std::vector<std::string>{"Бинт", "Зонд"}));
    w.choose("?List", 2).choose("?SHEET2", "К изделиям"); // Бинт: part of Аппарат's set; now also of Зонд
    EXPECT_EQ(column(w, "?Links:3", 2), std::vector<std::string>{"Аппарат"});
    // On this tab the selected product is the component and the chosen one the owner. Бинт is
    // refused to itself; Зонд receives it at position 1, because positions are counted for each
    // owner separately.
    addEach(w, "?LinkAdd:3", {"2", "3"});
    EXPECT_EQ(stored("R2COMPL", "COM:KPP", {"COM:SYSNCOM", "COM:PP", "COM:SYSNIZD"}),
              (std::vector<std::string>{"1|1|2", "1|2|3", "3|1|2"}));
    // Row 1 is the owner Аппарат, so only its link to Бинт goes; its link to Зонд stays.
    w.choose("?Links:3", 1).press("?LinkDelete:3");
    EXPECT_EQ(stored("R2COMPL", "COM:KPP", {"COM:SYSNCOM", "COM:SYSNIZD"}),
              (std::vector<std::string>{"1|3", "3|2"}));
    w.press("?Close");
    driver.run();
}

class CompositionAtRegion : public Composition {
protected:
    const char* level() const override { return "REGION"; }
};

TEST_F(CompositionAtRegion, TheEditingControlsAreHidden)
{
    auto w = driver.window(Title);
    for (const char* hidden :
         {"?LinkAdd", "?LinkDelete", "?LinkQuantity", "?LinkUp", "?LinkDown", "?LinkAdd:2", "?LinkDelete:2",
          "?LinkQuantity:2", "?LinkUp:2", "?LinkDown:2", "?LinkAdd:3", "?LinkDelete:3", "?LinkQuantity:3"})
        EXPECT_TRUE(w.hidden(hidden)) << hidden;
    // These two stay visible, unlike the controls that add, delete, move or set quantities.
    EXPECT_FALSE(w.hidden("?LinkChange"));
    EXPECT_FALSE(w.hidden("?LinkChange:2"));
    w.press("?Close");
    driver.run();
}

} // namespace compositiontabtest
