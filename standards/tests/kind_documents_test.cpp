// The description document form UPK1: numbering per kind, the file button against the descriptions
// folder, and the standards' rule that away from the centre nothing is written.
#include "standards/tests/kinds_fixture.h"

#include "library/testing/window_driver.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace kindstest;

namespace {

class Documents : public ::testing::Test, protected KindsFixture {
protected:
    void SetUp() override
    {
        setUp();
        seedKinds();
        descriptions = folder + "/Descr";
        QDir().mkpath(QString::fromStdString(descriptions + "/Sub"));
        QDir().mkpath(QString::fromStdString(folder + "/Outside"));
        for (const std::string& f : {descriptions + "/Sub/Doc1.pdf", folder + "/Outside/Doc2.pdf"}) {
            QFile file(QString::fromStdString(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // The setting's folder names in another letter case than the disk's.
        glo::process().PATHIMAGE = folder + "/DESCR/";
    }
    void TearDown() override
    {
        // PATHIMAGE belongs to the process, not to the fixture, so a value left here would reach
        // the next test.
        glo::process().PATHIMAGE.clear();
        tearDown();
    }

    void open(long request, int kind, int number = 0)
    {
        // Without a number the K1 buffer stays empty and nothing is read, as for an insert; with
        // one the document is read by kind and number before the form opens.
        Values k1;
        if (number)
            k1 = {{"K1:NS", std::to_string(kind)}, {"K1:PP", std::to_string(number)}};
        // The form is still running after open returns, so the lambda takes copies of the request,
        // the kind and the buffer and its own share of out.
        driver.start([out = out, request, kind, k1] {
            data::TableDirectory("", "BB4", 1, 0);
            table("BB4").record().clear();
            // The kind reaches UPK1 through the current BB4 record: on an insert the K1 buffer is
            // empty and tells nothing of the kind the new document belongs to.
            table("BB4").record().setText("BB4:V", std::to_string(kind));
            table("BB4").get(table("BB4").description().keyIndex("BB4:KVID"));
            call(out, {.procedure = "UPK1",
                       .request = request,
                       .label = "K1",
                       .buffer = k1,
                       .readBy = k1.empty() ? "" : "K1:K_NS",
                       .read = {"K1:PATH"}})();
            data::TableDirectory("", "BB4", 0, 0);
        });
    }

    static std::vector<std::string> documents()
    {
        // Rows come in the order of the key, kind then number, with the fields joined by bars; an
        // empty name or path leaves nothing between them.
        return stored("K1", "K1:K_NS", {"K1:NS", "K1:PP", "K1:NAME", "K1:PATH"});
    }

    std::string descriptions;
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
    lib::WindowDriver driver;
};

TEST_F(Documents, ANewDocumentIsNumberedInsideItsKind)
{
    seed("K1", {{{"K1:NS", "1"}, {"K1:PP", "1"}},
                {{"K1:NS", "1"}, {"K1:PP", "4"}},
                {{"K1:NS", "3"}, {"K1:PP", "9"}}});
    // Kind 1 holds numbers 1 and 4, so the new document gets 5 and the gap stays; kind 2 has none
    // and starts at 1. The 9 of kind 3 must influence neither.
    for (int kind : {1, 2}) {
        open(1, kind);
        driver.window("Добавление записи").type("?K1:NAME", "Паспорт").press("?OK");
        EXPECT_EQ(out->response, 1);
    }
    EXPECT_EQ(documents(),
              (std::vector<std::string>{"1|1||", "1|4||", "1|5|Паспорт|", "2|1|Паспорт|", "3|9||"}));
}

struct PickCase {
    const char* name;
    std::vector<std::string> answers; // the dialog's answers in turn ("" cancels)
    std::vector<std::string> messages;
    const char* stored;
};

class FilePicks : public Documents, public ::testing::WithParamInterface<PickCase> {};

TEST_P(FilePicks, TheFileButtonStoresTheNameInsideTheFolder)
{
    const PickCase& c = GetParam();
    seed("K1", {{{"K1:NS", "1"}, {"K1:PP", "1"}, {"K1:PATH", "OLD.PDF"}}});
    // A name of 101 characters under the folder.
    const std::string longName = std::string(97, 'A') + ".PDF";
    // 97 letters and the four characters of .PDF make 101, one more than the 100 the form accepts,
    // so this file is refused for its length although it lies in the right folder.
    QFile(QString::fromStdString(descriptions + "/" + longName)).open(QIODevice::WriteOnly);
    const QString before = QDir::currentPath();
    open(2, 1, 1);
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(form.text("?PATHIMAGE"), folder + "/DESCR/");
    // Each refused file's message follows its dialog.
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
        const std::string& answer = c.answers[i];
        // The whole script is laid down before the press, since the one press runs through the
        // dialogs until a file is accepted or the dialog is cancelled.
        driver.expectFileDialog(answer == "long"      ? descriptions + "/" + longName
                                : answer == "outside" ? folder + "/Outside/Doc2.pdf"
                                : answer == "inside"  ? descriptions + "/Sub/Doc1.pdf"
                                                      : std::string(),
                                "Найдите файл");
        // Refused answers come first in each case, so message i belongs to dialog i and the last
        // answer has none.
        if (i < c.messages.size())
            driver.expectMessage(c.messages[i], "OK");
    }
    form.press("?PickFile");
    // For the inside file the stored name is the part below the folder, in capitals and with a
    // backslash: Descr/Sub/Doc1.pdf becomes SUB\DOC1.PDF, although the setting spells the folder
    // DESCR.
    EXPECT_EQ(form.value("?K1:PATH"), c.stored);
    form.press("?OK");
    EXPECT_EQ(documents().front(), std::string("1|1||") + c.stored);
    EXPECT_EQ(QDir::currentPath(), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FilePicks,
                         ::testing::Values(PickCase{"Inside", {"inside"}, {}, "SUB\\DOC1.PDF"},
                                           PickCase{"OutsideThenCancel",
                                                    {"outside", ""},
                                                    {"Переместите файл в путь к описаниям\nOLD.PDF"},
                                                    "OLD.PDF"},
                                           PickCase{"TooLongThenInside",
                                                    {"long", "inside"},
                                                    {"Имя файла длиннее 100 символов"},
                                                    "SUB\\DOC1.PDF"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Documents, WithoutADescriptionsFolderNoDialogOpens)
{
    glo::process().PATHIMAGE.clear();
    seed("K1", {{{"K1:NS", "1"}, {"K1:PP", "1"}, {"K1:PATH", "OLD.PDF"}}});
    open(2, 1, 1);
    auto form = driver.window("Редактирование записи");
    // No file dialog is announced here; the message is all the button may bring, and the old path
    // stays.
    driver.expectMessage("Нет пути к описаниям?", "OK");
    form.press("?PickFile");
    EXPECT_EQ(form.value("?K1:PATH"), "OLD.PDF");
    form.press("?Cancel");
}

TEST_F(Documents, AwayFromTheCentreTheDocumentIsOnlyShown)
{
    seed("K1", {{{"K1:NS", "1"}, {"K1:PP", "1"}, {"K1:NAME", "Паспорт"}}});
    glo::process().LEVEL = "REGION";
    // Requests 1 and 3 end without a window; request 2 opens the form, but for viewing and with
    // its buttons hidden.
    open(1, 1);
    EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{});
    open(2, 1, 1);
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    EXPECT_TRUE(form.hidden("?PickFile"));
    form.press("?Cancel");
    open(3, 1, 1);
    EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{});
    EXPECT_EQ(documents(), std::vector<std::string>{"1|1|Паспорт|"});
}

} // namespace
