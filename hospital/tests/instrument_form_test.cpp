// The measuring-instrument form UPAA150 on the hospital fixture: numbering within the device, the
// catalogue's data taken or not, links dropped when typed over, the kind's colours, "Нет МИ" and the
// level rule; and the catalogue's instruments of the device's product in "СИ".
#include "hospital/hospital_procedures.h"
#include "hospital/tests/driven_form_test.h"

#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include "runtime/threads/events.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace hospital::instrument_form_tests {
namespace {

using Values = std::vector<std::pair<const char*, std::string>>;

constexpr const char* Insert = "Добавление записи";
constexpr const char* Change = "Редактирование записи";
constexpr const char* Device = "D70";
constexpr const char* Product = "300";
// Colours are packed as red + green * 256 + blue * 65536, so 255 is full red with no green or
// blue.
constexpr int Red = 255;

class InstrumentFormTest : public hospital::testing::DrivenFormTest {
protected:
    // Writes into the record buffer only; nothing is stored by it. Fields not listed keep what
    // they held, so a caller that needs a blank record clears it first, as open does.
    static void setFields(const char* label, const Values& values)
    {
        rt::Record& r = table(label).record();
        for (const auto& [field, value] : values)
            r.setText(r.description().fieldIndex(field), value);
    }

    // The kind 5 seeded here is what the tests link to through AA150:V and DV:V. Its name must
    // stay "Манометр новый": the colour test compares stored names with it. Kind 9 is left out on
    // purpose for the same test, so do not add it here.
    void SetUp() override
    {
        DrivenFormTest::SetUp();
        glo::process().LEVEL = "LPU";
        seed("BB4", {{{"BB4:V", "5"}, {"BB4:NAME", "Манометр новый"}}});
    }
    // LEVEL is process-wide and outlives the test, and ReadOnlyAtExactlyRegion ends with it at
    // REGION1, so it is put back before the next test.
    void TearDown() override
    {
        glo::process().LEVEL = "LPU";
        DrivenFormTest::TearDown();
    }

    // The form over the device of the product given, the AA150 buffer holding the instrument given.
    void open(long request, const Values& instrument = {}, const std::string& product = Product)
    {
        call(
            {"AA15", "AA150"},
            [instrument, product] {
                table("AA15").record().clear();
                setFields("AA15", {{"AA15:IDMT", Device}, {"AA15:SYSMT", product}});
                rt::TableCopy& t = table("AA150");
                t.record().clear();
                setFields("AA150", instrument);
                // The device and the number are enough to name an instrument: get reads the rest
                // of the row by that key. For an insert the list is empty and the buffer stays
                // blank.
                if (!instrument.empty())
                    t.get(t.description().keyIndex("AA150:KIDMTPP"));
            },
            hospital::UPAA150, request);
    }

    // The device's stored instruments, "number|fields...".
    std::vector<std::string> stored(const std::vector<std::string>& fields)
    {
        // The device and the number are always read first, so a row starts "D70|1|". The filter
        // includes the bar, so a device such as D701 would not match, and the device is then cut
        // off, leaving "1|Первый".
        std::vector<std::string> all = {"AA150:IDMT", "AA150:PP"};
        all.insert(all.end(), fields.begin(), fields.end());
        std::vector<std::string> out;
        const std::string own = std::string(Device) + "|";
        for (const std::string& row : now("AA150", "AA150:KIDMTPP", all))
            if (row.starts_with(own))
                out.push_back(row.substr(own.size()));
        return out;
    }

    // The catalogue answers with the product given, its certificate 70 and its maker.
    static void catalogueGives(const std::string& product)
    {
        // Stands in for the catalogue's selection window: it answers at once through the three
        // record buffers and RESPONSE 1, the answer for a chosen row. The product is captured by
        // value because the registered procedure outlives this call. Registering again under the
        // same name has to replace the earlier answer, which the loop over two products relies on.
        lib::registerProcedure("BRPRODSERT", [product] {
            setFields("R1PROD", {{"PRO:SYSMT", product},
                                 {"PRO:NAME", "Тонометр"},
                                 {"PRO:LNAME", "УА-777"},
                                 {"PRO:CLAS", "Класс точности 1,5 по всей шкале"},
                                 {"PRO:DIAP", "0-300"},
                                 {"PRO:REGNC", "RU-5"}});
            setFields("PP1SERT", {{"PR1:ID", "70"}});
            setFields("P1PRED", {{"P1P:SYSPR", "80"}, {"P1P:NAME", "AND"}, {"P1P:OKCM", "JP"}});
            glo::thread().RESPONSE = 1;
        });
    }
};

// After 1 and 2 are given out, deleting 2 leaves 1 as the highest, so the next instrument is 2
// again. The test frees only the highest number and says nothing about a gap in the middle.
TEST_F(InstrumentFormTest, NumberedWithinTheDeviceTheHighestNumberReused)
{
    for (const char* name : {"Первый", "Второй"}) {
        open(glo::request::Insert);
        d->window(Insert).type("?AA150:NAMEMT", name).press("?OK");
    }
    // The device is asked for a second time because stored cuts off the leading one; this shows
    // that the form itself filled it in.
    EXPECT_EQ(stored({"AA150:IDMT", "AA150:NAMEMT"}),
              (std::vector<std::string>{"1|D70|Первый", "2|D70|Второй"}));
    // The answer is scripted before the delete is called, since the question comes up while it
    // runs.
    d->expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK");
    open(glo::request::Delete, {{"AA150:IDMT", Device}, {"AA150:PP", "2"}});
    d->run();
    open(glo::request::Insert);
    d->window(Insert).type("?AA150:NAMEMT", "Третий").press("?OK");
    EXPECT_EQ(stored({"AA150:NAMEMT"}), (std::vector<std::string>{"1|Первый", "2|Третий"}));
}

TEST_F(InstrumentFormTest, TheCatalogueFillsWhatIsBlankButNotFromTheDevicesOwnProduct)
{
    // The expected values of the form's fields after the catalogue has answered. An empty kind
    // means that the kind is not checked, while the other empty strings are compared.
    struct Case {
        const char* product;
        const char *name, *make, *maker, *country, *range, *kind;
    };
    // Ties product 301 to kind 5, which is how the form can show "Манометр новый" although the
    // catalogue's answer carries no kind.
    seed("DV", {{{"DV:SYSMT", "301"}, {"DV:V", "5"}}});
    // Product 300 is the device's own, so nothing is taken from the catalogue; 301 is a different
    // one and fills the blank fields.
    for (const Case& c : {Case{Product, "", "", "", "", "", ""},
                          Case{"301", "Тонометр", "УА-777", "AND", "JP", "0-300", "Манометр новый"}}) {
        SCOPED_TRACE(c.product);
        catalogueGives(c.product);
        open(glo::request::Insert);
        auto form = d->window(Insert);
        // The class is typed before the catalogue is asked, so in both cases 2.5 must survive the
        // class the catalogue offers.
        form.type("?AA150:CLAS", "2.5").press("?BSERT");
        EXPECT_EQ(rt::clip(form.value("?AA150:NAMEMT")), c.name);
        EXPECT_EQ(rt::clip(form.value("?AA150:MODEL")), c.make);
        EXPECT_EQ(rt::clip(form.value("?AA150:NAMEPR")), c.maker);
        EXPECT_EQ(rt::clip(form.value("?AA150:OKCM")), c.country);
        EXPECT_EQ(rt::clip(form.value("?AA150:DIAP")), c.range);
        EXPECT_EQ(rt::clip(form.value("?AA150:CLAS")), "2.5");
        if (*c.kind)
            EXPECT_EQ(rt::clip(form.value("?AA150:NAME")), c.kind);
        form.press("?Cancel");
    }
}

// The maker is typed after the catalogue has filled the form, so there are links to drop: ID and
// SYSPR end as 0 instead of 70 and 80, and SIREESTR and OKCM end blank. Product 301 stays. The
// class is cut to the 20 characters that are stored, hence the ending "1,5 п".
TEST_F(InstrumentFormTest, AMakerTypedOverDropsItsLinksButKeepsTheProduct)
{
    catalogueGives("301");
    open(glo::request::Insert);
    auto form = d->window(Insert);
    form.press("?BSERT").type("?AA150:NAMEPR", "Другой").press("?OK");
    EXPECT_EQ(
        stored({"AA150:SYSMT", "AA150:ID", "AA150:SYSPR", "AA150:SIREESTR", "AA150:OKCM", "AA150:CLAS"}),
        (std::vector<std::string>{"1|301|0|0|||Класс точности 1,5 п"}));
}

// Instrument 1 holds the name kind 5 has now and gets the normal colour. Instrument 2 has the same
// kind under another name: the stored name is shown, in red. Instrument 3 points to kind 9, which
// is not in BB4, so a placeholder replaces its stored name.
TEST_F(InstrumentFormTest, TheKindShownRedWhenRenamedOrGone)
{
    struct Case {
        const char* kind;
        const char* name;
        const char* shown;
        int colour;
    };
    seed("AA150",
         {{{"AA150:IDMT", Device}, {"AA150:PP", "1"}, {"AA150:V", "5"}, {"AA150:NAME", "Манометр новый"}},
          {{"AA150:IDMT", Device}, {"AA150:PP", "2"}, {"AA150:V", "5"}, {"AA150:NAME", "Манометр"}},
          {{"AA150:IDMT", Device}, {"AA150:PP", "3"}, {"AA150:V", "9"}, {"AA150:NAME", "Старый"}}});
    for (const Case& c :
         {Case{"1", "Манометр новый", "Манометр новый", 0 + 64 * 256 + 128 * 65536},
          Case{"2", "Манометр", "Манометр", Red}, Case{"3", "Старый", "!!! Нет значения !!!", Red}}) {
        SCOPED_TRACE(c.kind);
        open(glo::request::Change, {{"AA150:IDMT", Device}, {"AA150:PP", c.kind}});
        auto form = d->window(Change);
        EXPECT_EQ(rt::clip(form.value("?AA150:NAME")), c.shown);
        EXPECT_EQ(form.textColour("?AA150:NAME"), c.colour);
        form.press("?Cancel");
    }
}

// The product's instruments locate on the typed running number.
TEST_F(InstrumentFormTest, InstrumentsLocateOnTheRunningNumber)
{
    // The number 12 tells numeric order from text order: as text it would come between 1 and 2,
    // and the rows expected below would differ.
    seed("R2CIZM", {{{"VC:SYSNMT", Product}, {"VC:PP", "1"}, {"VC:REGNUM", "1"}},
                    {{"VC:SYSNMT", Product}, {"VC:PP", "2"}, {"VC:REGNUM", "2"}},
                    {{"VC:SYSNMT", Product}, {"VC:PP", "12"}, {"VC:REGNUM", "12"}}});
    open(glo::request::Insert);
    auto form = d->window(Insert);
    form.press("?BCI");
    auto list = d->window("СИ");
    ASSERT_EQ(list.rowCount("?Q:BR"), 3);
    list.key("?Q:BR", '2');
    EXPECT_EQ(list.choice("?Q:BR"), 2);
    // Backspace takes back the 2, then the digits build up 10. No instrument has that number, so
    // the list goes to the next higher one, 12 in row 3.
    list.key("?Q:BR", rt::key::Backspace).key("?Q:BR", '1').key("?Q:BR", '0');
    EXPECT_EQ(list.choice("?Q:BR"), 3);
    list.press("?CLOSE");
    form.press("?Cancel");
}

TEST_F(InstrumentFormTest, BuiltInInstrumentsOfTheProductOrNone)
{
    seed("R1REGCI", {{{"RCI:REGNUM", "12345-06"}, {"RCI:NAME", "Манометр"}, {"RCI:MARKA", "МП-100"}}});
    // The first row gets its name and make from R1REGCI through the register number. The second
    // belongs to product 0 and serves the device without a product below: a row exists there, so
    // the message cannot come from an empty list.
    seed("R2CIZM", {{{"VC:SYSNMT", Product}, {"VC:PP", "1"}, {"VC:REGNUM", "12345-06"}},
                    {{"VC:SYSNMT", "0"}, {"VC:PP", "1"}, {"VC:REGNUM", "1"}}});
    open(glo::request::Insert);
    auto form = d->window(Insert);
    form.press("?BCI");
    auto list = d->window("СИ");
    EXPECT_EQ(list.rows("?Q:BR"), (std::vector<std::vector<std::string>>{
                                      {"1", "Манометр", "МП-100", "", Product, "12345-06", "12345-06"}}));
    list.choose("?Q:BR", 1).press("?BSEL");
    EXPECT_FALSE(d->hasWindow("СИ"));
    // Choosing closes the list but does not carry the instrument's name into this field.
    EXPECT_EQ(rt::clip(form.value("?AA150:NAMEMT")), "");
    form.press("?Cancel");

    // A device without a product: its catalogue entry 0 lists a row, and the button says so.
    open(glo::request::Insert, {}, "0");
    auto none = d->window(Insert);
    d->expectMessage("Нет МИ", "OK");
    none.press("?BCI");
    EXPECT_FALSE(d->hasWindow("СИ"));
    none.press("?Cancel");

    // A product without built-in instruments: the button is disabled.
    open(glo::request::Insert, {}, "302");
    // No row of R2CIZM is seeded for product 302, unlike 300 and 0.
    auto without = d->window(Insert);
    EXPECT_FALSE(without.enabled("?BCI"));
    without.press("?Cancel");
}

// The level is compared as a whole. At REGION an insert opens no window, a delete leaves the row
// without a question being scripted, and a change opens under its usual title but without OK.
// REGION1 begins with the same letters and still edits, so a comparison by prefix would break the
// last part.
TEST_F(InstrumentFormTest, ReadOnlyAtExactlyRegion)
{
    seed("AA150", {{{"AA150:IDMT", Device}, {"AA150:PP", "1"}, {"AA150:NAMEMT", "Манометр"}}});
    glo::process().LEVEL = "REGION";
    open(glo::request::Insert);
    EXPECT_FALSE(d->hasWindow(Insert));
    open(glo::request::Delete, {{"AA150:IDMT", Device}, {"AA150:PP", "1"}});
    d->run();
    EXPECT_EQ(stored({"AA150:NAMEMT"}), (std::vector<std::string>{"1|Манометр"}));
    open(glo::request::Change, {{"AA150:IDMT", Device}, {"AA150:PP", "1"}});
    auto shown = d->window(Change);
    EXPECT_TRUE(shown.hidden("?OK"));
    shown.press("?Cancel");

    glo::process().LEVEL = "REGION1";
    open(glo::request::Change, {{"AA150:IDMT", Device}, {"AA150:PP", "1"}});
    auto edited = d->window(Change);
    EXPECT_FALSE(edited.hidden("?OK"));
    edited.type("?AA150:NAMEMT", "Вакуумметр").press("?OK");
    EXPECT_EQ(stored({"AA150:NAMEMT"}), (std::vector<std::string>{"1|Вакуумметр"}));
}

} // namespace
} // namespace hospital::instrument_form_tests
