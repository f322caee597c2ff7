// A consumable of a device, "UPAA1551" over AA155: what was used with the device in the AA15
// buffer, from which invoice and line, from when to when, with its quantity, unit price and cost.
// The form keeps the cost equal to price times quantity: a typed quantity or price recomputes the
// cost, a typed cost recomputes the price. A new record is added on OK.
#include "hospital/card_lookups.h"
#include "hospital/hospital_procedures.h"

#include "data/application_tables.h"
#include "data/links/integrity.h"
#include "library/dialogs/message_function.h"
#include "library/forms/record_form.h"
#include "library/functions/shared_functions.h"
#include "library/recordops/record_access.h"
#include "library/stores/settings_store.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hospital {

namespace {

using lib::FieldKind;
using lib::FormField;
using namespace card;

constexpr const char* Quantity = "AA155:KOL";
constexpr const char* Price = "AA155:CENA1";
constexpr const char* Cost = "AA155:CENA";

// The lines of the setting "ВИДС1", one choice each (each CR LF turned into "|"); an empty setting
// gives none.
std::vector<std::string> kindChoices()
{
    std::string text = lib::Glo("ВИДС1");
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 1))
        text.replace(at, 2, "|");
    if (rt::clip(text).empty())
        return {};
    std::vector<std::string> out;
    for (const std::string& line : rt::splitText(text, '|'))
        out.emplace_back(rt::clip(line));
    return out;
}

// The quantity as a number; none when it is not one.
std::optional<double> number(const std::string& text)
{
    return rt::textToDouble(rt::clip(text));
}

std::vector<FormField> fields(std::vector<std::string> kinds)
{
    const auto entry = [](const char* prompt, const char* field, const char* picture = "") {
        return FormField{.prompt = prompt, .field = field, .picture = picture};
    };
    const auto button = [](const char* caption, const char* name) {
        return FormField{.prompt = caption, .kind = FieldKind::Button, .name = name, .beside = true};
    };
    // Entries with two decimals: the window's spin boxes hold whole numbers only.
    const auto money = [](const char* prompt, const char* field) {
        return FormField{.prompt = prompt, .field = field, .picture = "@n12.2"};
    };
    return {
        entry("№ накладной:", "AA155:IDN"),
        entry("Номер строки в накладной:", "AA155:PS", "@n4b"),
        entry("Дата начала использования:", "AA155:DP", "@d6.b"),
        button("...", "?BUTTON3"),
        entry("Дата окончания:", "AA155:ID", "@d6.b"),
        button("...", "?BDK"),
        entry("Наименование расходного материала:", "AA155:NAME"),
        entry("Марка, модель:", "AA155:MODEL"),
        entry("Изготовитель:", "AA155:NAMEPR"),
        entry("Код страны:", "AA155:OKCM", "@s2"),
        button("...", "?BUTTON4:2"),
        entry("Единица измерения:", "AA155:ED"),
        money("Количество:", Quantity),
        money("Цена за единицу*:", Price),
        money("Стоимость, руб.*:", Cost),
        {.prompt = "при указании одного из этих значений другое вычисляется автоматически",
         .kind = FieldKind::Label,
         .name = "?NOTE"},
        {.prompt = "Вид:", .field = "AA155:VID", .kind = FieldKind::Combo, .choices = std::move(kinds)},
    };
}

class ConsumableForm final : public lib::RecordForm {
public:
    explicit ConsumableForm(lib::FormDescription d) : RecordForm(std::move(d)) {}

protected:
    bool takeEvent(const rt::Event& ev) override
    {
        if (ev.number != rt::event::Accepted || ev.control == 0)
            return false;
        if (ev.control == fieldControl(Quantity) || ev.control == fieldControl(Price))
            onRecord([this] { costFromPrice(); });
        else if (ev.control == fieldControl(Cost))
            onRecord([this] { priceFromCost(); });
        else
            return false;
        return true;
    }

    // An end before the start is refused; otherwise the rules run once more over quantity, price
    // and cost, as accepting each of them in turn would.
    long ValidateControls() override
    {
        rt::Record& r = record();
        const std::int64_t start = r.integer(lib::fieldOf(r, "AA155:DP"));
        const std::int64_t end = r.integer(lib::fieldOf(r, "AA155:ID"));
        if (end != 0 && end < start) {
            lib::Mes("Ош: Дата окончания меньше начала!");
            return fieldControl("AA155:ID");
        }
        if (RQ == lib::request::Insert || RQ == lib::request::Change) {
            costFromPrice();
            priceFromCost();
            showRecord();
        }
        return RecordForm::ValidateControls();
    }

private:
    // A blank quantity becomes 1 with the cost at the price; else the cost is price times quantity.
    void costFromPrice()
    {
        rt::Record& r = record();
        const double price = r.real(lib::fieldOf(r, Price));
        if (rt::clip(r.text(lib::fieldOf(r, Quantity))).empty()) {
            r.setReal(lib::fieldOf(r, Cost), price);
            r.setText(lib::fieldOf(r, Quantity), "1");
            return;
        }
        r.setReal(lib::fieldOf(r, Cost), price * number(r.text(lib::fieldOf(r, Quantity))).value_or(0));
    }

    // A blank quantity becomes 1 with the price at the cost; else the price is the cost divided by
    // the quantity. A quantity of 0 or not a number leaves the price as it is: there is nothing to
    // divide by.
    void priceFromCost()
    {
        rt::Record& r = record();
        const double cost = r.real(lib::fieldOf(r, Cost));
        if (rt::clip(r.text(lib::fieldOf(r, Quantity))).empty()) {
            r.setReal(lib::fieldOf(r, Price), cost);
            r.setText(lib::fieldOf(r, Quantity), "1");
            return;
        }
        const std::optional<double> quantity = number(r.text(lib::fieldOf(r, Quantity)));
        if (quantity && *quantity != 0)
            r.setReal(lib::fieldOf(r, Price), cost / *quantity);
    }
};

// What a new consumable starts with, after the copy of the record the caller left (a cleared one,
// or the consumable "Копировать" copies): the device, the mark of this form, a start where the
// copied one ended (else today), no end and a fresh invoice number.
void newConsumable(rt::Record& r)
{
    const auto field = [&r](const char* label) { return r.description().fieldIndex(label); };
    r.setText(field("AA155:IDMTO"), bufferText("AA15", "AA15:IDMT"));
    r.setText(field("AA155:PR"), "=");
    const std::int64_t ended = r.integer(field("AA155:ID"));
    r.setInteger(field("AA155:DP"), ended != 0 ? ended : rt::today());
    r.setInteger(field("AA155:ID"), 0);
    r.setText(field("AA155:IDN"), lib::NewID(""));
}

} // namespace

void UPAA1551()
{
    lib::FormDescription d;
    d.table = "AA155";
    d.title = "Расходный материал";
    d.fields = fields(kindChoices());
    d.lookupTables = {"AA15", "RASH"};
    d.viewRule = lib::ViewRule::None;
    d.setParent = newConsumable;
    d.lookupRules = {
        {"?BUTTON4:2", "BRS1OKSM", "S1OKSM", {{"S1:A2", "AA155:OKCM"}}, {{"AA155:OKCM", "S1:A2"}}}};
    d.dateButtons = {{"?BUTTON3", "AA155:DP"}, {"?BDK", "AA155:ID"}};
    const auto table = [] { return static_cast<std::uint16_t>(data::tableNumber("AA155")); };
    d.update = [table] { return data::RIUpdate({table()}, 1); };
    d.erase = [table] { return data::RIDelete({table()}); };
    d.snapshot = [] { data::RISnap("AA155"); };
    ConsumableForm(d).run();
}

} // namespace hospital
