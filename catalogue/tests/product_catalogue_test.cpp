// The device catalogue BRPRODSERT: the product list's filter, colours, kind and codifier columns,
// the soft delete, copying, the level rule, the search tab, select mode and the certificates tab.
#include "catalogue/tests/catalogue_fixture.h"

#include "library/dialogs/job_state.h"
#include "library/memtables/memory_table.h"
#include "library/registry/job_starts.h"
#include "library/testing/sheet_tabs.h"
#include "library/testing/test_room.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <QHeaderView>
#include <QTreeWidget>

using namespace cataloguetest;

namespace productcataloguetest {

// The colours are single numbers with red in the lowest byte, then green, then blue. Red is
// therefore 255, and pale yellow is 128 * 65536 + 255 * 256 + 255 = 8454143.
constexpr int Red = 255;
constexpr int Black = 0;
constexpr int PaleYellow = 8454143;
constexpr int Silver = 12632256;
constexpr int Cyan = 16776960;
constexpr const char* Title = "Медицинские изделия";

// PRO:LNAME is made from the number, so it differs for each product even where the name is empty.
// Flags and other fields are appended through the last argument.
Values product(int number, const std::string& name, Values more = {})
{
    Values v = {{"PRO:SYSMT", std::to_string(number)},
                {"PRO:NAME", name},
                {"PRO:LNAME", "М" + std::to_string(number)}};
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

class Catalogue : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        // The full set of buttons shows only at this level, so it is the starting point. A test
        // for another level sets its own before opening the window.
        glo::process().LEVEL = "CENTER";
        // The names ascend with the numbers, and the tests rely on this for row numbers: rows 1, 2
        // and 3 are products 1, 2 and 5 at first, and rows 1 to 5 are products 1 to 5 once ?DL is
        // pressed. Product 6 has no name but carries both flags, so it would turn up under ?PINV
        // or ?SI if blank names were let through.
        seed("R1PROD", {product(1, "Аппарат", {{"PRO:PINV", "1"}}),
                        product(2, "Бинт", {{"PRO:NPRIZ", "Пр 5"}, {"PRO:ENAME", "Bandage"}}),
                        product(3, "Зонд", {{"PRO:DEL", "1"}}),
                        product(4, "Катетер", {{"PRO:NPRIZ", "Пр 7"}, {"PRO:DEL", "1"}}),
                        product(5, "Манометр", {{"PRO:SIMN", "1"}, {"PRO:ENAME", "Manometer"}}),
                        product(6, "", {{"PRO:PINV", "1"}, {"PRO:SIMN", "1"}})});
        seed("BB4", {{{"BB4:V", "5"}, {"BB4:NAME", "Тонометр"}}});
        seed("DV", {{{"DV:SYSMT", "1"}, {"DV:V", "5"}}});
        // Product 1 has all five parts of the code. Product 2 has a row whose first part is 0, and
        // the others have no row, so both ways to an empty code are covered.
        seed("CL5", {{{"CL5:SYSMT", "1"},
                      {"CL5:CLA", "10"},
                      {"CL5:PCLA", "2"},
                      {"CL5:GRU", "3"},
                      {"CL5:PGRU", "40"},
                      {"CL5:TYP", "5"}},
                     {{"CL5:SYSMT", "2"}, {"CL5:CLA", "0"}, {"CL5:PCLA", "2"}}});
        // Only RU has a country row below, so Альфа with DE shows an empty country.
        seed("P1PRED", {{{"P1P:SYSPR", "11"}, {"P1P:NAME", "Завод Север"}, {"P1P:OKCM", "RU"}},
                        {{"P1P:SYSPR", "12"}, {"P1P:NAME", "Альфа"}, {"P1P:OKCM", "DE"}}});
        seed("S1OKSM", {{{"S1:A2", "RU"}, {"S1:SNAME", "Россия"}}});
        // Product 1 has two certificates from different makers, product 5 has one and product 2
        // none. Select mode asks its question or not according to this count.
        seed("PP1SERT", {{{"PR1:ID", "101"}, {"PR1:SYSPR", "11"}, {"PR1:SYSMT", "1"}},
                         {{"PR1:ID", "102"}, {"PR1:SYSPR", "12"}, {"PR1:SYSMT", "1"}},
                         {{"PR1:ID", "103"}, {"PR1:SYSPR", "11"}, {"PR1:SYSMT", "5"}}});
        seed("S4VIDD",
             {{{"S4:KOD", "7"}, {"S4:NAME", "Производство"}}, {{"S4:KOD", "8"}, {"S4:NAME", "Поставка"}}});
        // Only certificate 101 has a kind, 8, so choosing the other kind must mark nothing.
        seed("R1VIDD", {{{"R1V:ID", "101"}, {"R1V:KOD", "8"}}});
        // Jobs are not run but noted down as the action and its key, "EXEC 0,7,1" for example. A
        // search fills its result before the starter returns, so a test can read the found rows
        // right after pressing ?Find.
        lib::setJobStarters(
            [this](std::string_view action, std::string_view key) {
                jobs.push_back(std::string(action) + " " + std::string(key));
                // Read at the moment of the start, because the job sees the named number only as
                // it stands then.
                named.push_back(lib::keepNamed("PRO:SYSMT", ""));
                if (action == "SELEXEC")
                    fillFound();
                return std::string();
            },
            {});
    }
    void TearDown() override
    {
        // The starters hold a pointer to this fixture and have to go before it does, or a later
        // job start would call into a destroyed object. LEVEL belongs to the whole process and
        // would otherwise carry over into other tests.
        lib::setJobStarters({}, {});
        glo::process().LEVEL.clear();
        CatalogueFixture::TearDown();
    }
    // The search job's found rows: Манометр with its number, and a row without one.
    static void fillFound()
    {
        // The table is cleared first, so a second search does not add to the rows of the first.
        // The name is in text 0 and the product's number in text 9.
        lib::MemoryTable& m = lib::memoryTable(0);
        m.clear();
        lib::MemoryRow row;
        row.text[0] = "Манометр";
        row.text[9] = "5";
        m.append(row);
        row.text[0] = "Без номера";
        row.text[9] = "";
        m.append(row);
    }
    void open(long request = 0)
    {
        driver.start(call(out, {.procedure = "BRPRODSERT",
                                .request = request,
                                .label = "R1PROD",
                                .read = {"PRO:SYSMT", "PRO:ENAME"}}));
    }
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
    // Both lists grow by one entry at each job start, so equal positions belong to the same job.
    std::vector<std::string> jobs, named;
};

struct FilterCase {
    const char* box;
    std::vector<std::string> names;
};

TEST_F(Catalogue, TheBoxesFilterAndABlankNameIsNeverListed)
{
    // The empty box stands for the window as it opens, without deleted products. ?PINV and ?SI
    // narrow that list to their flag, while ?DL widens it with products 3 and 4. The window is
    // opened anew for each case, so that boxes do not add up.
    const std::vector<FilterCase> cases = {
        {"", {"Аппарат", "Бинт", "Манометр"}},
        {"?PINV", {"Аппарат"}},
        {"?SI", {"Манометр"}},
        {"?DL", {"Аппарат", "Бинт", "Зонд", "Катетер", "Манометр"}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.box);
        open();
        auto w = driver.window(Title);
        if (*c.box)
            w.press(c.box);
        EXPECT_EQ(column(w, "?List"), c.names);
        w.press("?Close");
        driver.run();
    }
}

// In the frame the catalogue opens showing its product list's name and model columns whole and at
// least four rows, with "Закрыть" below the list and in view, and every tab in view.
TEST_F(Catalogue, OpensInTheFrameShowingItsListAndCloseBelowIt)
{
    lib::TestRoom room;
    open();
    auto w = driver.window(Title);
    EXPECT_TRUE(w.fits()) << w.placement();
    // Its nine tabs' titles need more than the frame: the longest are shortened, none is hidden.
    EXPECT_EQ(lib::tabsBehindArrows(w), std::vector<std::string>{}) << w.placement();
    EXPECT_TRUE(lib::onlyLongestShortened(w)) << w.placement();
    // A shortened title keeps as much of its start as its tab holds, and its tip shows it whole.
    EXPECT_EQ(lib::tabsShowingLessThanFits(w), std::vector<std::string>{}) << w.placement();
    EXPECT_EQ(lib::tabsWithoutWholeTip(w), std::vector<std::string>{}) << w.placement();
    auto* list = static_cast<QTreeWidget*>(w.widget("?List"));
    // Stops the test here when the list is empty, since the next line uses its first item.
    ASSERT_GT(list->topLevelItemCount(), 0);
    // The division drops the remainder, so only whole rows count: a height of 95 with rows of 20
    // gives 4.
    EXPECT_GE(list->viewport()->height() / list->visualItemRect(list->topLevelItem(0)).height(), 4);
    // The right edge of a column is its position plus its width. It must not pass the edge of the
    // visible area, or the column would be cut.
    for (int column : {0, 1})
        EXPECT_LE(list->header()->sectionViewportPosition(column) + list->columnWidth(column),
                  list->viewport()->width())
            << column;
    QWidget* frame = w.window().frame();
    // Both edges are mapped to the frame first, since positions within different parents cannot be
    // compared. The list's bottom edge is its own height carried over to the frame.
    EXPECT_GE(w.widget("?Close")->mapTo(frame, QPoint(0, 0)).y(),
              list->mapTo(frame, QPoint(0, list->height())).y());
    w.press("?Close");
}

TEST_F(Catalogue, NamesAreColouredByBanAndDeletion)
{
    open();
    auto w = driver.window(Title);
    // With the deleted products shown, a row's number equals its product's number, and the table
    // below relies on that.
    w.press("?DL");
    const int list = w.number("?List");
    struct Colour {
        int row, text, background, selectedText, selectedBackground;
    };
    // Product 2 has only NPRIZ: red text, with silver behind it when selected. Product 3 is only
    // deleted: black on pale yellow. Product 4 is both and keeps the red text on the pale yellow,
    // selected or not. Product 1 is neither, and -1 stands where no colour is set.
    for (const Colour& c : std::vector<Colour>{{2, Red, -1, Red, Silver},
                                               {3, Black, PaleYellow, Black, PaleYellow},
                                               {4, Red, PaleYellow, Red, PaleYellow},
                                               {1, -1, -1, -1, -1}}) {
        SCOPED_TRACE(c.row);
        const auto style = w.window().cellStyle(list, c.row, 1);
        EXPECT_EQ(style.text, c.text);
        EXPECT_EQ(style.background, c.background);
        EXPECT_EQ(style.selectedText, c.selectedText);
        EXPECT_EQ(style.selectedBackground, c.selectedBackground);
    }
    EXPECT_EQ(w.textColour("?Legend"), Red);
    w.press("?Close");
    driver.run();
}

TEST_F(Catalogue, KindAndCodifierColumns)
{
    open();
    auto w = driver.window(Title);
    // The kind goes from product 1 over its DV row to number 5 in BB4, which gives the name.
    // Products without such a row show an empty name but the number 0, set to the right in six
    // places like the 5.
    EXPECT_EQ(column(w, "?List", 13), (std::vector<std::string>{"Тонометр", "", ""}));
    EXPECT_EQ(column(w, "?List", 14), (std::vector<std::string>{"     5", "     0", "     0"}));
    // The parts 10, 2, 3, 40 and 5 give "10.02.03.040.005". Product 2 is empty because its first
    // part is 0, product 5 because it has no row.
    EXPECT_EQ(column(w, "?List", 7), (std::vector<std::string>{"10.02.03.040.005", "", ""}));
    w.press("?Close");
    driver.run();
}

TEST(CatalogueCodes, TheCodifierLinkText)
{
    // The first three parts are filled with zeros to two places and the last two to three. A first
    // part of 0 empties the whole text, whatever follows. The widths are minimums, so 1234 keeps
    // its four digits, and a minus sign counts as a place: -5 is "-5" in two places and "-05" in
    // three.
    EXPECT_EQ(catalogue::classifierCode(1, 2, 3, 4, 5), "01.02.03.004.005");
    EXPECT_EQ(catalogue::classifierCode(10, 2, 3, 40, 5), "10.02.03.040.005");
    EXPECT_EQ(catalogue::classifierCode(0, 2, 3, 4, 5), "");
    EXPECT_EQ(catalogue::classifierCode(1, -5, 3, -5, 1234), "01.-5.03.-05.1234"); // as printf pads
}

TEST_F(Catalogue, TheSoftDeleteAsksOnceAndNoLeavesTheProduct)
{
    open();
    auto w = driver.window(Title);
    // The first round answers no and has to leave the list as it was. The second round then
    // deletes the same row 2, Бинт.
    w.choose("?List", 2).press("?Delete");
    auto no = driver.window("Подтвердите удаление");
    EXPECT_EQ(no.value("?VIEW"), "Вы действительно хотите удалить?");
    no.press("?CANCEL");
    EXPECT_EQ(column(w, "?List"), (std::vector<std::string>{"Аппарат", "Бинт", "Манометр"}));
    w.choose("?List", 2).press("?Delete");
    driver.window("Подтвердите удаление").press("?OK");
    EXPECT_EQ(column(w, "?List"), (std::vector<std::string>{"Аппарат", "Манометр"}));
    // The deleted product comes back into view here, so its record was marked and not removed.
    // Column 17 shows the mark for Бинт beside the two products that were seeded with it.
    w.press("?DL");
    EXPECT_EQ(column(w, "?List", 17), (std::vector<std::string>{"", "1", "1", "1", ""}));
    w.choose("?List", 3).press("?Delete"); // Зонд, already deleted: no question
    EXPECT_FALSE(driver.hasWindow("Подтвердите удаление"));
    w.press("?Close");
    driver.run();
}

// The card's stand-in: the request, the copy mark and the source's number it was given; on OK a
// new product with the source's fields and the next number.
struct CardCall {
    long request = 0, duprec = 0;
    std::string source, english; // the named number, and a field of the record that the list does not show
};

TEST_F(Catalogue, ACopyRunsTheJobOnlyWhenTheCardCompletes)
{
    // The cancelled pass has to come first. The completed one adds a fourth product to the table,
    // and the cancelled pass expects just the three seeded names.
    for (const long response : {2L, 1L}) {
        SCOPED_TRACE(response);
        auto seen = std::make_shared<CardCall>();
        jobs.clear();
        named.clear();
        // Registered again in each pass, because it captures that pass's response and its own
        // record of what was seen.
        lib::registerProcedure("UPR1PROD", [seen, response] {
            auto& g = glo::thread();
            seen->request = g.REQUEST;
            seen->duprec = g.DUPREC;
            // The card takes the copy mark by setting it back to 0. The plain insert further down
            // must then find 0 and no source number.
            g.DUPREC = 0;
            seen->source = lib::T_("PRO:SYSMT", "");
            rt::TableCopy& t = table("R1PROD");
            seen->english = fieldText(t, "PRO:ENAME");
            if (response == 1) {
                // Only the number is changed, to one above the highest seeded 6. The other fields
                // are still those of the record the catalogue handed over, which is why Бинт then
                // appears twice.
                t.record().setInteger(t.description().fieldIndex("PRO:SYSMT"), 7);
                t.add();
            }
            g.RESPONSE = response;
        });
        open();
        auto w = driver.window(Title);
        w.choose("?List", 2).press("?Copy");
        EXPECT_EQ(seen->request, 1);
        EXPECT_EQ(seen->duprec, 1);
        EXPECT_EQ(seen->source, "2");
        EXPECT_EQ(seen->english, "Bandage");
        if (response == 1) {
            EXPECT_EQ(jobs, std::vector<std::string>{"EXEC 0,7,2,H"});
            // The number of the source is still named while the job starts, although the table's
            // record already holds the new product.
            EXPECT_EQ(named, std::vector<std::string>{"2"});
            EXPECT_EQ(column(w, "?List"), (std::vector<std::string>{"Аппарат", "Бинт", "Бинт", "Манометр"}));
        } else {
            EXPECT_TRUE(jobs.empty());
            EXPECT_EQ(column(w, "?List"), (std::vector<std::string>{"Аппарат", "Бинт", "Манометр"}));
        }
        // The next insert is an ordinary one.
        seen->request = 0;
        w.press("?Insert");
        EXPECT_EQ(seen->duprec, 0);
        EXPECT_EQ(seen->source, "");
        w.press("?Close");
        driver.run();
    }
}

TEST_F(Catalogue, TheJobsButtonRunsItsJobs)
{
    open();
    auto w = driver.window(Title);
    w.press("?Jobs");
    EXPECT_EQ(jobs, std::vector<std::string>{"EXEC 0,7,1"});
    w.press("?Close");
    driver.run();
}

TEST_F(Catalogue, AwayFromTheCentreTheCatalogueOnlyShows)
{
    auto changes = std::make_shared<std::vector<long>>();
    // Both cards write into one list, and the certificate's adds 10 to its request. So {2, 12}
    // means a change request to the product's card and then one to the certificate's.
    lib::registerProcedure("UPR1PROD", [changes] { changes->push_back(glo::thread().REQUEST); });
    lib::registerProcedure("UPPP1SERT", [changes] { changes->push_back(10 + glo::thread().REQUEST); });
    // REGION1 and CENTER1 guard against a comparison of the beginning alone: only the exact text
    // CENTER may change anything.
    for (const char* level : {"LPU", "REGION", "REGION1", "CENTER1", "CENTER"}) {
        SCOPED_TRACE(level);
        changes->clear();
        glo::process().LEVEL = level;
        const bool centre = std::string(level) == "CENTER";
        open();
        auto w = driver.window(Title);
        for (const char* button : {"?Insert", "?Delete", "?Copy", "?Jobs", "?CertInsert", "?CertDelete",
                                   "?DescInsert", "?DescDelete"})
            EXPECT_EQ(w.hidden(button), !centre) << button;
        EXPECT_EQ(w.text("?Change"), centre ? "Изменить" : "Просмотр");
        EXPECT_EQ(w.text("?CertChange"), centre ? "Изменить" : "Просмотр");
        for (const char* stays : {"?Find", "?ZoomIn", "?ZoomOut", "?PINV", "?SI", "?DL", "?DescShow"})
            EXPECT_FALSE(w.hidden(stays)) << stays;
        // Hiding the button is not enough, since the Delete key reaches the list without it. At
        // the centre the question it raises is cancelled, which leaves the product for the levels
        // that follow.
        w.choose("?List", 1).key("?List", rt::key::Delete);
        EXPECT_EQ(driver.hasWindow("Подтвердите удаление"), centre);
        if (centre)
            driver.window("Подтвердите удаление").press("?CANCEL");
        w.press("?Change");
        w.press("?CertChange");
        // Both cards open at every level with request 2. Away from the centre only the caption of
        // the buttons turns to viewing.
        EXPECT_EQ(*changes, (std::vector<long>{2, 12}));
        w.press("?Close");
        driver.run();
    }
}

TEST_F(Catalogue, SelectModeAsksForTheMakerWhenThereAreTwoCertificates)
{
    // One certificate: chosen at once.
    open(4);
    auto one = driver.window(Title);
    EXPECT_TRUE(one.hidden("?DL"));
    // Row 3 is Манометр, product 5, whose single certificate leaves nothing to ask.
    one.choose("?List", 3).press("?Select");
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["PRO:SYSMT"], "5");
    EXPECT_EQ(out->fields["PRO:ENAME"], "Manometer"); // the whole record, though the list shows less

    // Two: the question names the maker of the certificate last read; "Нет" keeps the window.
    out = std::make_shared<Outcome>();
    std::string maker;
    // The call is wrapped so that the maker's record can be read as soon as the catalogue returns,
    // in the same started procedure. The name is stored by reference and is valid after
    // driver.run().
    driver.start([&] {
        call(out, {.procedure = "BRPRODSERT", .request = 4, .label = "R1PROD", .read = {"PRO:SYSMT"}})();
        maker = fieldText(table("P1PRED"), "P1P:NAME");
    });
    auto two = driver.window(Title);
    // The certificates are read for the question even while another tab is shown.
    two.choose("?List", 3).choose("?SHEET2", "Характеристики").choose("?List", 1).press("?Select");
    auto question = driver.window("Выбрать?");
    const std::string asked = question.value("?VIEW");
    // Either maker will do here, because the test does not fix which certificate is read last. The
    // last check of the test ties the question to the maker whose record was left in P1PRED.
    EXPECT_TRUE(asked == "Изготовитель Завод Север" || asked == "Изготовитель Альфа") << asked;
    question.press("?CANCEL");
    EXPECT_TRUE(two.isOpen());
    two.press("?Select");
    driver.window("Выбрать?").press("?OK");
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["PRO:SYSMT"], "1");
    EXPECT_EQ("Изготовитель " + maker, asked);
}

TEST_F(Catalogue, AFoundProductBecomesTheCurrentOneOnReturning)
{
    open();
    auto w = driver.window(Title);
    w.choose("?SHEET1", 2).press("?Find");
    EXPECT_EQ(jobs, std::vector<std::string>{"SELEXEC 0,1,0"});
    EXPECT_EQ(w.text("?FoundCount"), "2");
    // The rows were added with Манометр first, so this order shows that the list sorts by name.
    // Манометр is therefore row 2 when it is chosen below.
    EXPECT_EQ(column(w, "?Found"), (std::vector<std::string>{"Без номера", "Манометр"}));
    w.choose("?Found", 2);
    w.choose("?SHEET1", 1);
    // Going back to the first tab moves the list to product 5, the number kept in the found row.
    // The name is read from whichever row is current, so the check does not depend on its
    // position.
    EXPECT_EQ(w.cell("?List", w.choice("?List"), 1), "Манометр");
    // A row without a number leaves the list where it is.
    w.choose("?SHEET1", 2).choose("?Found", 1);
    w.choose("?SHEET1", 1);
    EXPECT_EQ(w.cell("?List", w.choice("?List"), 1), "Манометр");
    w.press("?Close");
    driver.run();
}

TEST_F(Catalogue, CertificatesFollowTheProductAndTheChosenKind)
{
    auto callers = std::make_shared<std::vector<std::string>>();
    lib::registerProcedure("UPPP1SERT", [callers] {
        // Writes the request, the caller's mark and the current product's number. "1 1 1" is thus
        // an insert, called from the catalogue, for product 1.
        callers->push_back(std::to_string(glo::thread().REQUEST) + " " +
                           std::to_string(catalogue::takeCertificateCaller()) + " " +
                           fieldText(table("R1PROD"), "PRO:SYSMT"));
    });
    open();
    auto w = driver.window(Title);
    w.choose("?List", 1);
    // The certificates are listed by the maker's name, so Альфа is row 1 although its certificate
    // has the higher number.
    EXPECT_EQ(column(w, "?Certificates"), (std::vector<std::string>{"Альфа", "Завод Север"}));
    EXPECT_EQ(column(w, "?Certificates", 2), (std::vector<std::string>{"", "Россия"}));
    EXPECT_EQ(w.text("?CertificateCount"), "2");
    const int list = w.number("?Certificates");
    w.choose("?Kinds", 2); // "Поставка", held by certificate 101 of Завод Север
    EXPECT_EQ(w.window().cellStyle(list, 2, 1).background, Cyan);
    EXPECT_EQ(w.window().cellStyle(list, 2, 1).selectedText, Black);
    // Альфа's certificate has no kind and must stay unmarked. Choosing the first kind then has to
    // take the colour off row 2 again.
    EXPECT_NE(w.window().cellStyle(list, 1, 1).background, Cyan);
    w.choose("?Kinds", 1);
    EXPECT_NE(w.window().cellStyle(list, 2, 1).background, Cyan);
    w.press("?CertInsert");
    EXPECT_EQ(*callers, std::vector<std::string>{"1 1 1"});
    // The card's call has already taken the mark, and taking it sets it back to 0. A card opened
    // later from elsewhere does not inherit it.
    EXPECT_EQ(catalogue::takeCertificateCaller(), 0);
    // Row 3 is product 5, with certificate 103 alone, so the list must shrink from two rows to
    // one.
    w.choose("?List", 3);
    EXPECT_EQ(column(w, "?Certificates"), (std::vector<std::string>{"Завод Север"}));
    // A tab left for another follows the product once it is shown again.
    w.choose("?SHEET2", "Описание  МИ").choose("?List", 1);
    w.choose("?SHEET2", "Предприятия ");
    // The product was changed while the other tab was in front. The rows and the count must both
    // be those of product 1 again, not the single row left from product 5.
    EXPECT_EQ(column(w, "?Certificates"), (std::vector<std::string>{"Альфа", "Завод Север"}));
    EXPECT_EQ(w.text("?CertificateCount"), "2");
    w.press("?Close");
    driver.run();
}

} // namespace productcataloguetest
