// The device kinds with their links: products (with the history of a removal), departments (no
// group), services (no pair twice), the soft delete of a kind, and the standards rule.
#include "standards/kind_characteristic_tab.h"
#include "standards/kind_document_tab.h"
#include "standards/kind_links.h"
#include "standards/kind_search_tab.h"
#include "standards/kind_workplace_tab.h"
#include "standards/tests/standards_fixture.h"

#include "library/globals/globals.h"
#include "library/globals/program_control.h"
#include "library/memtables/memory_table.h"
#include "library/registry/job_starts.h"

#include "library/testing/sheet_tabs.h"
#include "library/testing/shown_texts.h"
#include "library/testing/test_room.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QTreeWidget>

using namespace standardstest;
using lib::WindowDriver;
namespace kl = standards::kindLinkControl;
namespace kdt = standards::kindDocumentControl;
namespace kwt = standards::kindWorkplaceTabControl;
namespace kst = standards::kindSearchControl;
namespace kch = standards::kindCharacteristicControl;

namespace kind_links_test {

constexpr const char* Title = "Виды МИ";
constexpr int Red = 255;
// The three bytes are equal, so the order of red and blue does not matter here, while Red above is
// 255 in the lowest byte.
constexpr int Silver = 0xC0C0C0;

class KindLinks : public ::testing::Test, protected StandardsFixture {
protected:
    void SetUp() override
    {
        setUp();
        // Kind 5 has a flag set and no product; kind 6 has no flag and owns product 102 through
        // DV. Product 101 is free. The tests on links and colours start from this difference.
        seed("BB4", {{{"BB4:V", "5"}, {"BB4:NAME", "Аппарат ИВЛ"}, {"BB4:PRMI", "1"}},
                     {{"BB4:V", "6"}, {"BB4:NAME", "Монитор"}}});
        seed("R1PROD", {{{"PRO:SYSMT", "101"}, {"PRO:NAME", "Бриз"}, {"PRO:LNAME", "Б-1"}},
                        {{"PRO:SYSMT", "102"}, {"PRO:NAME", "Вектор"}, {"PRO:LNAME", "В-2"}}});
        seed("DV", {{{"DV:V", "6"}, {"DV:SYSMT", "102"}}});
        // B5:NS = 1 makes department 2 a group that cannot be linked; department 1 is an ordinary
        // one.
        seed("BB5", {{{"B5:KOD", "1"}, {"B5:NAME", "Реанимация"}, {"B5:PP", "1"}},
                     {{"B5:KOD", "2"}, {"B5:NAME", "Стационар"}, {"B5:PP", "2"}, {"B5:NS", "1"}}});
        seedServices();
    }
    void TearDown() override { tearDown(); }
    static lib::DriverWindow open(WindowDriver& driver)
    {
        driver.start(call(std::make_shared<Outcome>(), "BRBB4Q1", 0));
        return driver.window(Title);
    }
    static int style(lib::DriverWindow& w, const char* list, int row, int column, bool background)
    {
        // One call gives both colours, of which the caller takes one; a background that is not set
        // comes as -1. Rows and columns count from 1.
        const auto s = w.window().cellStyle(w.number(list), row, column);
        return background ? s.background : s.text;
    }
};

TEST_F(KindLinks, ProductsAreLinkedOnlyWithoutAKindAndTheirRemovalIsKept)
{
    WindowDriver driver;
    auto w = open(driver);
    EXPECT_EQ(column(w, 4, kl::Kinds), (std::vector<std::string>{"Аппарат ИВЛ", "Монитор"}));
    EXPECT_EQ(column(w, 1, kl::Kinds), (std::vector<std::string>{"*", ""}));
    EXPECT_EQ(style(w, kl::Kinds, 1, 4, true), Silver); // no products
    EXPECT_EQ(style(w, kl::Kinds, 2, 4, true), -1);
    // "Вектор" belongs to the monitor: not added to the ventilator, silently.
    w.choose(kl::Catalogue, 2).press(kl::AddProduct);
    EXPECT_EQ(w.rowCount(kl::Products), 0);
    // Product 101 has no kind yet, so this one is linked to the current kind 5, and the kind loses
    // its silver background as soon as it has a product.
    w.choose(kl::Catalogue, 1).press(kl::AddProduct);
    EXPECT_EQ(column(w, 1, kl::Products), std::vector<std::string>{"Бриз"});
    EXPECT_EQ(w.text(kl::ProductCount), "1");
    EXPECT_EQ(style(w, kl::Kinds, 1, 4, true), -1);
    w.choose(kl::Products, 1).press(kl::RemoveProduct);
    driver.window("Подтвердите").press("?OK");
    EXPECT_EQ(w.rowCount(kl::Products), 0);
    w.press(kl::Close);
    // Add and remove cancel out in DV, where the monitor's own link is left; DVHIST keeps product
    // 101 with the kind it was taken from, 5.
    EXPECT_EQ(stored("DV", "DV:KNUM", {"DV:V", "DV:SYSMT"}), std::vector<std::string>{"6|102"});
    EXPECT_EQ(stored("DVHIST", "DVH:KSYSMT", {"DVH:SYSMT", "DVH:V"}), std::vector<std::string>{"101|5"});
}

TEST_F(KindLinks, AGroupDepartmentIsRefused)
{
    WindowDriver driver;
    auto w = open(driver);
    w.choose(kl::Sheet, 2);
    // Announced before the press that raises it; verifyScriptDone then proves that it came, ahead
    // of the presses that must pass without a message.
    driver.expectMessage("Отделение отмечено как \"Не выбирать\", это группа!", "OK");
    w.choose(kl::AllDepartments, 2).press(kl::AddDepartment);
    driver.verifyScriptDone();
    EXPECT_EQ(w.rowCount(kl::Departments), 0);
    w.choose(kl::AllDepartments, 1).press(kl::AddDepartment);
    w.choose(kl::AllDepartments, 1).press(kl::AddDepartment);
    EXPECT_EQ(column(w, 1, kl::Departments), std::vector<std::string>{"Реанимация"});
    // Silver in the full list marks a department linked to the current kind, the reverse of the
    // kind list, where it marks a kind without products.
    EXPECT_EQ(style(w, kl::AllDepartments, 1, 1, true), Silver);
    w.choose(kl::Departments, 1).press(kl::RemoveDepartment);
    driver.window("Подтвердите").press("?OK");
    EXPECT_EQ(w.rowCount(kl::Departments), 0);
    // Linking again after the removal shows that the pair is free again, and LV ends with the one
    // row 5|1.
    w.choose(kl::AllDepartments, 1).press(kl::AddDepartment);
    w.press(kl::Close);
    EXPECT_EQ(stored("LV", "LV:KVK", {"LV:VID", "LV:KOD"}), std::vector<std::string>{"5|1"});
}

TEST_F(KindLinks, AServicePairIsKeptOnceAndAllGoTogether)
{
    WindowDriver driver;
    auto w = open(driver);
    w.choose(kl::Sheet, 4);
    EXPECT_EQ(w.cell(kl::ServiceTree, 1, 1), "Медицинские услуги");
    // Each expansion brings the next level to the row below, so the rows must be opened from the
    // top down; after row 4 the first service stands on row 5.
    for (int row : {2, 3, 4})
        w.expand(kl::ServiceTree, row);
    EXPECT_EQ(w.cell(kl::ServiceTree, 5, 1), "0003  Ингаляция");
    // Row 4 is still a level above the services, and adding it does nothing; row 5 is a service
    // and can be linked.
    w.choose(kl::ServiceTree, 4).press(kl::AddService);
    EXPECT_EQ(w.rowCount(kl::Services), 0);
    w.choose(kl::ServiceTree, 5).press(kl::AddService);
    w.choose(kl::ServiceTree, 5).press(kl::AddService);
    EXPECT_EQ(column(w, 1, kl::Services), std::vector<std::string>{"A.01.002.0003  Ингаляция"});
    w.press(kl::RemoveAllServices);
    driver.window("Подтвердите").press("?OK");
    EXPECT_EQ(w.rowCount(kl::Services), 0);
    w.press(kl::Close);
    EXPECT_TRUE(stored("DP", "DP:KV", {"DP:V"}).empty());
}

TEST_F(KindLinks, AMarkedKindIsNotMarkedAgain)
{
    WindowDriver driver;
    auto w = open(driver);
    // Delete only sets BB4:DEL: the row leaves the list but stays in the table, as 5|1 at the end
    // shows.
    w.choose(kl::Kinds, 1).press(kl::Delete);
    auto question = driver.window("Подтвердите удаление");
    EXPECT_EQ(question.value("?VIEW"), "Вы действительно хотите удалить?");
    question.press("?OK");
    EXPECT_EQ(column(w, 4, kl::Kinds), std::vector<std::string>{"Монитор"});
    // With the deleted kinds shown, the marked one is back on row 1 in red text. Another Delete on
    // it must stop before the question, since nothing is left to mark.
    w.check(kl::ShowDeleted);
    EXPECT_EQ(style(w, kl::Kinds, 1, 4, false), Red);
    w.choose(kl::Kinds, 1).press(kl::Delete);
    EXPECT_FALSE(driver.hasWindow("Подтвердите удаление"));
    w.press(kl::Close);
    EXPECT_EQ(stored("BB4", "BB4:KVID", {"BB4:V", "BB4:DEL"}), (std::vector<std::string>{"5|1", "6|"}));
}

// "Всего видов:" counts the kinds the list lists: a deleted kind only while deleted ones are shown.
TEST_F(KindLinks, TheCountIsTheNumberOfKindsListed)
{
    WindowDriver driver;
    auto w = open(driver);
    EXPECT_EQ(w.rowCount(kl::Kinds), 2);
    EXPECT_EQ(w.text(kl::KindCount), "2");
    w.choose(kl::Kinds, 1).press(kl::Delete);
    driver.window("Подтвердите удаление").press("?OK");
    EXPECT_EQ(w.rowCount(kl::Kinds), 1);
    EXPECT_EQ(w.text(kl::KindCount), "1");
    w.check(kl::ShowDeleted);
    EXPECT_EQ(w.rowCount(kl::Kinds), 2);
    EXPECT_EQ(w.text(kl::KindCount), "2");
    w.check(kl::ShowDeleted, false);
    EXPECT_EQ(w.text(kl::KindCount), "1");
    w.press(kl::Close);
}

TEST_F(KindLinks, AwayFromTheCentreNothingIsLinked)
{
    glo::process().LEVEL = "REGION";
    WindowDriver driver;
    auto w = open(driver);
    for (const char* name : {kl::Insert, kl::Delete, kl::AddProduct, kl::RemoveProduct})
        EXPECT_TRUE(w.hidden(name)) << name;
    EXPECT_FALSE(w.hidden(kl::Change));
    w.choose(kl::Sheet, 2);
    for (const char* name : {kl::AddDepartment, kl::RemoveDepartment})
        EXPECT_TRUE(w.hidden(name)) << name;
    EXPECT_TRUE(w.hidden(kl::ReplaceDepartment));
    w.choose(kl::Sheet, 3);
    EXPECT_FALSE(w.enabled(kwt::Quantity));
    w.choose(kl::Sheet, 4);
    for (const char* name : {kl::AddService, kl::RemoveService, kl::RemoveAllServices})
        EXPECT_TRUE(w.hidden(name)) << name;
    w.choose(kl::Sheet, 5);
    for (const char* name : {kdt::Insert, kdt::Delete})
        EXPECT_TRUE(w.hidden(name)) << name;
    w.choose(kl::Sheet, 6);
    for (const char* name : {kch::Insert, kch::Up, kch::Down})
        EXPECT_TRUE(w.hidden(name)) << name;
    w.press(kl::Close);
}

} // namespace kind_links_test

namespace kind_links_test {

TEST_F(KindLinks, SelectEndsWithTheKindInTheBuffer)
{
    // Chooses row 2, the monitor, and presses Select; the caller gets response 1 and the code 6 of
    // the chosen kind in its BB4 record, which is how a lookup learns the choice.
    const auto out = selectInWindow("BRBB4Q1", Title, "BB4", "BB4:V", kl::Kinds, 2, kl::Select);
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields.at("BB4:V"), "6");
}

} // namespace kind_links_test

namespace kind_links_test {

TEST_F(KindLinks, TheCatalogueShowsKindsAndTakesItsFlags)
{
    lib::TestRoom room;
    WindowDriver driver;
    auto w = open(driver);
    EXPECT_EQ(style(w, kl::Catalogue, 1, 3, true), Silver); // "Бриз" has no kind
    EXPECT_EQ(style(w, kl::Catalogue, 2, 3, true), -1);     // "Вектор" has one
    // The flag button depends on the focus: it shows while the catalogue has it and hides once the
    // focus goes to the kind's own products.
    w.choose(kl::Catalogue, 1).focus(kl::Catalogue);
    EXPECT_FALSE(w.hidden(kl::ProductPinv));
    w.press(kl::ProductPinv);
    // A set flag shows its mark alone, whole in its narrow column, whose title says what it means.
    EXPECT_EQ(lib::shownCell(w, kl::Catalogue, 1, 1), "*");
    EXPECT_EQ(lib::shownCell(w, kl::Catalogue, 1, 2), "");
    EXPECT_EQ(lib::shownCell(w, kl::Catalogue, 2, 1), "");
    w.focus(kl::Products);
    EXPECT_TRUE(w.hidden(kl::ProductPinv));
    w.press(kl::Close);
    EXPECT_EQ(stored("R1PROD", "PRO:KSYSMT", {"PRO:SYSMT", "PRO:PINV"}),
              (std::vector<std::string>{"101|1", "102|0"}));
}

TEST_F(KindLinks, ALinkMovesToTheReplacingDepartmentWithItsStandardRows)
{
    // B5:KODZAM sends department 3 to department 4. Kind 5 is linked with 1 and 3, so its link can
    // move; kind 6 has both 3 and 4, so moving there would make the pair 6|4 twice.
    seed("BB5", {{{"B5:KOD", "3"}, {"B5:NAME", "Хирургия"}, {"B5:PP", "3"}, {"B5:KODZAM", "4"}},
                 {{"B5:KOD", "4"}, {"B5:NAME", "Хирургия новая"}, {"B5:PP", "4"}}});
    seed("LV", {{{"LV:KOD", "1"}, {"LV:VID", "5"}},
                {{"LV:KOD", "3"}, {"LV:VID", "5"}},
                {{"LV:KOD", "3"}, {"LV:VID", "6"}},
                {{"LV:KOD", "4"}, {"LV:VID", "6"}}});
    // A row of the standards that hangs on department 3 and kind 5; it must follow the link, or it
    // would name a pair that no longer exists in LV.
    seed("LOV", {{{"LOV:TLPU", "1"}, {"LOV:KOD", "3"}, {"LOV:VID", "5"}}});
    WindowDriver driver;
    auto w = open(driver);
    w.choose(kl::Sheet, 2);
    EXPECT_EQ(column(w, 1, kl::Departments), (std::vector<std::string>{"Реанимация", "Хирургия"}));
    w.choose(kl::Departments, 1);
    EXPECT_FALSE(w.enabled(kl::ReplaceDepartment)); // no replacing code
    w.choose(kl::Departments, 2);
    EXPECT_TRUE(w.enabled(kl::ReplaceDepartment));
    w.press(kl::ReplaceDepartment);
    EXPECT_EQ(rt::clip(w.cell(kl::Departments, w.choice(kl::Departments), 1)), "Хирургия новая");
    // The monitor is linked with both already.
    w.choose(kl::Kinds, 2);
    w.choose(kl::Departments, 1);
    driver.expectMessage("Уже есть!", "OK");
    w.press(kl::ReplaceDepartment);
    driver.verifyScriptDone();
    w.press(kl::Close);
    EXPECT_EQ(stored("LV", "LV:KVK", {"LV:VID", "LV:KOD"}),
              (std::vector<std::string>{"5|1", "5|4", "6|3", "6|4"}));
    EXPECT_EQ(stored("LOV", "LOV:KKVT", {"LOV:KOD", "LOV:VID"}), std::vector<std::string>{"4|5"});
}

TEST_F(KindLinks, AWorkplaceQuantityIsWrittenAtOnce)
{
    seed("BB3",
         {{{"BB3:RM", "1201"}, {"BB3:NAME", "Палата"}}, {{"BB3:RM", "1202"}, {"BB3:NAME", "Операционная"}}});
    seed("D1", {{{"D1:RM", "1201"}, {"D1:PP", "1"}, {"D1:VID", "5"}},
                {{"D1:RM", "1202"}, {"D1:PP", "1"}, {"D1:VID", "5"}}});
    seed("B2", {{{"B2:T", "1"}, {"B2:NAME", "ЦРБ"}}, {{"B2:T", "2"}, {"B2:NAME", "ФАП"}}});
    // The quantities belong to workplace 1201 alone; 1202 requires the kind too but has none,
    // which the first choice below relies on.
    seed("D1T", {{{"D1T:RM", "1201"}, {"D1T:VID", "5"}, {"D1T:TLPU", "1"}, {"D1T:KOL", "2"}},
                 {{"D1T:RM", "1201"}, {"D1T:VID", "5"}, {"D1T:TLPU", "2"}, {"D1T:KOL", "1"}}});
    WindowDriver driver;
    auto w = open(driver);
    w.choose(kl::Sheet, 3);
    EXPECT_EQ(column(w, 1, kwt::Workplaces), (std::vector<std::string>{"Операционная", "Палата"}));
    // Workplaces are listed by name, so row 1 is 1202 and row 2 is 1201. With no quantities on row
    // 1, the field shows 0 and the list beside it is empty.
    w.choose(kwt::Workplaces, 1);
    EXPECT_EQ(w.rowCount(kwt::Quantities), 0);
    EXPECT_EQ(w.value(kwt::Quantity), "0");
    w.choose(kwt::Workplaces, 2);
    EXPECT_EQ(w.text(kwt::WorkplaceName), "Палата");
    EXPECT_EQ(column(w, 2, kwt::Quantities), (std::vector<std::string>{"ЦРБ", "ФАП"}));
    EXPECT_EQ(w.text(kwt::TypeCount), "2");
    w.choose(kwt::Quantities, 2);
    EXPECT_EQ(w.value(kwt::Quantity), "1");
    // The test presses no button to save the value: after typing and closing, 7 is in D1T, and
    // only in the row of type 2.
    w.type(kwt::Quantity, "7");
    EXPECT_EQ(w.value(kwt::Quantity), "7");
    w.press(kl::Close);
    EXPECT_EQ(stored("D1T", "D1T:KRMVID", {"D1T:TLPU", "D1T:KOL"}), (std::vector<std::string>{"1|2", "2|7"}));
}

// A descriptions folder with the given (empty) files, and an opener stand-in that writes each file it
// is handed as a line of its log; both are forgotten again when the object goes.
class StagedDocuments {
public:
    // The folder must end with a slash, since the names are joined to it directly: without one,
    // docs/ and opened.txt would land beside the folder instead of in it.
    StagedDocuments(const std::string& folder, const std::vector<const char*>& files)
        : docs_(folder + "docs/"), log_(folder + "opened.txt")
    {
        QDir().mkpath(QString::fromStdString(docs_));
        // A bitmap is a real picture, so that it shows; the other files are empty.
        for (const char* file : files) {
            const QString path = QString::fromStdString(docs_ + file);
            // The ending .BMP is compared in capitals. For other names, or if saving the picture
            // fails, the file is created empty by opening it for writing.
            QImage picture(16, 16, QImage::Format_RGB32);
            picture.fill(Qt::white);
            if (!path.endsWith(".BMP") || !picture.save(path, "BMP"))
                QFile(path).open(QIODevice::WriteOnly);
        }
        const std::string opener = folder + "opener.sh";
        QFile script(QString::fromStdString(opener));
        script.open(QIODevice::WriteOnly);
        // The script writes each of its arguments on a line of its own and appends, so several
        // calls gather in one log. The doubled backslash leaves \n for the shell's printf to turn
        // into a line end.
        script.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log_ + "'\n").c_str());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Both settings hold for the whole process, which is why the destructor takes them back.
        glo::setDocumentOpener(opener);
        glo::process().PATHIMAGE = docs_;
    }
    ~StagedDocuments()
    {
        glo::setDocumentOpener({});
        glo::process().PATHIMAGE.clear();
    }
    // A copy's destructor would clear the opener and the folder while the original still needs
    // them.
    StagedDocuments(const StagedDocuments&) = delete;
    StagedDocuments& operator=(const StagedDocuments&) = delete;

    // The files handed to the opener, in the folder, sorted; waits until count of them have come.
    QStringList opened(WindowDriver& driver, int count) const
    {
        QStringList lines;
        // The opener is a separate process that writes in its own time, so the log is read afresh
        // until enough lines are in or the limit given to runUntil is reached. A log not there yet
        // counts as empty. If the limit runs out, the caller gets what has arrived.
        driver.runUntil(
            [&] {
                QFile out(QString::fromStdString(log_));
                lines = out.open(QIODevice::ReadOnly)
                            ? QString::fromUtf8(out.readAll()).split('\n', Qt::SkipEmptyParts)
                            : QStringList();
                return lines.size() >= count;
            },
            5000);
        // The openers may finish in another order than the presses.
        lines.sort();
        return lines;
    }
    QString file(const char* name) const { return QString::fromStdString(docs_ + name); }

private:
    std::string docs_;
    std::string log_;
};

// What the documents tab shows for each kind of file, and what "Просмотр" hands to the opener.
TEST_F(KindLinks, DocumentsShowTheirKindAndOpenOnlyInsideTheFolder)
{
    const StagedDocuments staged(folder, {"README", "A.DOC", "RUN.EXE", "P.BMP", "P.PCX", "D.PDF", "X.XYZ"});
    struct Case {
        const char* path;
        const char* label; // "" hidden
        bool picture;
    };
    // An ending without a label of its own, such as XYZ, gives a label made from the ending;
    // README, with no ending, gives neither label nor picture. P.PCX is an empty file and still
    // expects a picture.
    const Case cases[] = {{"A.DOC", "WORD - документ", false},
                          {"D.PDF", "PDF - документ", false},
                          {"P.BMP", "", true},
                          {"P.PCX", "", true},
                          {"README", "", false},
                          {"RUN.EXE", "Выполнимая программа", false},
                          {"X.XYZ", "XYZ - документ", false}};
    std::vector<Values> rows;
    // The numbers follow the order of cases, so row n of the tab is cases[n - 1] in the loop
    // below.
    int pp = 0;
    for (const Case& c : cases)
        rows.push_back(
            {{"K1:NS", "5"}, {"K1:PP", std::to_string(++pp)}, {"K1:NAME", c.path}, {"K1:PATH", c.path}});
    seed("K1", rows);
    WindowDriver driver;
    auto w = open(driver);
    w.choose(kl::Sheet, 5);
    for (int row = 1; row <= int(std::size(cases)); ++row) {
        const Case& c = cases[row - 1];
        SCOPED_TRACE(c.path);
        w.choose(kdt::Documents, row);
        EXPECT_EQ(w.hidden(kdt::Kind), *c.label == 0);
        if (*c.label) {
            EXPECT_EQ(w.text(kdt::Kind), c.label);
        }
        EXPECT_EQ(w.window().icon(w.number(kdt::Picture)).empty(), !c.picture);
        EXPECT_EQ(w.hidden(kdt::Picture), !c.picture);
        w.press(kdt::Show);
    }
    w.press(kl::Close);
    // Neither the file without a kind nor the program is opened.
    EXPECT_EQ(staged.opened(driver, 5),
              (QStringList{staged.file("A.DOC"), staged.file("D.PDF"), staged.file("P.BMP"),
                           staged.file("P.PCX"), staged.file("X.XYZ")}));
}

// A click on a document's picture opens the document as "Просмотр" does; a document shown by its
// label has no picture to click.
TEST_F(KindLinks, AClickOnTheDocumentsPictureOpensIt)
{
    const StagedDocuments staged(folder, {"A.DOC", "P.BMP"});
    seed("K1", {{{"K1:NS", "5"}, {"K1:PP", "1"}, {"K1:NAME", "Паспорт"}, {"K1:PATH", "A.DOC"}},
                {{"K1:NS", "5"}, {"K1:PP", "2"}, {"K1:NAME", "Схема"}, {"K1:PATH", "P.BMP"}}});
    WindowDriver driver;
    auto w = open(driver);
    w.choose(kl::Sheet, 5);
    w.choose(kdt::Documents, 1);
    // The first document has a label and no picture. Only after row 2 is chosen does the same
    // control take a click.
    EXPECT_THROW(w.clickPicture(kdt::Picture), std::runtime_error); // hidden
    w.choose(kdt::Documents, 2).clickPicture(kdt::Picture);
    EXPECT_EQ(w.choice(kdt::Documents), 2);
    EXPECT_EQ(staged.opened(driver, 1), QStringList{staged.file("P.BMP")});
    w.press(kl::Close);
}

TEST_F(KindLinks, TheSearchTabShowsWhatTheSearchJobFound)
{
    auto asked = std::make_shared<std::string>();
    // Takes the place of the search job: it notes what it was asked and puts one found row into
    // memory table 0, where the tab finds its results.
    lib::setJobStarters(
        [asked](std::string_view action, std::string_view key) {
            *asked = std::string(action) + " " + std::string(key);
            lib::MemoryRow row;
            row.text[0] = "Монитор";
            row.text[1] = "M-1";
            row.text[2] = "Monitor";
            lib::memoryTable(0).append(row);
            return std::string();
        },
        {});
    WindowDriver driver;
    auto w = open(driver);
    w.choose(kst::Upper, 2).press(kst::Find);
    // The starters are process-wide, so they are taken back as soon as the search has run, ahead
    // of the checks.
    lib::setJobStarters({}, {});
    EXPECT_EQ(*asked, "SELEXEC 0,3,0");
    EXPECT_EQ(w.rows(kst::Found), (std::vector<std::vector<std::string>>{{"Монитор", "M-1", "Monitor"}}));
    EXPECT_EQ(w.text(kst::Count), "1");
    // The found row carries three texts, of which only "Монитор" matches a seeded kind; back on
    // the first upper tab the list of kinds must stand on that kind.
    w.choose(kst::Upper, 1);
    EXPECT_EQ(w.cell(kl::Kinds, w.choice(kl::Kinds), 4), "Монитор");
    w.press(kl::Close);
}

} // namespace kind_links_test

namespace kind_links_test {

TEST_F(KindLinks, CharacteristicsMoveOnlyBetweenNeighboursOfTheKind)
{
    seed("BGX", {{{"BGX:SYSGR", "1"}, {"BGX:NAME", "Размеры"}, {"BGX:ENAME", "Size"}}});
    seed("BX", {{{"BX:SYSID", "7"}, {"BX:SYSGR", "1"}, {"BX:PP", "1"}, {"BX:NAME", "Масса"}},
                {{"BX:SYSID", "8"}, {"BX:SYSGR", "1"}, {"BX:PP", "2"}, {"BX:NAME", "Длина"}}});
    // Kind 6 has its own row right after those of kind 5 in the key B4X:KXPP. It is there to be
    // the wrong neighbour.
    seed("BB4X", {{{"B4X:V", "5"}, {"B4X:PP", "1"}, {"B4X:SYSID", "7"}},
                  {{"B4X:V", "5"}, {"B4X:PP", "2"}, {"B4X:SYSID", "8"}},
                  {{"B4X:V", "6"}, {"B4X:PP", "1"}, {"B4X:SYSID", "8"}}});
    WindowDriver driver;
    auto w = open(driver);
    w.choose(kl::Sheet, 6);
    EXPECT_EQ(column(w, 2, kch::Characteristics), (std::vector<std::string>{"Масса", "Длина"}));
    EXPECT_EQ(rt::clip(w.cell(kch::Tree, 1, 1)), "Размеры");
    EXPECT_EQ(rt::clip(w.cell(kch::Tree, 2, 1)), "1 Масса");
    // Both presses are at the ends and must change nothing. Down on the second row matters most:
    // the next row in the key is 6|1, and a swap without a look at the kind would mix the two
    // kinds.
    w.choose(kch::Characteristics, 1).press(kch::Up);
    w.choose(kch::Characteristics, 2).press(kch::Down);
    EXPECT_EQ(column(w, 2, kch::Characteristics), (std::vector<std::string>{"Масса", "Длина"}));
    // A move swaps the order numbers of two rows: characteristic 8 goes from 2 to 1 and 7 from 1
    // to 2.
    w.choose(kch::Characteristics, 2).press(kch::Up);
    EXPECT_EQ(column(w, 2, kch::Characteristics), (std::vector<std::string>{"Длина", "Масса"}));
    w.press(kl::Close);
    EXPECT_EQ(stored("BB4X", "B4X:KXPP", {"B4X:V", "B4X:PP", "B4X:SYSID"}),
              (std::vector<std::string>{"5|1|8", "5|2|7", "6|1|8"}));
}

} // namespace kind_links_test

namespace kind_links_test {

// In the frame the window opens with every tab's whole title in view and the kind's name, its one text
// cell of the kind's row, in view beside the three flag columns, whose titles stay in their tips.
TEST_F(KindLinks, OpensWithItsTabsAndTheKindsNameInView)
{
    lib::TestRoom room;
    WindowDriver driver;
    auto w = open(driver);
    EXPECT_TRUE(w.fits()) << w.placement();
    EXPECT_EQ(lib::tabsNotWhole(w), std::vector<std::string>{}) << w.placement();
    auto* list = static_cast<QTreeWidget*>(w.widget(kl::Kinds));
    EXPECT_EQ(w.cell(kl::Kinds, 1, 4), "Аппарат ИВЛ");
    // Columns count from 0 in the widget but from 1 in the driver, so the name is section 3 here
    // and column 4 in cell. Its left edge plus its width must not pass the visible width, or the
    // end of the name would need scrolling.
    EXPECT_LE(list->header()->sectionViewportPosition(3) + list->columnWidth(3), list->viewport()->width());
    // The flag columns before it leave the name most of the room.
    EXPECT_LT(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2), list->columnWidth(3));
    EXPECT_EQ(w.cutTexts(kl::Kinds, 4), std::vector<std::string>{});
    const char* const flags[] = {"Признак полноты учета", "Признак средства измерения",
                                 "Признак общего назначения"};
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(list->headerItem()->toolTip(c).toStdString(), flags[c]);
    w.close();
}

} // namespace kind_links_test
