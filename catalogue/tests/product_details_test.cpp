// The forms of a product's detail records: numbering within the product, the lookups that fill
// them, the refused duplicates and the level rule.
#include "catalogue/tests/catalogue_fixture.h"

#include "library/warnings/warning_content.h"
#include "runtime/windows/window.h"

using namespace cataloguetest;

namespace {

// Three products and a shared Outcome serve the tests below. A test seeds the detail table, calls
// open(), works the window through driver, and looks at out or the stored rows after driver.run(),
// when the procedure has returned.
class ProductDetail : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        // Products 1 and 2 carry a number and a name only. Product 3 also has the mark, model and
        // TU that the consumable test expects to see copied.
        seed("R1PROD", {{{"PRO:SYSMT", "1"}, {"PRO:NAME", "Монитор"}},
                        {{"PRO:SYSMT", "2"}, {"PRO:NAME", "Насос"}},
                        {{"PRO:SYSMT", "3"},
                         {"PRO:NAME", "Шприц"},
                         {"PRO:LNAME", "Ш-5"},
                         {"PRO:MOD", "5 мл"},
                         {"PRO:TU", "ТУ 9398"}}});
    }
    // The form by name with the product in the R1PROD buffer and the detail record (a blank one for
    // an insert) in its table's buffer, read by the key when the buffer names one.
    void open(const std::string& procedure, long request, int productNumber, const std::string& label,
              Values buffer = {}, const std::string& readBy = {}, std::vector<std::string> read = {})
    {
        // The form is still open after open() has returned, so the body captures its arguments and
        // out by value; references to the parameters would dangle.
        driver.start([out = out, procedure, request, productNumber, label, buffer, readBy, read] {
            // This call with 1 and the one with 0 at the end enclose the whole run of the form.
            // The product read and the form's call have to stay between them.
            data::TableDirectory("", "R1PROD", 1, 0);
            rt::TableCopy& products = table("R1PROD");
            // Cleared before the key field is set, so that no field of an earlier product is left
            // in the buffer. The read by PRO:KSYSMT then brings in the rest of the product.
            products.record().clear();
            products.record().setText("PRO:SYSMT", std::to_string(productNumber));
            products.get(products.description().keyIndex("PRO:KSYSMT"));
            call(out, {.procedure = procedure,
                       .request = request,
                       .label = label,
                       .buffer = buffer,
                       .readBy = readBy,
                       .read = read})();
            data::TableDirectory("", "R1PROD", 0, 0);
        });
    }
    // Shared with the body that the driver runs. A test that opens two forms in turn gets both
    // results here, so it has to check the first before the second open().
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
};

// One detail form per case. The key sets the order in which stored() lists the rows; productField
// and numberField are the two columns compared.
struct DetailNumberingCase {
    const char* name;
    std::string procedure, label, key, productField, numberField;
    Values more; // what a stored record needs besides its product and number
    // Does nothing by default, so a case with no required choice can leave it out. The
    // characteristic form stays open on OK until one is chosen, which is why that case presses its
    // lookup button.
    std::function<void(lib::DriverWindow&)> fill = [](lib::DriverWindow&) {};
};

class DetailNumbering : public ProductDetail, public ::testing::WithParamInterface<DetailNumberingCase> {};

TEST_P(DetailNumbering, ANewRecordIsNumberedWithinItsProduct)
{
    const DetailNumberingCase& c = GetParam();
    auto record = [&c](int productNumber, int number) {
        Values v = {{c.productField, std::to_string(productNumber)}, {c.numberField, std::to_string(number)}};
        v.insert(v.end(), c.more.begin(), c.more.end());
        return v;
    };
    // Product 1 has number 1 and product 2 has number 7. Counted over the whole table, the next
    // number for product 1 would be 8; counted within the product it is 2. Product 3 has no
    // records and starts at 1.
    seed(c.label, {record(1, 1), record(2, 7)});
    // The seeded characteristic records hold 5 and this lookup gives 42, so the new record for
    // product 1 is not refused as a second value of the same characteristic.
    lib::registerProcedure("TRBGX", [] {
        table("BX").record().setText("BX:SYSID", "42");
        glo::thread().RESPONSE = 1;
    });
    for (int productNumber : {1, 3}) {
        open(c.procedure, 1, productNumber, c.label);
        auto form = driver.window("Добавление записи");
        c.fill(form);
        form.press("?OK");
        driver.run();
        EXPECT_EQ(out->response, 1) << productNumber;
    }
    EXPECT_EQ(stored(c.label, c.key, {c.productField, c.numberField}),
              (std::vector<std::string>{"1|1", "1|2", "2|7", "3|1"}));
}

INSTANTIATE_TEST_SUITE_P(
    Details, DetailNumbering,
    ::testing::Values(
        DetailNumberingCase{"Image", "UPR2IMAGE", "R2IMAGE", "R2I:KNUM", "R2I:SYSMT", "R2I:ID"},
        DetailNumberingCase{
            "Component", "UPR2COMPL", "R2COMPL", "COM:KPP", "COM:SYSNCOM", "COM:PP", {{"COM:SYSNIZD", "9"}}},
        DetailNumberingCase{"Characteristic",
                            "UPR1X",
                            "R1X",
                            "R1X:KXPP",
                            "R1X:SYSMT",
                            "R1X:PP",
                            {{"R1X:SYSID", "5"}},
                            [](lib::DriverWindow& form) { form.press("?BCharacteristic"); }},
        DetailNumberingCase{"Consumable", "UPRASH", "RASH", "RAS:KSYSMT", "RAS:SYSMT", "RAS:NPP"},
        DetailNumberingCase{
            "Instrument", "UPR2CIZM", "R2CIZM", "VC:KPP", "VC:SYSNMT", "VC:PP", {{"VC:REGNUM", "R-1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductDetail, AServiceChosenTwiceForAProductIsRefusedWithWarning14)
{
    seed("SMU3", {{{"SMU3:BUKVA", "A"},
                   {"SMU3:TYP", "1"},
                   {"SMU3:CLA", "2"},
                   {"SMU3:VID", "3"},
                   {"SMU3:NAME", "Рентгенография"},
                   {"SMU3:ID", "ABC"}}});
    // Product 1 already has service ABC, the one the lookup below returns, so OK has to hit the
    // duplicate.
    seed("R2PMU", {{{"R2P:SYSMT", "1"}, {"R2P:ID", "ABC"}}});
    lib::registerProcedure("TRSMU1", [] {
        // Only the ID is set here. The name and letter that the form shows next have to be read
        // from the seeded SMU3 row after this procedure returns.
        table("SMU3").record().setText("SMU3:ID", "ABC");
        glo::thread().RESPONSE = 1;
    });
    open("UPR2PMU", 1, 1, "R2PMU");
    auto form = driver.window("Добавление записи");
    form.press("?BService");
    EXPECT_EQ(form.value("?SMU3:NAME"), "Рентгенография");
    EXPECT_EQ(form.value("?SMU3:BUKVA"), "A");
    form.press("?OK");
    auto warning = driver.window("Ошибка при добавлении записи");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "14");
    warning.press(6);
    EXPECT_TRUE(form.isOpen());
    form.press("?Cancel");
    driver.run();
    EXPECT_EQ(stored("R2PMU", "R2P:KNUM", {"R2P:SYSMT", "R2P:ID"}), std::vector<std::string>{"1|ABC"});
}

TEST_F(ProductDetail, ACharacteristicIsNeededAndASecondValueOfOneIsRefused)
{
    seed("BX", {{{"BX:SYSID", "5"}, {"BX:NAME", "Масса"}, {"BX:ENAME", "Weight"}}});
    seed("R1X", {{{"R1X:SYSMT", "1"}, {"R1X:PP", "1"}, {"R1X:SYSID", "5"}, {"R1X:V", "10"}}});
    lib::registerProcedure("TRBGX", [] {
        table("BX").record().setText("BX:SYSID", "5");
        glo::thread().RESPONSE = 1;
    });
    open("UPR1X", 1, 1, "R1X");
    auto form = driver.window("Добавление записи");
    // OK without a characteristic is refused silently: the focus moves to the lookup button to
    // show what is lacking, and no message comes up.
    form.press("?OK");
    EXPECT_TRUE(form.isOpen());
    EXPECT_TRUE(form.widget("?BCharacteristic")->hasFocus());
    EXPECT_TRUE(driver.messagesShown().empty());
    form.press("?BCharacteristic");
    EXPECT_EQ(form.value("?BX:NAME"), "Масса");
    EXPECT_EQ(form.value("?BX:ENAME"), "Weight");
    // The value 12 differs from the stored 10, so it is the repeated characteristic 5 that is
    // refused. The 10 found at the end shows that nothing was overwritten.
    form.type("?R1X:V", "12").press("?OK");
    // The write fails on the product's one value per characteristic; the form stays open.
    driver.window("Ошибка при обновлении записи").press(6);
    EXPECT_TRUE(form.isOpen());
    form.press("?Cancel");
    driver.run();
    EXPECT_EQ(stored("R1X", "R1X:KXPP", {"R1X:SYSMT", "R1X:PP", "R1X:SYSID", "R1X:V"}),
              std::vector<std::string>{"1|1|5|10"});
}

TEST_F(ProductDetail, AConsumableCopiesFourFieldsOfTheChosenProductAndNotTheMaker)
{
    auto primed = std::make_shared<std::string>();
    lib::registerProcedure("BRAPROD1", [primed] {
        *primed = fieldText(table("APROD"), "AP:NAME");
        rt::TableCopy& t = table("APROD");
        t.record().clear();
        t.record().setText("AP:SYSMT", "3");
        t.get(t.description().keyIndex("AP:KSYSMT"));
        glo::thread().RESPONSE = 1;
    });
    open("UPRASH", 1, 1, "RASH");
    auto form = driver.window("Добавление записи");
    form.type("?RAS:NAME", "Шпр").type("?RAS:NAMEPR", "Завод").press("?BProduct");
    EXPECT_EQ(*primed, "Шпр");
    form.press("?OK");
    driver.run();
    // PRO:NAME, PRO:LNAME, PRO:MOD and PRO:TU of product 3 arrive as name, RAS:MODEL, RAS:SORTAM
    // and RAS:TU. RAS:NAMEPR keeps the typed maker.
    EXPECT_EQ(stored("RASH", "RAS:KSYSMT", {"RAS:NAME", "RAS:MODEL", "RAS:SORTAM", "RAS:TU", "RAS:NAMEPR"}),
              std::vector<std::string>{"Шприц|Ш-5|5 мл|ТУ 9398|Завод"});
}

TEST_F(ProductDetail, AMissingUnitCodeShowsABlankTextAndStays)
{
    seed("S7ED", {{{"S7:COD", "1"}, {"S7:ED", "кг"}, {"S7:EED", "kg"}}});
    // Code 1 is in S7ED and code 9 is not. A lookup that finds nothing blanks the text but must
    // leave the 9 itself in the record.
    seed("R1X",
         {{{"R1X:SYSMT", "1"}, {"R1X:PP", "1"}, {"R1X:SYSID", "5"}, {"R1X:COD", "1"}, {"R1X:CODU", "9"}}});
    open("UPR1X", 2, 1, "R1X", {{"R1X:SYSMT", "1"}, {"R1X:PP", "1"}}, "R1X:KXPP");
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(form.text("?UnitText"), "кг");
    EXPECT_EQ(form.text("?EnglishUnitText"), "");
    form.press("?OK");
    driver.run();
    EXPECT_EQ(stored("R1X", "R1X:KXPP", {"R1X:COD", "R1X:CODU"}), std::vector<std::string>{"1|9"});
}

struct DetailLevelCase {
    const char* name;
    std::string procedure, label;
    long request;
    bool opens; // false: refused at once with response 0
};

class DetailLevels : public ProductDetail, public ::testing::WithParamInterface<DetailLevelCase> {};

TEST_P(DetailLevels, AwayFromTheCentreTheFormsOnlyShow)
{
    const DetailLevelCase& c = GetParam();
    // Set before open(), since the form chooses between showing and refusing as it opens.
    glo::process().LEVEL = "REGION";
    open(c.procedure, c.request, 1, c.label);
    // A refused form has no window to ask the driver for. Insert (1) and delete (3) are refused
    // with 0; change (2) opens as a view, and Cancel gives 2.
    if (c.opens) {
        auto form = driver.window("Просмотр");
        EXPECT_TRUE(form.hidden("?OK"));
        form.press("?Cancel");
    }
    driver.run();
    EXPECT_EQ(out->response, c.opens ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Details, DetailLevels,
    ::testing::Values(DetailLevelCase{"ImageInsert", "UPR2IMAGE", "R2IMAGE", 1, false},
                      DetailLevelCase{"ImageChange", "UPR2IMAGE", "R2IMAGE", 2, true},
                      DetailLevelCase{"ServiceDelete", "UPR2PMU", "R2PMU", 3, false},
                      DetailLevelCase{"ComponentChange", "UPR2COMPL", "R2COMPL", 2, true},
                      DetailLevelCase{"CharacteristicChange", "UPR1X", "R1X", 2, true},
                      DetailLevelCase{"ConsumableChange", "UPRASH", "RASH", 2, true},
                      DetailLevelCase{"InstrumentChange", "UPR2CIZM", "R2CIZM", 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
