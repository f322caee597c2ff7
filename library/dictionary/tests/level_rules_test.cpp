// The level rules of the list shape over the installation levels: the buttons they hide, and the
// insert and delete they refuse from the list's keys and popup menu; and a form read-only at its
// level, called by name for an insert or a delete, writing nothing.
#include "library/dictionary/dictionary.h"
#include "library/dictionary/tests/data_folder.h"

#include "library/registry/procedure_registry.h"
#include "runtime/threads/events.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace shapetest;

namespace level_rules_test {

constexpr const char* Levels[] = {"LPU", "REGION", "REGION1", "CENTER", "CENTER1"};

// Risk classes whose form has no view rule: what the list lets through reaches the table.
lib::DictionaryDescription unguardedRisks(lib::BrowseLevelRule rule)
{
    lib::DictionaryDescription d = risks();
    d.form.viewRule = lib::ViewRule::None;
    d.levelRule = rule;
    d.levelTestInCallback = false; // the rule alone refuses
    return d;
}

class LevelRules : public DataFolder {
protected:
    void SetUp() override
    {
        DataFolder::SetUp();
        seed("S5RISK", {{{"S5:KOD", "1"}, {"S5:NAME", "I"}}, {{"S5:KOD", "2"}, {"S5:NAME", "IIa"}}});
    }
    void TearDown() override
    {
        lib::clearProcedures();
        DataFolder::TearDown();
    }
};

// Per level, in the order of Levels: "h" insert and delete hidden and refused, "-" shown.
struct ListCase {
    const char* name;
    lib::BrowseLevelRule rule;
    const char* hidden;
    const char* changeText; // where hidden
};

std::ostream& operator<<(std::ostream& out, const ListCase& c)
{
    return out << c.name;
}

const ListCase listCases[] = {
    {"Centre", lib::BrowseLevelRule::ViewOnly, "hhh-h", "Просмотр"},
    {"Reg", lib::BrowseLevelRule::Reg, "-hh--", "Изменить"},
    {"CentreAndHospital", lib::BrowseLevelRule::ViewOnlyAwayFromCentreAndHospital, "-hh-h", "Просмотр"},
    {"None", lib::BrowseLevelRule::None, "-----", "Изменить"},
};

class ListLevelRules : public LevelRules, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListLevelRules, KeysAndPopupMenuWriteNothingWhereTheButtonsAreHidden)
{
    const ListCase c = GetParam();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(Levels[i]);
        glo::process().LEVEL = Levels[i];
        const bool hidden = c.hidden[i] == 'h';
        auto d = std::make_shared<lib::DictionaryDescription>(unguardedRisks(c.rule));
        lib::WindowDriver driver;
        driver.start([d] { lib::runDictionaryBrowse(*d); });
        auto w = driver.window("Классы");
        EXPECT_EQ(w.hidden("?Insert"), hidden);
        EXPECT_EQ(w.hidden("?Delete"), hidden);
        EXPECT_EQ(w.text("?Change"), hidden ? c.changeText : "Изменить");
        w.choose("?List", 1).key("?List", rt::key::Insert);
        if (!hidden)
            driver.window("Добавление записи").press("?Cancel");
        if (!hidden)
            driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "Нет",
                                 "Подтвердите удаление");
        w.key("?List", rt::key::Delete);
        driver.verifyScriptDone();
        EXPECT_EQ(w.rowMenu("?List", 1), (std::vector<std::string>{"Добавить", "Изменить", "Удалить"}));
        EXPECT_EQ(w.rowMenuOffers("?List", 1, "Добавить"), !hidden);
        EXPECT_EQ(w.rowMenuOffers("?List", 1, "Удалить"), !hidden);
        EXPECT_TRUE(w.rowMenuOffers("?List", 1, "Изменить"));
        EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{"Классы"});
        EXPECT_EQ(driver.messagesShown().size(), hidden ? 0u : 1u);
        w.press("?Close");
        EXPECT_EQ(stored("S5RISK", "S5:KNUM", {"S5:KOD"}), (std::vector<std::string>{"1", "2"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, ListLevelRules, ::testing::ValuesIn(listCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A form called by name with an insert or delete request where its view rule leaves it read-only
// at the level: nothing is asked, shown or written, and the response is 0.
struct ByNameCase {
    const char* name;
    lib::ViewRule rule;
    const char* refused; // per level, in the order of Levels
};

std::ostream& operator<<(std::ostream& out, const ByNameCase& c)
{
    return out << c.name;
}

const ByNameCase byNameCases[] = {
    {"Level", lib::ViewRule::Level, "xxx-x"},
    {"Reg", lib::ViewRule::Reg, "-xx--"},
};

class FormsByName : public LevelRules, public ::testing::WithParamInterface<ByNameCase> {};

TEST_P(FormsByName, InsertAndDeleteWriteNothingWhereTheFormIsReadOnly)
{
    const ByNameCase c = GetParam();
    auto d = std::make_shared<lib::DictionaryDescription>(unguardedRisks(lib::BrowseLevelRule::None));
    d->form.viewRule = c.rule;
    lib::registerProcedure("UPTESTRISK", [d] { lib::runDictionaryForm(*d); });
    for (int i = 0; i < 5; ++i) {
        if (c.refused[i] != 'x')
            continue;
        for (long request : {1L, 3L}) {
            SCOPED_TRACE(std::string(Levels[i]) + (request == 1 ? " insert" : " delete"));
            glo::process().LEVEL = Levels[i];
            auto response = std::make_shared<long>(-1);
            lib::WindowDriver driver;
            driver.start([request, response] {
                data::TableDirectory("", "S5RISK", 1, 0);
                rt::TableCopy& t = table("S5RISK");
                t.record().clear();
                t.record().setText("S5:KOD", "1");
                t.get(t.description().keyIndex("S5:KNUM"));
                glo::thread().REQUEST = request;
                lib::callProcedure("UPTESTRISK");
                *response = glo::thread().RESPONSE;
                data::TableDirectory("", "S5RISK", 0, 0);
            });
            EXPECT_TRUE(driver.windowTitles().empty());
            EXPECT_TRUE(driver.messagesShown().empty());
            EXPECT_EQ(*response, 0);
        }
    }
    EXPECT_EQ(stored("S5RISK", "S5:KNUM", {"S5:KOD"}), (std::vector<std::string>{"1", "2"}));
}

INSTANTIATE_TEST_SUITE_P(Rules, FormsByName, ::testing::ValuesIn(byNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace level_rules_test
