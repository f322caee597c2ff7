// The small dictionaries of the certificates' supply prices: price attributes (S9PC, under the
// "DICT" right), currencies (SVAL) and states of production (S4SP, numbered by the program), each a
// list that is also its lookup and a one-record form. The lists keep their buttons at every level;
// their forms write only at exactly "CENTER", and elsewhere show the record read-only.
#include "catalogue/catalogue_procedures.h"

#include "library/dictionary/dictionary.h"

namespace catalogue {

namespace {

lib::DictionaryDescription priceDictionary(const char* table, const char* rights, const char* browse,
                                           const char* form, const char* title)
{
    lib::DictionaryDescription d;
    d.table = table;
    d.rightsArea = rights;
    d.browseProcedure = browse;
    d.formProcedure = form;
    d.browseTitle = title;
    d.levelRule = lib::BrowseLevelRule::None;
    d.levelTestInCallback = false;
    d.form.title = title;
    d.form.viewRule = lib::ViewRule::LevelOrView;
    return d;
}

} // namespace

const lib::DictionaryDescription& priceAttributes()
{
    static const lib::DictionaryDescription d = [] {
        auto d = priceDictionary("S9PC", "DICT", "BRS9PC", "UPS9PC", "Признаки цены");
        d.lookupTables = {"SVAL"};
        d.columns = {{"Признак цены", "PC:PRC", "@s20"}};
        d.orders = {{"PC:KPRC", "PC:PRC"}};
        d.form.fields = {{"Признак цены:", "PC:PRC", "@s20"}};
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& currencies()
{
    static const lib::DictionaryDescription d = [] {
        auto d = priceDictionary("SVAL", "SERT", "BRSVAL", "UPSVAL", "Валюта");
        d.columns = {{"Валюта", "V:VL", "@s20"}};
        d.orders = {{"V:KVL", "V:VL"}};
        d.form.fields = {{"Валюта:", "V:VL", "@s20"}};
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& productionStates()
{
    static const lib::DictionaryDescription d = [] {
        auto d = priceDictionary("S4SP", "SERT", "BRS4SP1", "UPS4SP", "Справочник состояния производства");
        d.columns = {{"Код", "S4S:KOD", "@n5"}, {"Наименование", "S4S:NAME", "@s120"}};
        d.orders = {{"S4S:KKOD", "S4S:KOD"}};
        d.form.fields = {
            {.prompt = "Код:", .field = "S4S:KOD", .picture = "@n5", .kind = lib::FieldKind::Spin},
            {"Наименование:", "S4S:NAME", "@s120"}};
        d.form.numbering = {{"S4S:KKOD", "S4S:KOD"}};
        return d;
    }();
    return d;
}

} // namespace catalogue
