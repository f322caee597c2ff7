// The certificate form UPPP1SERT: a product of the catalogue made or supplied by an enterprise,
// with its conformity and type-approval certificates, its state of production and yearly output,
// its supply conditions, warranty service and risk. The caller fixes one side: the catalogue the
// product (code 1), the enterprises window the enterprise (code 2); that side's button is hidden,
// it is preset on an insert and OK requires the other side. Written at exactly "CENTER" under the
// "SERT" right; elsewhere, and for a view, the form only shows, and its lists write nothing.
#include "catalogue/catalogue_procedures.h"
#include "catalogue/catalogue_records.h"
#include "catalogue/certificate_sheet.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "data/tables/BB4.h"
#include "data/tables/DV.h"
#include "data/tables/P1PRED.h"
#include "data/tables/P2ORGAN.h"
#include "data/tables/PP1SERT.h"
#include "data/tables/R1PROD.h"
#include "library/dictionary/dictionary.h"
#include "library/globals/globals.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <string>

namespace catalogue {

namespace certificateForm {

using lib::FieldKind;

// Builds the dictionary description of the PP1SERT form once and supplies the functions it hangs
// on it. Before an insert is shown, presetSide peeks at the caller code; at OpenWindow, opened
// takes that code and stores it in the hidden control ?CallerCode, from which validate reads it
// back at OK. The shared state is the calling thread's table buffers: readBy overwrites the buffer
// of the table it reads, so showNames and defaultCertificateRisk leave R1PROD holding the
// certificate's product, or cleared on a miss. Fields, groups, buttons and hooks are tied together
// by control names in strings.
long number(const rt::Record& r, data::FieldHandle f)
{
    return long(r.integer(f.index));
}

// The result is a copy, so it stays valid when a later readBy overwrites the buffer it came from;
// showNames relies on this when it reads several issuers through one buffer.
std::string text(const rt::Record& r, data::FieldHandle f)
{
    return std::string(rt::clip(r.text(f.index)));
}

// The caller code of this call, kept in the form's window.
int callerCode(lib::RecordForm& form)
{
    rt::Window& w = form.window();
    // atoi turns an empty text into 0, which counts as no side fixed: validate then demands
    // neither button. The string returned by text lives until the end of the statement, long
    // enough for c_str.
    return std::atoi(w.text(w.controlNumber("?CallerCode")).c_str());
}

} // namespace certificateForm

// The risk class of the certificate's product from the product's device kind; blank without one.
void defaultCertificateRisk(rt::Record& certificate)
{
    using certificateForm::number;
    using certificateForm::text;
    // Stays empty unless all three reads below succeed, so a break anywhere in the chain gives a
    // blank class.
    std::string risk;
    // The order of the three reads matters: each takes its key value from the buffer the one
    // before has just filled, R1PROD to DV by SYSMT, then DV to BB4 by V. The && stops at the
    // first miss, and the else branch then clears BB4, which would otherwise still hold the class
    // of a product read earlier.
    if (readBy(R1PROD::KSYSMT, R1PROD::SYSMT, number(certificate, PP1SERT::SYSMT)) &&
        readBy(DV::KSYSMT, DV::SYSMT, number(threadTableOf(R1PROD::table).record(), R1PROD::SYSMT)) &&
        readBy(BB4::KVID, BB4::V, number(threadTableOf(DV::table).record(), DV::V)))
        risk = text(threadTableOf(BB4::table).record(), BB4::KODRISC);
    else
        threadTableOf(BB4::table).record().clear();
    // Written on a miss too, so a certificate moved to a product without a class loses the class
    // of its former product.
    certificate.setText(PP1SERT::KODRISC.index, risk);
}

namespace certificateForm {

// The shown names that no field holds: the product's mark and version, the three issuers.
void showNames(lib::RecordForm& form)
{
    rt::Window& w = form.window();
    const rt::Record& r = form.record();
    std::string maisp;
    // A product number that finds nothing leaves maisp empty, and the control is then set to blank
    // and does not keep the previous product's text.
    if (readBy(R1PROD::KSYSMT, R1PROD::SYSMT, number(r, PP1SERT::SYSMT))) {
        const rt::Record& p = threadTableOf(R1PROD::table).record();
        maisp = text(p, R1PROD::LNAME);
        // The version is added in brackets only when there is one: LNAME "AB" with MOD "2" shows
        // as "AB  (2)", and with a blank MOD as "AB".
        if (!text(p, R1PROD::MOD).empty())
            maisp += "  (" + text(p, R1PROD::MOD) + ")";
    }
    w.setText(w.controlNumber("?MAISP"), maisp);
    // Code 0 means no issuer and is answered without a read. The three issuers go through the same
    // P2ORGAN buffer one after another, so each name is copied out before the next call replaces
    // it; afterwards the buffer belongs to whichever was read last and says nothing about the
    // other two.
    auto issuer = [](long code) {
        return code != 0 && readBy(P2ORGAN::KSYSNUM, P2ORGAN::SYSNUM, code)
                   ? text(threadTableOf(P2ORGAN::table).record(), P2ORGAN::NAME)
                   : std::string();
    };
    w.setText(w.controlNumber("?NAMEC"), issuer(number(r, PP1SERT::SYSPRC)));
    // Cut to 20 characters, the width of the "@s20" picture that the description gives ?NAMEISO;
    // the other two issuers are shown uncut here.
    w.setText(w.controlNumber("?NAMEISO"), rt::firstChars(issuer(number(r, PP1SERT::SYSPRISO)), 20));
    w.setText(w.controlNumber("?P2R:NAME"), issuer(number(r, PP1SERT::SYSPRVID)));
}

// A new certificate, before it is numbered: the side its caller fixes, while the caller's record
// is still in its buffer.
void presetSide(rt::Record& r)
{
    // Only a peek, because opened still has to take the same code when the window opens.
    const int code = peekCertificateCaller();
    if (code == 1) {
        // The qualified name is needed: inside this namespace a plain number finds the
        // two-argument version, which hides the one that reads a field from its own table's thread
        // buffer. The product must be set before the next call, since defaultCertificateRisk finds
        // the class through the certificate's SYSMT.
        r.setInteger(PP1SERT::SYSMT.index, catalogue::number(R1PROD::SYSMT));
        defaultCertificateRisk(r);
    } else if (code == 2) {
        // No risk class is worked out here, as the product is still open; it comes when the user
        // picks one with ?BMI.
        r.setInteger(PP1SERT::SYSPR.index, catalogue::number(P1PRED::SYSPR));
    }
}

// Opening: the caller code taken for this call; the fixed side's button hidden; an insert shows
// neither the supply conditions, the warranty nor the yearly output.
void opened(lib::RecordForm& form)
{
    const int code = takeCertificateCaller();
    rt::Window& w = form.window();
    // Kept as text in a control and not in a static variable, so the value belongs to this one
    // window and goes with it. callerCode turns it back into a number.
    w.setText(w.controlNumber("?CallerCode"), std::to_string(code));
    if (code == 1)
        w.hide(w.controlNumber("?BMI"));
    if (code == 2)
        w.hide(w.controlNumber("?BPR"));
    // Only an insert loses these parts. Two tabs are hidden whole through their group names, while
    // ?TabProduction stays for its other fields and loses just the output list and its three
    // buttons.
    if (form.ORQ == lib::request::Insert) {
        for (const char* tab : {"?TabSupply", "?TabWarranty"})
            w.hide(form.groupControl(tab));
        for (const char* output : {"?Q:BR", "?BINS", "?BCHAN", "?BDEL"})
            w.hide(w.controlNumber(output));
    }
}

// OK: the stamp; a blank certificate number blanks its dates and issuer, a blank type-approval
// number its date and issuer; the side the caller did not fix must be chosen.
long validate(lib::RecordForm& form)
{
    // Must come first: the checks below read the record, and without this they would judge the
    // values from before the user's last typing.
    form.takeFields();
    rt::Record& r = form.record();
    const int code = callerCode(form);
    // The returned number is that of the button the user still has to use. With code 1 the product
    // is fixed, so a missing enterprise answers with ?BPR; with code 2 the missing product answers
    // with ?BMI. Any other code passes both checks.
    if (code == 1 && number(r, PP1SERT::SYSPR) == 0)
        return form.window().controlNumber("?BPR");
    if (code == 2 && number(r, PP1SERT::SYSMT) == 0)
        return form.window().controlNumber("?BMI");
    rt::Window& w = form.window();
    // ?P2R:NAME has no field behind it, so takeFields brings nothing of it into the record and the
    // control itself has to be asked. A name wiped on the screen therefore drops the link to the
    // issuer even when the certificate number is filled in.
    if (rt::clip(w.value(w.controlNumber("?P2R:NAME"))).empty())
        r.setInteger(PP1SERT::SYSPRVID.index, 0);
    // The stamp follows the two checks, so an OK that is turned back leaves the old date and user
    // in the record.
    r.setInteger(PP1SERT::DAT.index, rt::today());
    r.setText(PP1SERT::USERID.index, rt::firstChars(glo::currentUser().USERID, 4));
    // Without a number the rest of the conformity certificate has no meaning: a record with a
    // blank NUMSORT and a DATEND typed by the user is stored with DATSORT, DATEND and SYSPRVID all
    // 0. The annulment fields NUMLISH and DATLISH are left as they are.
    if (text(r, PP1SERT::NUMSORT).empty()) {
        r.setInteger(PP1SERT::DATSORT.index, 0);
        r.setInteger(PP1SERT::DATEND.index, 0);
        r.setInteger(PP1SERT::SYSPRVID.index, 0);
    }
    // The same rule for the type-approval certificate, independent of the one above: either
    // certificate may be blank while the other keeps its dates and issuer.
    if (text(r, PP1SERT::NUMC).empty()) {
        r.setInteger(PP1SERT::DATENDC.index, 0);
        r.setInteger(PP1SERT::SYSPRC.index, 0);
    }
    // Zero names no control, the answer when no side is missing.
    return 0;
}

// A field of the record with its own line. An empty picture is handed on as it is, and the kind
// keeps the default of lib::FormField.
lib::FormField entry(const char* prompt, const char* field, const char* picture, const char* group)
{
    return {.prompt = prompt, .field = field, .picture = picture, .group = group};
}

// Gives the dates of this form one picture. The button that follows such a field is a separate
// entry, tied to the date only through dateButtons below.
lib::FormField date(const char* prompt, const char* field, const char* group)
{
    return {.prompt = prompt, .field = field, .picture = "@d6.b", .group = group};
}

// The name is the sole link to the behaviour: it has to match an entry of dateButtons letter for
// letter, which the compiler cannot check.
lib::FormField button(const char* name, const char* group)
{
    return {.prompt = "...", .kind = FieldKind::Button, .name = name, .beside = true, .group = group};
}

// Names no field, so nothing in the record fills it; the text of ?MAISP comes from showNames.
lib::FormField label(const char* name, const char* group)
{
    return {.kind = FieldKind::Label, .name = name, .beside = true, .group = group};
}

// An issuer's name: typed text is kept nowhere (a blank conformity issuer unlinks it, on its own).
lib::FormField issuer(const char* name, const char* picture, const char* group)
{
    return {.picture = picture, .kind = FieldKind::Entry, .name = name, .beside = true, .group = group};
}

} // namespace certificateForm

using namespace certificateForm;

// Returns the same object on each call. It is built on the first call and lives until the program
// ends, so a form may hold on to the reference.
const lib::DictionaryDescription& certificateFormDescription()
{
    // The lambda fills a local d that becomes the static one when it returns. C++ guarantees that
    // a static local is initialised once, even when several threads make the first call together.
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "PP1SERT";
        d.rightsArea = "SERT";
        d.formProcedure = "UPPP1SERT";
        // Names the tables whose buffers the form, its lookups and its lists work with, including
        // APRED and APROD, the second buffers used for choosing, and the tables joined or linked
        // in the lists of the certificate sheet.
        d.lookupTables = {"APRED",   "APROD",     "BB4",    "DV",       "P1LIZ",      "P1PRED",
                          "P2ORGAN", "P5LIZVIDD", "P5VIDD", "PP3UPOST", "PP4GAROBSL", "PP5GOBJEM",
                          "R1PROD",  "R1VIDD",    "S4SP",   "S4VIDD",   "S5RISK"};
        d.form.title = "Сертификат";
        d.form.viewRule = lib::ViewRule::LevelOrView;
        const char* sheet = "?SHEET1";
        // Groups that name the sheet are its tabs; ?Head names none and so stands outside them.
        // The group names are used again as strings by the fields below and by opened, so a
        // renamed group has to be changed in each place.
        d.form.groups = {{"?Head", "Сертификат"},
                         {"?TabConformity", "Сертификат соответствия", sheet},
                         {"?TabApproval", "Сертификат утверждения типа СИ", sheet},
                         {"?TabProduction", "Состояние производства", sheet},
                         {"?TabSupply", "Условия поставки", sheet},
                         {"?TabWarranty", "Гарантийное обслуживание", sheet},
                         {"?TabAccidents", "Несчастные случаи", sheet},
                         {"?TabActivities", "Виды деятельности применительно к данному изделию", sheet}};
        // Entries with a .field show a column of the record or of a lookup table; those of the
        // lookup tables (P1P:, PRO:, S4S:, S5:) are read-only, as the certificate keeps just their
        // codes. Controls without a field are filled or handled by name: showNames sets ?MAISP and
        // the issuers, opened sets ?CallerCode, and the sheet class fills the lists ?Q:BR:2,
        // ?Q:BR:3 and ?Q:BR:4.
        d.form.fields = {
            {.prompt = "Предприятие:", .kind = FieldKind::Button, .name = "?BPR", .group = "?Head"},
            {.field = "P1P:NAME", .picture = "@s125", .readOnly = true, .beside = true, .group = "?Head"},
            {.field = "P1P:OKCM", .picture = "@s2", .readOnly = true, .beside = true, .group = "?Head"},
            {.field = "P1P:ADDR", .picture = "@s120", .readOnly = true, .beside = true, .group = "?Head"},
            {.prompt = "МИ:", .kind = FieldKind::Button, .name = "?BMI", .group = "?Head"},
            {.field = "PRO:NAME", .picture = "@s200", .readOnly = true, .beside = true, .group = "?Head"},
            label("?MAISP", "?Head"),
            {.kind = FieldKind::Label, .name = "?CallerCode", .hidden = true},

            entry("Номер сертификата:", "PR1:NUMSORT", "@s30", "?TabConformity"),
            date("Дата выдачи сертификата:", "PR1:DATSORT", "?TabConformity"),
            button("?BUTTON5", "?TabConformity"),
            date("Срок действия до:", "PR1:DATEND", "?TabConformity"),
            button("?BUTTON6", "?TabConformity"),
            entry("Экземпляр/Партия:", "PR1:EKPAR1", "", "?TabConformity"),
            {.prompt = "Организация, выдавшая сертификат:",
             .kind = FieldKind::Button,
             .name = "?BUTTON4",
             .group = "?TabConformity"},
            issuer("?P2R:NAME", "@s100", "?TabConformity"),
            entry("Основания аннулирования сертификата:", "PR1:NUMLISH", "", "?TabConformity"),
            date("Дата аннулирования сертификата:", "PR1:DATLISH", "?TabConformity"),
            button("?BUTTON7", "?TabConformity"),

            entry("N сертификата об утверждении типа средства измерения:", "PR1:NUMC", "", "?TabApproval"),
            entry("Экземпляр/Партия:", "PR1:EKPAR2", "", "?TabApproval"),
            date("Срок действия до:", "PR1:DATENDC", "?TabApproval"),
            button("?BUTTON15", "?TabApproval"),
            {.prompt = "Организация, выдавшая сертификат:",
             .kind = FieldKind::Button,
             .name = "?BUTTON14",
             .group = "?TabApproval"},
            issuer("?NAMEC", "@s125", "?TabApproval"),

            entry("Каталожный номер:", "PR1:NUMCAT", "", "?TabProduction"),
            date("Дата нач. выпуска:", "PR1:DATSTART", "?TabProduction"),
            button("?BUTTON8", "?TabProduction"),
            {.prompt = "Состояние производства:",
             .kind = FieldKind::Button,
             .name = "?BUTTON13",
             .group = "?TabProduction"},
            {.field = "S4S:NAME",
             .picture = "@s100",
             .readOnly = true,
             .beside = true,
             .group = "?TabProduction"},
            entry("Продано от нач. выпуска:", "PR1:SALES", "", "?TabProduction"),
            {.prompt = "единиц", .kind = FieldKind::Label, .beside = true, .group = "?TabProduction"},
            {.kind = FieldKind::List,
             .name = "?Q:BR",
             .group = "?TabProduction",
             .columns = {"Год", "Объем выпуска [шт]"}},
            {.prompt = "Добавить", .kind = FieldKind::Button, .name = "?BINS", .group = "?TabProduction"},
            {.prompt = "Изменить",
             .kind = FieldKind::Button,
             .name = "?BCHAN",
             .beside = true,
             .group = "?TabProduction"},
            {.prompt = "Удалить",
             .kind = FieldKind::Button,
             .name = "?BDEL",
             .beside = true,
             .group = "?TabProduction"},
            entry("N сертификата ISO:", "PR1:NUMISO", "", "?TabProduction"),
            date("Дата выдачи сертификата ISO:", "PR1:DATISO", "?TabProduction"),
            button("?BUTTON9", "?TabProduction"),
            date("Срок действия сертификата ISO:", "PR1:DATENDISO", "?TabProduction"),
            button("?BUTTON10", "?TabProduction"),
            {.prompt = "Кем выдан:",
             .kind = FieldKind::Button,
             .name = "?BUTTON14:2",
             .group = "?TabProduction"},
            issuer("?NAMEISO", "@s20", "?TabProduction"),

            {.kind = FieldKind::List,
             .name = "?Q:BR:1",
             .group = "?TabSupply",
             .columns = {"Дата установления цены", "Цена", "Цена УЕ", "Валюта", "Колич. в упак.", "Партия",
                         "% скидки на партию", "Признак цены", "Условия оплаты", "Дополнительные условия",
                         "Код СЕРТИФИКАТА"}},
            {.prompt = "Добавить", .kind = FieldKind::Button, .name = "?BINS:2", .group = "?TabSupply"},
            {.prompt = "Изменить",
             .kind = FieldKind::Button,
             .name = "?BCHAN:2",
             .beside = true,
             .group = "?TabSupply"},
            {.prompt = "Удалить",
             .kind = FieldKind::Button,
             .name = "?BDEL:2",
             .beside = true,
             .group = "?TabSupply"},

            {.kind = FieldKind::List,
             .name = "?Q:BR:2",
             .group = "?TabWarranty",
             .columns = {"Полное наименование предприятия", "п/п", "Код изготовителя"}},
            {.prompt = "Добавить", .kind = FieldKind::Button, .name = "?BUTTON23", .group = "?TabWarranty"},
            {.prompt = "Удалить",
             .kind = FieldKind::Button,
             .name = "?BUTTON24",
             .beside = true,
             .group = "?TabWarranty"},
            {.prompt = "Степень риска:",
             .kind = FieldKind::Button,
             .name = "?BUTTON12",
             .group = "?TabAccidents"},
            {.field = "PR1:KODRISC",
             .picture = "@s4",
             .readOnly = true,
             .beside = true,
             .group = "?TabAccidents"},
            {.field = "S5:NAME",
             .picture = "@s100",
             .readOnly = true,
             .beside = true,
             .group = "?TabAccidents"},
            {.prompt = "Признак надзора",
             .field = "PR1:NADZOR",
             .kind = FieldKind::Check,
             .group = "?TabAccidents"},
            entry("N регистрационного\r\nдокумента:", "PR1:NUMREG", "", "?TabAccidents"),
            date("Дата регистрационного\r\nдокумента:", "PR1:DATREG", "?TabAccidents"),
            button("?BUTTON11", "?TabAccidents"),
            entry("Доп. сведения:", "PR1:DOP", "", "?TabAccidents"),

            {.kind = FieldKind::List,
             .name = "?Q:BR:3",
             .group = "?TabActivities",
             .columns = {"Виды деятельности предприятия", "Код предприятия"}},
            {.prompt = "Отметить", .kind = FieldKind::Button, .name = "?BMARK1", .group = "?TabActivities"},
            {.prompt = "Лицензия, на основании которой осуществляется данный вид деятельности",
             .kind = FieldKind::Label,
             .group = "?TabActivities"},
            {.kind = FieldKind::List,
             .name = "?Q:BR:4",
             .group = "?TabActivities",
             .columns = {"Регистрационный номер", "Дата выдачи лицензии", "Срок действия лицензии",
                         "Содержание"}},
            {.prompt = "<>",
             .kind = FieldKind::Button,
             .name = "?BUTTON26",
             .tip = "Связать вид деятельности с данной лицензией",
             .group = "?TabActivities"},
        };
        // PR1:ID is the number that ties everything else to the certificate: yearly outputs,
        // supply prices, warranty enterprises and marked activities all store it in their own ID
        // field.
        d.form.numbering = {{"PR1:KID", "PR1:ID"}};
        // Each pair sets a lookup field from a certificate field, so PRO:NAME follows PR1:SYSMT.
        // P2ORGAN is absent because its one buffer cannot hold three issuers at once; showNames
        // reads those itself.
        d.form.lookups = {{"P1PRED", "P1P:KSYSPR", {{"P1P:SYSPR", "PR1:SYSPR"}}},
                          {"R1PROD", "PRO:KSYSMT", {{"PRO:SYSMT", "PR1:SYSMT"}}},
                          {"S4SP", "S4S:KKOD", {{"S4S:KOD", "PR1:KODSP"}}},
                          {"S5RISK", "S5:KNUM", {{"S5:KOD", "PR1:KODRISC"}}}};
        // The pairs read as target, then source. The first list carries the certificate's present
        // code into the lookup table's buffer for the browse, the second carries the choice back:
        // ?BUTTON4 sets P2R:SYSNUM from PR1:SYSPRVID, and afterwards PR1:SYSPRVID from P2R:SYSNUM.
        // ?BPR and ?BMI have no rule here, since the sheet class handles them in code.
        d.form.lookupRules = {
            {"?BUTTON4",
             "BRP2ORGAN",
             "P2ORGAN",
             {{"P2R:SYSNUM", "PR1:SYSPRVID"}},
             {{"PR1:SYSPRVID", "P2R:SYSNUM"}}},
            {"?BUTTON14",
             "BRP2ORGAN",
             "P2ORGAN",
             {{"P2R:SYSNUM", "PR1:SYSPRC"}},
             {{"PR1:SYSPRC", "P2R:SYSNUM"}}},
            {"?BUTTON14:2",
             "BRP2ORGAN",
             "P2ORGAN",
             {{"P2R:SYSNUM", "PR1:SYSPRISO"}},
             {{"PR1:SYSPRISO", "P2R:SYSNUM"}}},
            {"?BUTTON13", "BRS4SP1", "S4SP", {{"S4S:KOD", "PR1:KODSP"}}, {{"PR1:KODSP", "S4S:KOD"}}},
            {"?BUTTON12", "BRS5RISK", "S5RISK", {{"S5:KOD", "PR1:KODRISC"}}, {{"PR1:KODRISC", "S5:KOD"}}},
        };
        // Joins each "..." button to the date it serves. The numbers in the names follow no order
        // of the fields, ?BUTTON15 for instance belonging to PR1:DATENDC, so check the field list
        // before changing a pair.
        d.form.dateButtons = {{"?BUTTON5", "PR1:DATSORT"},    {"?BUTTON6", "PR1:DATEND"},
                              {"?BUTTON7", "PR1:DATLISH"},    {"?BUTTON15", "PR1:DATENDC"},
                              {"?BUTTON8", "PR1:DATSTART"},   {"?BUTTON9", "PR1:DATISO"},
                              {"?BUTTON10", "PR1:DATENDISO"}, {"?BUTTON11", "PR1:DATREG"}};
        // The range keeps each list to rows whose ID equals the certificate's. Columns match the
        // captions given in the field list by position alone, two for the outputs and eleven for
        // the prices, so both places must change together. The forms named here are described in
        // certificate_lists.cpp.
        d.form.childLists = {{.list = "?Q:BR",
                              .table = "PP5GOBJEM",
                              .key = "GOBM:KKOD",
                              .range = {{"GOBM:ID", "PR1:ID"}},
                              .columns = {{"GOBM:GOD", "@n_4"}, {"GOBM:OB", "@n_9"}},
                              .form = "UPPP5GOBJEM",
                              .insert = "?BINS",
                              .change = "?BCHAN",
                              .erase = "?BDEL"},
                             {.list = "?Q:BR:1",
                              .table = "PP3UPOST",
                              .key = "UPO:KKOD",
                              .range = {{"UPO:ID", "PR1:ID"}},
                              .columns = {{"UPO:DATCENA", "@d6.b"},
                                          {"UPO:CENA", "@n12.2"},
                                          {"UPO:CENAUE", "@n12.2"},
                                          {"UPO:VL", "@s10"},
                                          {"UPO:UPAK", "@s20"},
                                          {"UPO:PART", "@s20"},
                                          {"UPO:PPART", "@s10"},
                                          {"UPO:PRCENA", "@s20"},
                                          {"UPO:OPLATA", "@s60"},
                                          {"UPO:DOPUSL", "@s60"},
                                          {"UPO:ID", "@n_9"}},
                              .form = "UPPP3UPOST",
                              .insert = "?BINS:2",
                              .change = "?BCHAN:2",
                              .erase = "?BDEL:2"}};
        // These buttons write when pressed and do not wait for OK; their handlers are in the sheet
        // class.
        d.form.directWrites = {"?BUTTON23", "?BUTTON24", "?BMARK1", "?BUTTON26"};
        // The update and the delete take the table's handle, while the snapshot takes its name as
        // a string, so a change of table has to be made in both forms.
        d.form.update = [] { return data::RIUpdate(PP1SERT::table, 1); };
        d.form.erase = [] { return data::RIDelete(PP1SERT::table); };
        d.form.snapshot = [] { data::RISnap("PP1SERT"); };
        d.form.refresh = showNames;
        d.form.setParent = presetSide;
        // False is returned for OpenWindow as well: opened adds its work to the event without
        // claiming it.
        d.hooks.formEvent = [](lib::RecordForm& form, const rt::Event& ev) {
            if (ev.number == rt::event::OpenWindow)
                opened(form);
            return false;
        };
        d.hooks.validateForm = validate;
        // Stores the function without calling it. That matters because the form it runs asks for
        // this very description, which is still being built at this point.
        d.hooks.form = runCertificateForm;
        return d;
    }();
    return d;
}

} // namespace catalogue
