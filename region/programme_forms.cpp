// The form of one regional or agency procurement programme (UPFIN3) and of one item of a programme
// (UPFIN3V), with the item's sum kept equal to its price times its quantity and the programme's
// total shown against its funding volume. At the level "LPU" both only show.
#include "region/programme_tree.h"
#include "region/region_procedures.h"

#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "data/tables/AA_R1.h"
#include "data/tables/AFIN3V.h"
#include "data/tables/FIN3.h"
#include "data/tables/FIN3V.h"
#include "data/tables/S11OKOGU.h"
#include "library/dialogs/message_function.h"
#include "library/forms/record_form.h"
#include "library/functions/shared_functions.h"
#include "library/globals/globals.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/decimal.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <memory>

namespace region {

using lib::FieldKind;

namespace {

constexpr const char* Money = "@n_16.2";

lib::OwnViewRule onlyShownAtLpu()
{
    return {[] { return glo::level() == glo::Level::LPU; }, false, true};
}

lib::FormDescription programmeDescription()
{
    lib::FormDescription d;
    d.table = "FIN3";
    d.lookupTables = {"AA_R1", "S11OKOGU"};
    d.viewRule = lib::ViewRule::Own;
    d.ownViewRule = onlyShownAtLpu();
    d.fields = {
        {"Программа закупки:", "F3:NAME", "@s100"},
        {.prompt = "Код :", .field = "F3:COD", .picture = "@n4", .readOnly = true},
        {.prompt = "N п/п:", .field = "F3:PP", .picture = "@n4", .beside = true},
        {.prompt = "Уровень:", .field = "F3:LVL", .picture = "@n2", .beside = true},
        {"Начало:", "F3:DN", "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDN", .tip = "Календарь", .beside = true},
        {.prompt = "Срок:", .field = "F3:DK", .picture = "@d6.b", .beside = true},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDK", .tip = "Календарь", .beside = true},
        {"Объем финансирования, руб.коп :", "F3:OBF", "@n_16.2"},
        {"Комментарий:", "F3:COMM", "@s100"},
        // The second letter is a Latin "c", as the window has always spelt it.
        {"Оcнование для разработки:", "F3:OSN", "@s100"},
        {.prompt = "Не выбирать", .field = "F3:NS", .kind = FieldKind::Check},
        {.prompt = "Отметка удаления", .field = "F3:DEL", .kind = FieldKind::Check, .beside = true},
    };
    d.dateButtons = {{"?BDN", "F3:DN"}, {"?BDK", "F3:DK"}};
    // A new programme: of the kind the window asks for, owned by the region or the agency in its
    // buffer, numbered after the owner's highest code and placed at the same order number.
    d.setParent = [](rt::Record& r) {
        const long kind = std::strtol(glo::process().MODE.c_str(), nullptr, 10);
        r.setInteger(FIN3::PRV.index, kind);
        r.setInteger(FIN3::R.index, kind == 1 ? regionsTable().record().integer(AA_R1::GAI.index)
                                              : agencyOwner(agencies().record()));
    };
    d.numbering = {{"F3:KCOD", "F3:COD"}};
    d.numbered = [](rt::Record& r) { r.setInteger(FIN3::PP.index, r.integer(FIN3::COD.index)); };
    d.update = [] { return data::RIUpdate(FIN3::table, 1); };
    d.erase = [] { return data::RIDelete(FIN3::table); };
    d.snapshot = [] { data::RISnap("FIN3"); };
    return d;
}

// The total of the items of the programme (R, COD) as stored, read through the second buffer.
rt::Decimal storedItemsTotal(long owner, long code)
{
    rt::TableCopy& t = data::threadTable(AFIN3V::table.number);
    t.record().clear();
    t.record().setInteger(AFIN3V::R.index, owner);
    t.record().setInteger(AFIN3V::COD.index, code);
    rt::Decimal total;
    if (t.setAtBuffer(AFIN3V::KCOD.index) != 0)
        return total;
    while (t.next() == 0 && t.record().integer(AFIN3V::R.index) == owner &&
           t.record().integer(AFIN3V::COD.index) == code)
        total = total + t.record().decimal(AFIN3V::SUMM.index);
    return total;
}

class ItemForm;

lib::FormDescription itemDescription(ItemForm* form);

class ItemForm final : public lib::RecordForm {
public:
    ItemForm() : RecordForm(itemDescription(this)) {}

    // The programme's other items (their stored sum) once, then the total with this item's sum.
    void showTotal()
    {
        const rt::Record& r = record();
        if (!summed_) {
            summed_ = true;
            others_ = storedItemsTotal(long(r.integer(FIN3V::R.index)), long(r.integer(FIN3V::COD.index)));
            if (ORQ != lib::request::Insert)
                others_ = others_ - r.decimal(FIN3V::SUMM.index);
        }
        total_ = others_ + r.decimal(FIN3V::SUMM.index);
        window().setText(window().controlNumber("?TOTAL"), programmeAmount(total_, true));
    }

protected:
    bool takeEvent(const rt::Event& ev) override
    {
        if (ev.number != rt::event::Accepted || ev.control == 0)
            return false;
        rt::Record& r = record();
        const rt::Decimal quantity = rt::Decimal::fromInt(r.integer(FIN3V::KOL.index));
        if (ev.control == fieldControl("F3V:CENA") || ev.control == fieldControl("F3V:KOL")) {
            r.setDecimal(FIN3V::SUMM.index, (r.decimal(FIN3V::CENA.index) * quantity).rounded(2));
            refresh();
            if (ev.control == fieldControl("F3V:KOL"))
                quantityInRange();
            return true;
        }
        if (ev.control == fieldControl("F3V:SUMM")) {
            const auto price = quantity.isZero()
                                   ? rt::Decimal()
                                   : rt::Decimal::divide(r.decimal(FIN3V::SUMM.index), quantity, 2);
            r.setDecimal(FIN3V::CENA.index, price.value_or(rt::Decimal()));
            refresh();
            return true;
        }
        return false;
    }

    long ValidateControls() override
    {
        if (!quantityInRange())
            return fieldControl("F3V:KOL");
        if (const long refused = RecordForm::ValidateControls(); refused != 0)
            return refused;
        showTotal();
        // Only a warning: the item is saved all the same.
        if (programmes().record().decimal(FIN3::OBF.index) < total_)
            lib::Mes("Сумма превышает объем финансирования!");
        return 0;
    }

private:
    // A quantity outside 1 to 9999 is refused at once, the focus back on it.
    bool quantityInRange()
    {
        const auto quantity = record().integer(FIN3V::KOL.index);
        if (quantity >= 1 && quantity <= 9999)
            return true;
        lib::StandardWarning(10, "Количество", "1 and 9999");
        SelectControl(fieldControl("F3V:KOL"));
        return false;
    }

    bool summed_ = false;
    rt::Decimal others_;
    rt::Decimal total_;
};

lib::FormDescription itemDescription(ItemForm* form)
{
    lib::FormDescription d;
    d.table = "FIN3V";
    d.lookupTables = {"AA_R1", "AFIN3V", "FIN3", "S11OKOGU"};
    d.viewRule = lib::ViewRule::Own;
    d.ownViewRule = onlyShownAtLpu();
    d.fields = {
        {.prompt = "Вид:", .field = "F3V:NAME", .picture = "@s100", .readOnly = true},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BVID", .tip = "Вид изделия", .beside = true},
        {"Количество:", "F3V:KOL", "@n5"},
        {"Цена за единицу:", "F3V:CENA", Money},
        {"Сумма:", "F3V:SUMM", Money},
        {.prompt = "руб. коп", .kind = FieldKind::Label, .beside = true},
        {"Комментарий:", "F3V:COMM", "@s100"},
        {.prompt = "Объем финансирования:", .field = "F3:OBF", .picture = Money, .readOnly = true},
        {.prompt = "Итого по программе:", .kind = FieldKind::Label},
        {.prompt = "", .kind = FieldKind::Label, .name = "?TOTAL", .beside = true},
    };
    // The programme the item belongs to, shown with it.
    d.lookups = {{"FIN3", "F3:KCOD", {{"F3:R", "F3V:R"}, {"F3:COD", "F3V:COD"}}}};
    d.lookupRules = {
        {"?BVID", "TRBB4S", "BB4", {{"BB4:V", "F3V:V"}}, {{"F3V:V", "BB4:V"}, {"F3V:NAME", "BB4:NAME"}}}};
    // A new item: one of the programme in the FIN3 buffer, with an identifier of its own.
    d.setParent = [](rt::Record& r) {
        const rt::Record& p = programmes().record();
        r.setInteger(FIN3V::KOL.index, 1);
        r.setInteger(FIN3V::R.index, p.integer(FIN3::R.index));
        r.setInteger(FIN3V::COD.index, p.integer(FIN3::COD.index));
        r.setText(FIN3V::ID.index, lib::NewID(""));
    };
    d.refresh = [form](lib::RecordForm&) { form->showTotal(); };
    d.update = [] { return data::RIUpdate(FIN3V::table, 1); };
    d.erase = [] { return data::RIDelete(FIN3V::table); };
    d.snapshot = [] { data::RISnap("FIN3V"); };
    return d;
}

} // namespace

void UPFIN3()
{
    lib::RecordForm(programmeDescription()).run();
}

void UPFIN3V()
{
    ItemForm().run();
}

} // namespace region
