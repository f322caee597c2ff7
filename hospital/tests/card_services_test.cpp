// The device card's tab "Работы и услуги" on the hospital fixture: the device's services per shift,
// the classifier tree with the card's row texts, adding only a service not yet listed, the list's
// buttons calling the services form, and the read-only card.
#include "hospital/tests/card_tab_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hospital::card_services_tests {
namespace {

constexpr const char* Tab = "Работы и услуги";
constexpr const char* Services = "?Q:BR:1";
constexpr const char* Tree = "?Q:BR:6";

struct ServiceCall {
    long request;
    std::string service; // SMU3:ID of the buffer the form takes a new service from
    std::string record;  // AA16:ID of the record buffer
};

class CardServicesTest : public hospital::testing::CardTabTest {
protected:
    static inline std::vector<ServiceCall> serviceCalls;

    void SetUp() override
    {
        CardTabTest::SetUp();
        serviceCalls.clear();
        lib::registerProcedure("UPAA16", [] {
            const auto text = [](const char* t, const char* field) {
                rt::Record& r = DeviceWindowTest::table(t).record();
                return std::string(rt::clip(r.text(r.description().fieldIndex(field))));
            };
            serviceCalls.push_back({glo::thread().REQUEST, text("SMU3", "SMU3:ID"), text("AA16", "AA16:ID")});
            glo::thread().RESPONSE = 2;
        });
        seed("SMU0", {{{"SMU0:BUKVA", "A"}, {"SMU0:NAME", "Лечение"}}});
        seed("SMU1", {{{"SMU1:BUKVA", "A"}, {"SMU1:TYP", "1"}, {"SMU1:NAME", "Процедуры"}}});
        seed("SMU2",
             {{{"SMU2:BUKVA", "A"}, {"SMU2:TYP", "1"}, {"SMU2:CLA", "2"}, {"SMU2:NAME", "Ингаляции"}}});
        seed("SMU3", {{{"SMU3:BUKVA", "A"},
                       {"SMU3:TYP", "1"},
                       {"SMU3:CLA", "2"},
                       {"SMU3:VID", "3"},
                       {"SMU3:NAME", "Ингаляция"},
                       {"SMU3:ID", "S3"}},
                      {{"SMU3:BUKVA", "A"},
                       {"SMU3:TYP", "1"},
                       {"SMU3:CLA", "2"},
                       {"SMU3:VID", "4"},
                       {"SMU3:NAME", "Небулайзер"},
                       {"SMU3:ID", "S4"}}});
        seed("AA16", {{{"AA16:IDMT", "D9"}, {"AA16:ID", "S3"}, {"AA16:KOLU", "2"}},
                      {{"AA16:IDMT", "D8"}, {"AA16:ID", "S4"}, {"AA16:KOLU", "5"}}});
    }

    lib::DriverWindow open(long request, const std::string& title)
    {
        return CardTabTest::open(request, title, Tab);
    }

    // Opens the classifier down to its services: root, section, class, subclass, two services.
    static void expandAll(lib::DriverWindow& card)
    {
        for (int row : {2, 3, 4})
            card.expand(Tree, row);
    }
};

TEST_F(CardServicesTest, ServicesOfTheDeviceBesideTheClassifier)
{
    auto card = open(glo::request::Change, "Редактирование записи");
    EXPECT_EQ(card.rows(Services),
              (std::vector<std::vector<std::string>>{{"2", "A.01.002.0003  Ингаляция", "S3", "S3"}}));
    expandAll(card);
    std::vector<std::string> tree;
    for (int row = 1; row <= card.rowCount(Tree); ++row)
        tree.push_back(card.cell(Tree, row, 1));
    EXPECT_EQ(tree, (std::vector<std::string>{"Работы и услуги (РУ)", "A Лечение", "01  Процедуры",
                                              "02  Ингаляции", "0003  Ингаляция", "0004  Небулайзер"}));
    card.press("?Cancel");
}

TEST_F(CardServicesTest, OnlyAServiceNotYetListedIsAdded)
{
    auto card = open(glo::request::Change, "Редактирование записи");
    expandAll(card);
    // The root, the section, the class, the subclass and the service already listed add nothing.
    for (int row : {1, 2, 3, 4, 5}) {
        card.choose(Tree, row).press("?BINS:2");
        EXPECT_TRUE(serviceCalls.empty()) << row;
    }
    card.choose(Tree, 6).press("?BINS:2");
    ASSERT_EQ(serviceCalls.size(), 1u);
    EXPECT_EQ(serviceCalls[0].request, glo::request::Insert);
    EXPECT_EQ(serviceCalls[0].service, "S4");
    EXPECT_EQ(serviceCalls[0].record, "");
    card.press("?Cancel");
}

// "Найти" over the service names: the services found green under their open parents, the button
// red while the search holds; an empty search shows the whole tree open again.
TEST_F(CardServicesTest, FindShowsTheServicesFoundGreen)
{
    auto card = open(glo::request::Change, "Редактирование записи");
    const auto tree = [&] {
        std::vector<std::string> rows;
        for (int row = 1; row <= card.rowCount(Tree); ++row)
            rows.push_back(card.cell(Tree, row, 1));
        return rows;
    };
    card.press("?BFIND");
    driver->window("Поисковое выражение").type("?Text", "Небулайзер").press("?Find");
    EXPECT_EQ(tree(), (std::vector<std::string>{"Работы и услуги (РУ)", "A Лечение", "01  Процедуры",
                                                "02  Ингаляции", "0004  Небулайзер"}));
    EXPECT_EQ(card.window().cellStyle(card.number(Tree), 5, 1).background, 65280);
    EXPECT_EQ(card.textColour("?BFIND"), 16711680);
    card.press("?BFIND");
    driver->window("Поисковое выражение").press("?All");
    EXPECT_EQ(tree().size(), 6u);
    EXPECT_EQ(card.textColour("?BFIND"), 0);
    card.press("?Cancel");
}

TEST_F(CardServicesTest, ChangeAndDeleteCallTheFormOnTheSelectedService)
{
    auto card = open(glo::request::Change, "Редактирование записи");
    card.choose(Services, 1).press("?BCHAN:2").press("?BDEL:2");
    ASSERT_EQ(serviceCalls.size(), 2u);
    EXPECT_EQ(serviceCalls[0].request, glo::request::Change);
    EXPECT_EQ(serviceCalls[0].record, "S3");
    EXPECT_EQ(serviceCalls[1].request, glo::request::Delete);
    EXPECT_EQ(serviceCalls[1].record, "S3");
    card.press("?Cancel");
}

TEST_F(CardServicesTest, ReadOnlyCardHidesTheButtons)
{
    expectReadOnly(Tab, {"?BINS:2", "?BCHAN:2", "?BDEL:2"}, Services, 1);
}

} // namespace
} // namespace hospital::card_services_tests
