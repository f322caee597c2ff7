// The organisation card (UPAA_RO1) of the healthcare, insurance and other organisations of the
// region, with its list of OKVED codes, and the form of one OKVED code (UPAA_RO1OKV), which the
// service organisation's card uses as well. Neither checks the installation level or a right.
#include "region/organisation_card.h"
#include "region/card_steps.h"
#include "region/region_procedures.h"

#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "data/tables/AA_RO1.h"
#include "data/tables/AA_RO1OKV.h"
#include "library/browse/view_browse.h"
#include "library/forms/record_form.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <memory>
#include <string>

namespace region {

using lib::FieldKind;

namespace {

// build() gives the list no buttons for these actions, so this tip is where the card names the
// keys.
constexpr const char* OkvedHint = "Ins - дабавить\r\nCtrl-Enter - Изменить\r\nDel - удалить";

// The form of one OKVED code of the organisation in the AA_RO1 buffer.
lib::FormDescription okvedDescription()
{
    lib::FormDescription d;
    d.table = "AA_RO1OKV";
    d.lookupTables = {"AA_RO1", "S11OKVED"};
    d.viewRule = lib::ViewRule::None;
    d.fields = {{.prompt = "Код ОКВЭД:", .field = "AA1ROKV:OKVED", .picture = "@S20"},
                {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON3", .beside = true}};
    // The two pair lists run in opposite directions, target first: the code in the form primes the
    // directory's buffer, and the code picked there comes back into the form.
    d.lookupRules = {{"?BUTTON3",
                      "BRS11OKVED",
                      "S11OKVED",
                      {{"S11V:OKVED", "AA1ROKV:OKVED"}},
                      {{"AA1ROKV:OKVED", "S11V:OKVED"}}}};
    // The organisation's code from the card's buffer: the code it is stored under.
    d.insertDefaults = {{"AA1ROKV:OKPO", "RO1:OKPO"}};
    d.update = [] { return data::RIUpdate(AA_RO1OKV::table, 1); };
    d.erase = [] { return data::RIDelete(AA_RO1OKV::table); };
    d.snapshot = [] { data::RISnap("AA_RO1OKV"); };
    return d;
}

} // namespace

// The caption of the card's main group by the first character of the kind it was opened for, and
// whether the metrology group shows.
KindCaption organisationKindCaption(const std::string& mode)
{
    // front() on an empty string is undefined behaviour, so an empty mode is read as a blank and
    // falls to the default caption. Characters after the first do not count: "12" gives the same
    // caption as "1".
    switch (mode.empty() ? ' ' : mode.front()) {
    case '0':
        return {"Организация управления"};
    case '1':
        // The second value hides the metrology group; where it is left out, KindCaption's default
        // of true keeps the group shown.
        return {"Страховая организация", false};
    case '4':
        return {"ЛПУ", false};
    default:
        return {"Прочие организации"};
    }
}

lib::FormDescription organisationCardDescription()
{
    lib::FormDescription d;
    d.table = "AA_RO1";
    d.lookupTables = {"AA_RO1OKV", "AA1", "S1OKSM", "S2OKATO", "S9GO"};
    d.viewRule = lib::ViewRule::None;
    // The caption of "?SORG" is a starting text that opened() replaces with the one from
    // kindCaption(). Fields join a group by these names, and opened() finds the groups by them, so
    // a renamed group has to change in all these places.
    d.groups = {{"?SORG", "Прочие организации"}, {"?GROUP1", ""}};
    const std::string date = "@d06.b";
    // The region and district fields are read-only, so the user cannot type into them. Their
    // buttons "?BRG" and "?BRA" have no entry in lookupRules or dateButtons below; takeEvent()
    // passes events on to takeRegionButtons() instead.
    d.fields = {
        {.prompt = "Код ОКПО:", .field = "RO1:OKPO", .picture = "@S11", .group = "?SORG"},
        {.prompt = "Полное наименование:", .field = "RO1:NAME", .picture = "@S125", .group = "?SORG"},
        {.prompt = "Краткое наименование:", .field = "RO1:LNAME", .picture = "@S25", .group = "?SORG"},
        {.prompt = "ОКФС:", .field = "RO1:KFC", .picture = "@S10", .group = "?SORG"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON8", .beside = true, .group = "?SORG"},
        {.prompt = "ОКОПФ:", .field = "RO1:KOPF", .picture = "@S10", .group = "?SORG"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON9", .beside = true, .group = "?SORG"},
        {.prompt = "ОКОГУ:", .field = "RO1:OKOGU", .picture = "@S10", .group = "?SORG"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON9:2", .beside = true, .group = "?SORG"},
        {.prompt = "Регион:", .field = "RO1:OKATO1", .picture = "@S2", .readOnly = true, .group = "?SORG"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BRG", .beside = true, .group = "?SORG"},
        {.prompt = "Район:", .field = "RO1:OKATO2", .picture = "@S3", .readOnly = true, .group = "?SORG"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BRA", .beside = true, .group = "?SORG"},
        {.prompt = "Населенный пункт:", .field = "RO1:SITY", .picture = "@S50", .group = "?SORG"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON7", .beside = true, .group = "?SORG"},
        {.prompt = "Почтовый индекс:", .field = "RO1:INDEX", .picture = "@S6", .group = "?SORG"},
        {.prompt = "Адрес организации:", .field = "RO1:ADDR", .picture = "@S60", .group = "?SORG"},
        {.prompt = "Телефонный код:", .field = "RO1:KG", .picture = "@S10", .group = "?SORG"},
        {.prompt = "ФИО руководителя:", .field = "RO1:FIOR", .picture = "@S120", .group = "?SORG"},
        {.prompt = "Телефон руководителя:", .field = "RO1:TLR", .picture = "@S60", .group = "?SORG"},
        {.prompt = "Контактная персона:", .field = "RO1:FIOK", .picture = "@S120", .group = "?SORG"},
        {.prompt = "Контактный телефон:", .field = "RO1:TL", .picture = "@S60", .group = "?SORG"},
        {.prompt = "Факс:", .field = "RO1:FX", .picture = "@S60", .group = "?SORG"},
        {.prompt = "Эл. почта:", .field = "RO1:EML", .picture = "@S60", .group = "?SORG"},
        {.prompt = "Адрес интернет:", .field = "RO1:HTML", .picture = "@S60", .group = "?SORG"},
        {.prompt = "ОГРН / Дата регистр.:", .field = "RO1:REGNOM", .picture = "@S50", .group = "?SORG"},
        {.field = "RO1:DATREG", .picture = date, .beside = true, .group = "?SORG"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDR", .beside = true, .group = "?SORG"},
        {.prompt = "ИНН / КПП:", .field = "RO1:INN", .picture = "@S50", .group = "?SORG"},
        {.field = "RO1:KPP", .picture = "@S20", .beside = true, .group = "?SORG"},
        {.prompt = "Банковские реквизиты:", .field = "RO1:BANK", .picture = "@S255", .group = "?SORG"},
        {.prompt = "Число обслуживаемых ЛПУ:", .field = "RO1:NPIPLE", .picture = "@n6b", .group = "?SORG"},
        {.prompt = "Доп. сведения:", .field = "RO1:DOP", .kind = FieldKind::Text, .group = "?SORG"},
        {.prompt = "Дата согласования положения о метрологической службе:",
         .field = "RO1:DATLIC",
         .picture = date,
         .group = "?GROUP1"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON3", .beside = true, .group = "?GROUP1"},
        {.prompt = "Номер приказа о создании службы:",
         .field = "RO1:TT",
         .picture = "@S22",
         .group = "?GROUP1"},
        {.prompt = "Дата приказа:", .field = "RO1:DATENDLIC", .picture = date, .group = "?GROUP1"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDP", .beside = true, .group = "?GROUP1"},
        {.prompt = "Главный метролог:", .field = "RO1:GLM", .picture = "@S120", .group = "?GROUP1"},
    };
    // Each rule is tied to its button by the name given in the field list, and its last two lists
    // mirror each other: the first carries the card's value to the directory, the second carries
    // the chosen one back.
    d.lookupRules = {
        {"?BUTTON8", "BRS11KFC", "S11KFC", {{"S11K:KOD", "RO1:KFC"}}, {{"RO1:KFC", "S11K:KOD"}}},
        {"?BUTTON9", "BRS11KOPF", "S11KOPF", {{"S11P:KOD", "RO1:KOPF"}}, {{"RO1:KOPF", "S11P:KOD"}}},
        {"?BUTTON9:2",
         "BRS11OKOGU",
         "S11OKOGU",
         {{"S11U:OKOGU", "RO1:OKOGU"}},
         {{"RO1:OKOGU", "S11U:OKOGU"}}},
        {"?BUTTON7", "BRS9GO1", "S9GO", {{"S9:SITY", "RO1:SITY"}}, {{"RO1:SITY", "S9:SITY"}}},
    };
    // Here "?BUTTON3" fills a date, while in the form of an OKVED code a button of the same name
    // opens a directory; names are matched within one description.
    d.dateButtons = {{"?BUTTON3", "RO1:DATLIC"}, {"?BDP", "RO1:DATENDLIC"}, {"?BDR", "RO1:DATREG"}};
    // A new organisation: of the kind the card was opened for, in the region of the S2OKATO buffer
    // (the tree's row), added at once under a provisional code.
    d.insertDefaults = {{"RO1:OKCM", "RU", lib::InsertValue::Text},
                        {"RO1:OKATO1", "S2:OKATO1"},
                        {"RO1:GAI", "S2:GAI"},
                        {"RO1:OKATO2", "", lib::InsertValue::Text}};
    // GLO:MODE is read when this runs, not when the description is built, and is stored whole,
    // whereas the caption looks at its first character alone. The tree sets it just before it
    // calls the card.
    d.setParent = [](rt::Record& r) { r.setText(AA_RO1::VID.index, glo::process().MODE); };
    numberProvisionally(d, "RO1:KOKPO", "RO1:OKPO", "RO1:ID");
    d.update = [] { return data::RIUpdate(AA_RO1::table, 1); };
    d.erase = [] { return data::RIDelete(AA_RO1::table); };
    d.snapshot = [] { data::RISnap("AA_RO1"); };
    return d;
}

// The mode is copied because GLO:MODE belongs to the whole process and OrganisationTree::update()
// rewrites it before each card it opens; the caption of this card must not follow a later change.
OrganisationCard::OrganisationCard(lib::FormDescription description)
    : RecordForm(std::move(description)), mode_(glo::process().MODE)
{
}

// Defined here because the header only declares ViewBrowse, and destroying the unique_ptr needs
// the complete type.
OrganisationCard::~OrganisationCard() = default;

// Puts the stored code back into the buffer before the base form removes a new record. If the
// record was added as P1 and the user has since typed 123, the removal still looks for P1. A card
// opened on an existing organisation goes straight to the base form.
int OrganisationCard::CallBack(int write, int action)
{
    // Removing the record added in advance goes by the code it was stored under, with which
    // the OKVED codes added meanwhile went in, whatever the user typed since.
    if (write == 1 && action == 3 && ORQ == lib::request::Insert)
        record().setText(AA_RO1::OKPO.index, storedCode_);
    return RecordForm::CallBack(write, action);
}

long OrganisationCard::ValidateControls()
{
    // A refusal is any result other than 0. The base form's own checks come first and their
    // refusal is returned unchanged, so the region is tested only once they have passed.
    if (const long refused = RecordForm::ValidateControls())
        return refused;
    constexpr int HospitalKind = 4;
    const rt::Record& r = record();
    // The region counts as chosen when RO1:GAI is not 0, the same field by which the tree matches
    // organisations to regions. With RO1:GAI at 0, kind 4 passes and kind 1 is refused.
    if (organisationKind(r) == HospitalKind || r.integer(AA_RO1::GAI.index) != 0)
        return 0;
    // The user cannot type into the read-only region field, so the button beside it is passed as
    // the control that goes with the refusal.
    return refuseUnfilled("RO1:OKATO1", window().controlNumber("?BRG"));
}

// Virtual, so that a card derived from this one can give its own caption and decide on the
// metrology group; opened() applies whatever it returns.
KindCaption OrganisationCard::kindCaption() const
{
    return organisationKindCaption(mode_);
}

void OrganisationCard::build(rt::Window& w)
{
    // Taken while the buffer still holds the code from the table, before the user can type
    // another. The list's range, the form of an OKVED code and CallBack() all rely on this copy,
    // and it must be set before the list is made.
    storedCode_ = std::string(rt::clip(record().text(AA_RO1::OKPO.index)));
    const int list = w.addList({"Код ОКВЭД"}, "?Q:BR:1");
    w.setTip(list, OkvedHint);
    lib::BrowseDescription d;
    d.list = list;
    d.columns = {{AA_RO1OKV::OKVED.index, "@s20"}};
    lib::BrowseOrder order(AA_RO1OKV::KOKPO.index);
    // The range asks for storedCode_ each time it is called and not for the buffer's field, so
    // typing a new code does not empty the list. The function holds a pointer to the card, which
    // is sound because the card owns the list and okved_, declared after storedCode_, is destroyed
    // before it.
    order.range = {{AA_RO1OKV::OKPO.index, [this] { return storedCode_; }}};
    d.orders = {order};
    d.loadAll = true;
    d.form = [this] {
        // The code's form takes the organisation's code from the card's buffer: the stored one.
        rt::Record& r = record();
        // A copy of its own, because the next line overwrites the field. With P1 stored and 123
        // typed, the new OKVED code is added under P1.
        const std::string typed(r.text(AA_RO1::OKPO.index));
        r.setText(AA_RO1::OKPO.index, storedCode_);
        lib::callProcedure("UPAA_RO1OKV");
        // Without this the card would carry on with the stored code and lose what the user typed.
        r.setText(AA_RO1::OKPO.index, typed);
    };
    // Made last, when the description is complete; until then okved_ is null, which takeEvent()
    // allows for.
    okved_ = std::make_unique<lib::ViewBrowse>(w, data::threadTable(AA_RO1OKV::table.number), d);
}

void OrganisationCard::opened()
{
    if (once_)
        return;
    once_ = true;
    rt::Window& w = window();
    // Asked for here and not in the constructor, where a virtual call would not reach a derived
    // card's override.
    const KindCaption k = kindCaption();
    w.setText(groupControl("?SORG"), k.caption);
    if (!k.metrology)
        w.hide(groupControl("?GROUP1"));
    // The kind comes from the record and not from mode_, so an organisation already stored is
    // judged by its own kind. Kind "2" keeps the number of hospitals served, kind "3" hides it.
    const std::string kind(rt::clip(record().text(AA_RO1::VID.index)));
    long number = 0;
    // std::stol throws on text that does not start with a number and on one out of range. Both
    // count as 0, which leaves the field shown.
    try {
        number = kind.empty() ? 0 : std::stol(kind);
    } catch (const std::exception&) {
        number = 0;
    }
    if (number > 2) {
        w.hide(fieldControl("RO1:NPIPLE"));
        // The prompt is a control of its own and would stay on the window without its field.
        w.hide(w.controlNumber("?RO1:NPIPLE:PROMPT"));
    }
}

bool OrganisationCard::takeEvent(const rt::Event& ev)
{
    // The list sees each event first, but its answer is not used: the result comes from the region
    // buttons alone.
    if (okved_)
        okved_->TakeEvent(ev);
    return takeRegionButtons(*this, ev);
}

void UPAA_RO1()
{
    OrganisationCard(organisationCardDescription()).run();
}

// The caller must have the organisation's stored code in RO1:OKPO, since a new OKVED code takes
// its owner from there; the card's list sees to this around its call.
void UPAA_RO1OKV()
{
    lib::RecordForm(okvedDescription()).run();
}

} // namespace region
