// The kind form UPBB4 and the forms of a group and a subgroup: numbering of a new record, the level
// rule, the lookups, the cancelled insert, the deleted mark, a refused write, and the group tree
// TRBB4SEL that calls the group forms.
#include "standards/tests/kinds_fixture.h"

#include "library/testing/window_driver.h"

#include <gtest/gtest.h>

using namespace kindstest;

namespace {

// The button that answers the two error windows in these tests, the one for a refused write and
// the one for a refused delete.
constexpr int WarningOk = 6;

class KindForm : public ::testing::Test, protected KindsFixture {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }

    // UPBB4 with the request on the kind with that code (0: a blank buffer).
    void open(long request, int code)
    {
        Values buffer;
        if (code)
            buffer = {{"BB4:V", std::to_string(code)}};
        driver.start(call(out, {.procedure = "UPBB4",
                                .request = request,
                                .label = "BB4",
                                .buffer = buffer,
                                .readBy = code ? "BB4:KVID" : "",
                                .read = {"BB4:V"}}));
    }

    // The rows come in code order, which lets the tests take the newest kind with back() and kind
    // n of the six seeded ones at index n - 1.
    static std::vector<std::string> kinds() { return stored("BB4", "BB4:KVID", {"BB4:V", "BB4:NAME"}); }

    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
    lib::WindowDriver driver;
};

struct NumberCase {
    const char* name;
    std::vector<int> codes;
    const char* next;
};

class KindNumbers : public KindForm, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(KindNumbers, ANewKindTakesTheLastCodePlusOne)
{
    std::vector<Values> seeded;
    for (int code : GetParam().codes)
        seeded.push_back(kind(code, "Вид " + std::to_string(code), 0, 0));
    if (!seeded.empty())
        seed("BB4", seeded);
    open(1, 0);
    auto form = driver.window("Добавление записи");
    form.type("?BB4:NAME", "Новый вид");
    form.press("?OK");
    EXPECT_EQ(out->response, 1);
    const auto all = kinds();
    // The key orders by code, so the new kind is last: after 1, 2, 5, 9 and 17 it is 18, not the
    // free 3.
    EXPECT_EQ(all.back(), std::string(GetParam().next) + "|Новый вид");
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindNumbers,
                         ::testing::Values(NumberCase{"EmptyTable", {}, "1"},
                                           NumberCase{"AfterGaps", {1, 2, 5, 9, 17}, "18"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LevelCase {
    const char* level;
    bool edits;
};

class KindLevels : public KindForm, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(KindLevels, OnlyTheCentreEditsAKind)
{
    seedKinds();
    glo::process().LEVEL = GetParam().level;
    open(2, 1);
    const std::string title = GetParam().edits ? "Редактирование записи" : "Просмотр";
    auto form = driver.window(title);
    EXPECT_EQ(form.hidden("?OK"), !GetParam().edits);
    EXPECT_EQ(form.value("?BB4:NAME"), "Аппарат рентгеновский");
    form.press("?Cancel");
    EXPECT_EQ(out->response, 2);
}

// CENTER1 begins like CENTER but does not edit, so the level has to be compared whole and not by
// its beginning.
INSTANTIATE_TEST_SUITE_P(Kinds, KindLevels,
                         ::testing::Values(LevelCase{"CENTER", true}, LevelCase{"CENTER1", false},
                                           LevelCase{"REGION", false}, LevelCase{"LPU", false}),
                         [](const auto& info) { return std::string(info.param.level); });

TEST_F(KindForm, LookupsCopyOnlyAChoiceAndShowItsName)
{
    seedKinds();
    seed("S5RISK", {{{"S5:KOD", "1"}, {"S5:NAME", "Класс I"}}, {{"S5:KOD", "2"}, {"S5:NAME", "Класс IIa"}}});
    auto primed = std::make_shared<std::string>();
    // The answer is shared with the lookup registered below, so that the test can change its
    // response between two presses: first 2, as for a cancel, then 1, as for a choice.
    auto answer = std::make_shared<long>(2);
    lib::registerProcedure("BRS5RISK", [primed, answer] {
        *primed = fieldText(table("S5RISK"), "S5:KOD");
        // The buffer moves to class 2 even when the response is 2. A form that copied the code
        // without looking at RESPONSE would then show 2 after the first press, and one that took
        // the class name from the moved record would show the wrong name.
        table("S5RISK").record().setText("S5:KOD", "2");
        glo::thread().RESPONSE = *answer;
    });
    // Kind 7 follows the six kinds of seedKinds, so it is the last row stored. It starts with risk
    // class 1, replacing kind 2 and subgroup 1 of group 1, and each of the three lookups changes
    // one of these.
    seed("BB4", {{{"BB4:V", "7"},
                  {"BB4:NAME", "С риском"},
                  {"BB4:KODRISC", "1"},
                  {"BB4:CODZAM", "2"},
                  {"BB4:GR", "1"},
                  {"BB4:PGR", "1"}}});
    open(2, 7);
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(form.value("?S5:NAME"), "Класс I");
    form.press("?LookupRisk");
    // The lookup is handed the present code, so that it can open on it.
    EXPECT_EQ(*primed, "1");
    EXPECT_EQ(form.value("?BB4:KODRISC"), "1");
    EXPECT_EQ(form.value("?S5:NAME"), "Класс I");
    *answer = 1;
    form.press("?LookupRisk");
    EXPECT_EQ(form.value("?BB4:KODRISC"), "2");
    EXPECT_EQ(form.value("?S5:NAME"), "Класс IIa");

    // The subgroup through the group tree, which opens on the kind's subgroup.
    form.press("?LookupGroup");
    auto tree = driver.window("Дерево видов");
    EXPECT_EQ(tree.cell("?Tree", tree.choice("?Tree"), 1), "1   Рентген");
    tree.choose("?Tree", rowOf(tree, "?Tree", "2   УЗИ"));
    tree.press("?Select");
    // A subgroup's row gives both numbers: choosing УЗИ sets the subgroup to 2 and leaves the
    // group at its parent, 1, and the two names shown agree with them.
    EXPECT_EQ(form.value("?BB4:GR"), "1");
    EXPECT_EQ(form.value("?BB4:PGR"), "2");
    EXPECT_EQ(form.value("?BB4G:NAME"), "Диагностика");
    EXPECT_EQ(form.value("?BB4P:NAME"), "УЗИ");
    // The replacing kind through the alias list, which opens on the present one.
    form.press("?LookupReplacing");
    auto replacing = driver.window("Выбор вида ");
    EXPECT_EQ(replacing.cell("?List", replacing.choice("?List"), 1), "Сканер УЗИ");
    replacing.choose("?List", rowOf(replacing, "?List", "Скальпель"));
    replacing.press("?Select");
    EXPECT_EQ(form.value("?BB4:CODZAM"), "3");
    form.press("?OK");
    EXPECT_EQ(stored("BB4", "BB4:KVID", {"BB4:V", "BB4:KODRISC", "BB4:GR", "BB4:PGR", "BB4:CODZAM"}).back(),
              "7|2|1|2|3");
}

TEST_F(KindForm, CancellingAnInsertRemovesTheAddedKind)
{
    seedKinds();
    open(1, 0);
    auto form = driver.window("Добавление записи");
    form.type("?BB4:NAME", "Временный");
    form.press("?Cancel");
    EXPECT_EQ(out->response, 2);
    EXPECT_EQ(kinds().size(), 6u);
}

TEST_F(KindForm, TheDeletedMarkCanBeClearedButNeverSet)
{
    seedKinds();
    // Kind 1 carries no mark and its box is disabled; kind 4 is marked and its box can be cleared.
    // So this form can take a mark back but gives no way to set one.
    open(2, 1);
    auto inUse = driver.window("Редактирование записи");
    EXPECT_FALSE(inUse.enabled("?BB4:DEL"));
    inUse.press("?Cancel");
    open(2, 4);
    auto marked = driver.window("Редактирование записи");
    EXPECT_TRUE(marked.enabled("?BB4:DEL"));
    marked.check("?BB4:DEL", false);
    marked.press("?OK");
    EXPECT_EQ(stored("BB4", "BB4:KVID", {"BB4:V", "BB4:DEL"})[3], "4|");
}

TEST_F(KindForm, ADuplicateNameIsRefusedAndTheFormStays)
{
    seedKinds();
    open(2, 1);
    auto form = driver.window("Редактирование записи");
    // The name already belongs to kind 2. The write is refused, the error window is answered and
    // the form must still be open, so that the user can correct the name or, as here, give up.
    form.type("?BB4:NAME", "Сканер УЗИ");
    form.press("?OK");
    driver.window("Ошибка при обновлении записи").press(WarningOk);
    EXPECT_TRUE(form.isOpen());
    form.press("?Cancel");
    EXPECT_EQ(kinds()[0], "1|Аппарат рентгеновский");
}

// ---- Groups and subgroups through TRBB4SEL.

class Groups : public ::testing::Test, protected KindsFixture {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }

    lib::DriverWindow open(long request = 0)
    {
        driver.start(call(out, {.procedure = "TRBB4SEL", .request = request}));
        return driver.window("Дерево видов");
    }

    static std::vector<std::string> groups() { return stored("BB4G", "BB4G:KGR", {"BB4G:GR", "BB4G:NAME"}); }
    static std::vector<std::string> subgroups()
    {
        return stored("BB4P", "BB4P:KGR", {"BB4P:GR", "BB4P:PGR", "BB4P:NAME"});
    }

    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
    lib::WindowDriver driver;
};

TEST_F(Groups, NewGroupsAndSubgroupsAreNumberedFromOne)
{
    auto w = open();
    for (const char* name : {"Первая", "Вторая"}) {
        // Row 1 is the root, where Insert adds a group; on a group's row the same button adds a
        // subgroup to that group.
        w.choose("?Tree", 1);
        w.press("?Insert");
        auto form = driver.window("Добавление записи");
        form.type("?BB4G:NAME", name);
        form.press("?OK");
    }
    for (const char* group : {"1   Первая", "2   Вторая"}) {
        w.choose("?Tree", rowOf(w, "?Tree", group));
        w.press("?Insert");
        auto form = driver.window("Добавление записи");
        // Subgroups are counted inside their group, so each group starts at 1 again.
        EXPECT_EQ(form.value("?BB4P:PGR"), "1");
        // The group's row text goes into the subgroup's name, and the tree puts number and spaces
        // before that, which gives the doubled look of "1   Под 1   Первая".
        form.type("?BB4P:NAME", std::string("Под ") + group);
        form.press("?OK");
    }
    // The groups were empty when the tree opened: their nodes open now.
    w.expand("?Tree", rowOf(w, "?Tree", "2   Вторая"));
    w.expand("?Tree", rowOf(w, "?Tree", "1   Первая"));
    // On a subgroup "Добавить" adds another subgroup of its group.
    w.choose("?Tree", rowOf(w, "?Tree", "1   Под 1   Первая"));
    w.press("?Insert");
    driver.window("Добавление записи").type("?BB4P:NAME", "Ещё").press("?OK");
    EXPECT_EQ(column(w, "?Tree"),
              (std::vector<std::string>{"Группа\\Подгруппа\\Вид", "1   Первая", "1   Под 1   Первая",
                                        "2   Ещё", "2   Вторая", "1   Под 2   Вторая"}));
    // Row 2 is the first group; 211 * 0x010101 puts 211 in each of the three colour bytes, a light
    // grey.
    EXPECT_EQ(w.window().cellStyle(w.number("?Tree"), 2, 1).background, 211 * 0x010101);
    w.press("?Close");
    EXPECT_EQ(out->response, 2);
    EXPECT_EQ(groups(), (std::vector<std::string>{"1|Первая", "2|Вторая"}));
    EXPECT_EQ(subgroups(), (std::vector<std::string>{"1|1|Под 1   Первая", "1|2|Ещё", "2|1|Под 2   Вторая"}));
}

TEST_F(Groups, AGroupWithSubgroupsAndASubgroupWithKindsAreNotDeleted)
{
    seedKinds();
    auto w = open();
    for (const char* row : {"1   Диагностика", "1   Рентген"}) {
        // The question is announced before the press that raises it. Its OK is not enough to
        // delete: group 1 still has subgroups and subgroup 1 still has kinds, so each attempt ends
        // in the error window.
        driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                             "Подтвердите удаление");
        w.choose("?Tree", rowOf(w, "?Tree", row));
        w.press("?Delete");
        driver.window("Разрушение связей при удалении записи").press(WarningOk);
    }
    w.press("?Close");
    EXPECT_EQ(groups().size(), 2u);
    EXPECT_EQ(subgroups().size(), 3u);
}

TEST_F(Groups, RenumberedGroupsAndSubgroupsKeepTheirKinds)
{
    seedKinds();
    auto w = open();
    // The subgroup is renumbered before its group, so the second step has to carry the new 7
    // along: kind 1 goes from 1|1 to 1|7 and then to 5|7.
    w.choose("?Tree", rowOf(w, "?Tree", "1   Рентген"));
    w.press("?Change");
    driver.window("Редактирование записи").type("?BB4P:PGR", "7").press("?OK");
    w.choose("?Tree", rowOf(w, "?Tree", "1   Диагностика"));
    w.press("?Change");
    driver.window("Редактирование записи").type("?BB4G:GR", "5").press("?OK");
    w.press("?Close");
    // Kinds 3, 5 and 6 lie outside group 1 and keep their numbers; kind 4 is marked as deleted but
    // moves with the others.
    EXPECT_EQ(stored("BB4", "BB4:KVID", {"BB4:V", "BB4:GR", "BB4:PGR"}),
              (std::vector<std::string>{"1|5|7", "2|5|2", "3|2|1", "4|5|7", "5|0|0", "6|3|1"}));
    auto kinds = std::make_shared<Outcome>();
    driver.start(call(kinds, {.procedure = "TRBB4S",
                              .request = 4,
                              .label = "BB4",
                              .buffer = {{"BB4:V", "1"}},
                              .readBy = "BB4:KVID"}));
    auto tree = driver.window("Виды МИ");
    // Groups and subgroups stand in the order of their new numbers. Kind 4 is marked, kind 5 has
    // group 0 and kind 6 names group 3, which is not among the two groups; none of the three is
    // listed.
    EXPECT_EQ(
        column(tree, "?Tree"),
        (std::vector<std::string>{"Виды", "2  Хирургия", "1  Инструменты", "Скальпель", "5  Диагностика",
                                  "2  УЗИ", "Сканер УЗИ", "7  Рентген", "Аппарат рентгеновский"}));
    EXPECT_EQ(tree.cell("?Tree", tree.choice("?Tree"), 1), "Аппарат рентгеновский");
    tree.press("?Close");
}

TEST_F(Groups, AwayFromTheCentreTheFormsWriteNothing)
{
    seedKinds();
    glo::process().LEVEL = "REGION";
    auto w = open();
    w.choose("?Tree", rowOf(w, "?Tree", "2   Хирургия"));
    w.press("?Delete");
    w.choose("?Tree", 1);
    w.press("?Insert");
    // Neither button got as far as a question or a form: the tree is the only window open.
    EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{"Дерево видов"});
    w.choose("?Tree", rowOf(w, "?Tree", "2   Хирургия"));
    w.press("?Change");
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    form.press("?Cancel");
    w.press("?Close");
    EXPECT_EQ(groups().size(), 2u);
}

} // namespace
