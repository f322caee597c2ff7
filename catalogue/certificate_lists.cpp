// The forms of the certificate form's two lists: a year's output of the certified product
// (UPPP5GOBJEM, one record per year) and a supply price of it (UPPP3UPOST, newest date first).
// Both take the certificate from its buffer and show only, away from exactly "CENTER".
#include "catalogue/catalogue_procedures.h"
#include "catalogue/catalogue_records.h"

#include "data/links/integrity.h"
#include "data/tables/PP1SERT.h"
#include "data/tables/PP3UPOST.h"
#include "data/tables/PP5GOBJEM.h"
#include "data/tables/R1PROD.h"
#include "library/dictionary/dictionary.h"
#include "runtime/threads/events.h"

namespace catalogue {

// Describes two small forms, each as a static built on its first call and returned by reference
// afterwards. Both are opened from the certificate form's child lists, which name them by their
// formProcedure strings, and both link a new record to its certificate by copying PR1:ID from the
// PP1SERT buffer. That buffer must therefore still hold the certificate when either form starts an
// insert. The price form also reads the certificate's product when its window opens, to show its
// names.
const lib::DictionaryDescription& yearlyOutputForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "PP5GOBJEM";
        d.rightsArea = "SERT";
        d.formProcedure = "UPPP5GOBJEM";
        d.lookupTables = {"PP1SERT"};
        d.form.title = "Объем выпуска";
        d.form.viewRule = lib::ViewRule::Level;
        // The year is limited to 1900 through 2100, which also keeps it within the four digits of
        // its picture.
        d.form.fields = {{.prompt = "Год:",
                          .field = "GOBM:GOD",
                          .picture = "@n_4",
                          .kind = lib::FieldKind::Spin,
                          .low = 1900,
                          .high = 2100},
                         {.prompt = "Объем выпуска [шт]:", .field = "GOBM:OB", .picture = "@n_9"}};
        // The pairs read as target, then source; an entry with an empty source takes its value
        // from the third member instead. GOBM:ID has no field on the form, so this default is what
        // ties the new year to its certificate.
        d.form.insertDefaults = {{"GOBM:ID", "PR1:ID"}, {"GOBM:GOD", {}, lib::InsertValue::Year}};
        d.form.update = [] { return data::RIUpdate(PP5GOBJEM::table, 1); };
        d.form.erase = [] { return data::RIDelete(PP5GOBJEM::table); };
        d.form.snapshot = [] { data::RISnap("PP5GOBJEM"); };
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& supplyPriceForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "PP3UPOST";
        d.rightsArea = "SERT";
        d.formProcedure = "UPPP3UPOST";
        // PP1SERT supplies the certificate and R1PROD its product, while S9PC and SVAL are browsed
        // by the two lookup buttons.
        d.lookupTables = {"PP1SERT", "R1PROD", "S9PC", "SVAL"};
        d.form.title = "Условия поставки";
        d.form.viewRule = lib::ViewRule::Level;
        d.form.fields = {
            {.field = "PRO:NAME", .picture = "@s200", .readOnly = true},
            {.field = "PRO:LNAME", .picture = "@s50", .readOnly = true, .beside = true},
            {.prompt = "Дата установления цены:", .field = "UPO:DATCENA", .picture = "@d6.b"},
            {.prompt = "...", .kind = lib::FieldKind::Button, .name = "?BUTTON5", .beside = true},
            {.prompt = "Цена [руб.коп]:", .field = "UPO:CENA", .picture = "@n12.2"},
            {.prompt = "Цена УЕ:", .field = "UPO:CENAUE", .picture = "@n12.2"},
            {.prompt = "Валюта:", .kind = lib::FieldKind::Button, .name = "?BVL"},
            {.field = "UPO:VL", .picture = "@s20", .readOnly = true, .beside = true},
            {.prompt = "Признак цены", .kind = lib::FieldKind::Button, .name = "?BUTTON4"},
            {.prompt = "Условия оплаты:", .field = "UPO:OPLATA", .picture = "@s255"},
            {.prompt = "Количество в упаковке:",
             .field = "UPO:UPAK",
             .picture = "@n_9",
             .kind = lib::FieldKind::Spin,
             .low = 0,
             .high = 999999999},
            {.prompt = "Партия:", .field = "UPO:PART", .picture = "@n_9"},
            {.prompt = "% скидки на партию:", .field = "UPO:PPART", .picture = "@n6.2"},
            {.prompt = "Признак цены:", .field = "UPO:PRCENA", .picture = "@s20"},
            {.prompt = "Дополнительные условия:", .field = "UPO:DOPUSL", .picture = "@s255"}};
        // UPO:ID and UPO:DAT have no control on this form, so these defaults are their sole source
        // in this description; UPO:DATCENA is merely a starting value that the user may change.
        d.form.insertDefaults = {{"UPO:ID", "PR1:ID"},
                                 {"UPO:DATCENA", {}, lib::InsertValue::Today},
                                 {"UPO:DAT", {}, lib::InsertValue::Today}};
        // The certificate's product, shown above the price.
        d.hooks.formEvent = [](lib::RecordForm& form, const rt::Event& ev) {
            if (ev.number == rt::event::OpenWindow) {
                // The product's number comes from the certificate's buffer, since the price record
                // holds only the certificate's ID. A product that is not found leaves R1PROD
                // cleared, and both names show blank.
                readBy(R1PROD::KSYSMT, R1PROD::SYSMT, number(PP1SERT::SYSMT));
                // Needed after the read, as the PRO: fields would otherwise keep showing what the
                // buffer held before.
                form.showRecord();
            }
            return false;
        };
        // UPO:VL is read-only and changes through its button alone, whereas UPO:PRCENA can be
        // picked with ?BUTTON4 or typed.
        d.form.lookupRules = {
            {"?BVL", "BRSVAL", "SVAL", {{"V:VL", "UPO:VL"}}, {{"UPO:VL", "V:VL"}}},
            {"?BUTTON4", "BRS9PC", "S9PC", {{"PC:PRC", "UPO:PRCENA"}}, {{"UPO:PRCENA", "PC:PRC"}}}};
        d.form.dateButtons = {{"?BUTTON5", "UPO:DATCENA"}};
        d.form.update = [] { return data::RIUpdate(PP3UPOST::table, 1); };
        d.form.erase = [] { return data::RIDelete(PP3UPOST::table); };
        d.form.snapshot = [] { data::RISnap("PP3UPOST"); };
        return d;
    }();
    return d;
}

} // namespace catalogue
