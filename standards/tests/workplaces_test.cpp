// The workplace form: a typed code, added on OK and refused when in use; a changed code carried into
// the requirements, quantities and links; a workplace in use kept; read-only away from the centre.
#include "standards/tests/standards_fixture.h"

#include "library/warnings/warning_content.h"

using namespace standardstest;
using lib::WindowDriver;

namespace workplaces_test {

// Calls UPBB3 to insert, change, delete and view, starting from one stored workplace, 1201. Each
// test starts the function made by form, which fills the BB3 buffer and sets the request before
// the procedure runs, then drives the window found by its title. When the form has closed,
// workplaces reads what is stored, and the response is available in the shared outcome.
class Workplaces : public ::testing::Test, protected StandardsFixture {
protected:
    void SetUp() override
    {
        setUp();
        seed("BB3", {{{"BB3:RM", "1201"}, {"BB3:NAME", "Операционная"}}});
    }
    void TearDown() override { tearDown(); }
    // Reads through the fixture and not through the driver, so the tests call it once the form is
    // finished.
    static std::vector<std::string> workplaces()
    {
        return StandardsFixture::stored("BB3", "BB3:KRM", {"BB3:RM", "BB3:NAME"});
    }
    // UPBB3 on the workplace of that code (0: a cleared buffer), as its browse calls it.
    static std::function<void()> form(std::shared_ptr<Outcome> out, long request, int code)
    {
        return [=] {
            // The table is opened on the calling thread before its buffer is touched and released
            // after the response has been read.
            data::TableDirectory("", "BB3", 1, 0);
            rt::TableCopy& t = table("BB3");
            t.record().clear();
            if (code != 0) {
                t.record().setInteger(t.description().fieldIndex("BB3:RM"), code);
                // Reading by key fills the rest of the buffer from the stored record; 0 means
                // found. On failure the assertion leaves this function before the procedure is
                // called, and the response stays -1.
                ASSERT_EQ(t.get(t.description().keyIndex("BB3:KRM")), 0);
            }
            glo::thread().REQUEST = request;
            lib::callProcedure("UPBB3");
            out->response = glo::thread().RESPONSE;
            data::TableDirectory("", "BB3", 0, 0);
        };
    }
};

TEST_F(Workplaces, ANewWorkplaceIsAddedOnOkAndACodeInUseRefused)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(form(out, glo::request::Insert, 0));
    auto window = driver.window("Добавление записи");
    // Nothing is added before OK.
    auto count = std::make_shared<long>(0);
    // Counts on another thread while the form is still open. The shared counter stays alive for
    // that thread, and the expected 1 is the seeded workplace.
    driver.start([count] {
        data::TableDirectory("", "BB3", 1, 0);
        *count = long(table("BB3").count().value());
        data::TableDirectory("", "BB3", 0, 0);
    });
    EXPECT_EQ(*count, 1);
    window.type("?BB3:RM", "1201").type("?BB3:NAME", "Перевязочная").press("?OK");
    // The warning is taken as the last window in the list, so the test depends on its number and
    // not on its title.
    auto warning = driver.window(driver.windowTitles().back());
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "14");
    warning.press(lib::WarningButton6);
    ASSERT_TRUE(driver.hasWindow("Добавление записи"));
    // Only the code is typed again: the refused form stays open and keeps the name, which reaches
    // the record added for 1202.
    window.type("?BB3:RM", "1202").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(workplaces(), (std::vector<std::string>{"1201|Операционная", "1202|Перевязочная"}));
}

TEST_F(Workplaces, AChangedCodeReachesTheRequirementsAndLinks)
{
    // Four tables refer to workplace 1201. Each must hold 1250 afterwards, with its other values
    // kept, such as kind 3 in D1 and quantity 2 in D1T.
    seed("D1", {{{"D1:RM", "1201"}, {"D1:VID", "3"}, {"D1:PP", "1"}}});
    seed("D1T", {{{"D1T:RM", "1201"}, {"D1T:VID", "3"}, {"D1T:TLPU", "100"}, {"D1T:KOL", "2"}}});
    seed("BB5R", {{{"B5R:KOD", "5"}, {"B5R:RM", "1201"}}});
    seed("DS2", {{{"DS2:COD", "4"}, {"DS2:RM", "1201"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(form(out, glo::request::Change, 1201));
    auto window = driver.window("Редактирование записи");
    EXPECT_EQ(window.text("?BB3:RM"), "1201");
    window.type("?BB3:RM", "1250").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    EXPECT_EQ(workplaces(), std::vector<std::string>{"1250|Операционная"});
    EXPECT_EQ(StandardsFixture::stored("D1", "D1:KRMVID", {"D1:RM", "D1:VID"}),
              std::vector<std::string>{"1250|3"});
    EXPECT_EQ(StandardsFixture::stored("D1T", "D1T:KRMVID", {"D1T:RM", "D1T:KOL"}),
              std::vector<std::string>{"1250|2"});
    EXPECT_EQ(StandardsFixture::stored("BB5R", "B5R:KNUM", {"B5R:RM"}), std::vector<std::string>{"1250"});
    EXPECT_EQ(StandardsFixture::stored("DS2", "DS2:KNUM", {"DS2:RM"}), std::vector<std::string>{"1250"});
}

TEST_F(Workplaces, AWorkplaceInUseIsNotDeleted)
{
    // A single requirement is enough to count as use and block the deletion.
    seed("D1", {{{"D1:RM", "1201"}, {"D1:VID", "3"}, {"D1:PP", "1"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // The answer is prepared before the start, because the question comes up while the form's
    // procedure is running.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                         "Подтвердите удаление");
    driver.start(form(out, glo::request::Delete, 1201));
    auto warning = driver.window("Разрушение связей при удалении записи");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "13");
    warning.press(lib::WarningButton6);
    // The form may or may not still be open after the refusal. Either is accepted, and what counts
    // is that the record remains.
    if (driver.hasWindow("Удаление записи"))
        driver.window("Удаление записи").press("?Cancel");
    EXPECT_EQ(workplaces(), std::vector<std::string>{"1201|Операционная"});
}

TEST_F(Workplaces, AwayFromTheCentreTheFormOnlyShows)
{
    // Set before the form starts, so that a request for a change opens the viewing window, where
    // Cancel is the way out.
    glo::process().LEVEL = "REGION";
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(form(out, glo::request::Change, 1201));
    auto window = driver.window("Просмотр");
    EXPECT_TRUE(window.hidden("?OK"));
    window.press("?Cancel");
    EXPECT_EQ(workplaces(), std::vector<std::string>{"1201|Операционная"});
}

} // namespace workplaces_test
