// The requirement form "UPD1": one device kind a workplace requires (D1), with the quantity editor
// of its hospital types. A new requirement is added with the next position in its workplace before
// the form shows, without a kind; choosing the kind writes the requirement at once through its
// update routine, so that the quantities already entered move with it. Away from the centre the
// form only shows, and writes nothing through its quantity editor either.
#include "standards/requirements.h"

#include "standards/quantity_editor.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "library/dialogs/text_window.h"
#include "library/forms/record_form.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <memory>

namespace standards {

namespace {

using lib::FieldKind;

data::TableHandle requirementTable()
{
    return {static_cast<std::uint16_t>(data::tableNumber("D1"))};
}

rt::TableCopy& opened(const char* label)
{
    return data::threadTable(data::tableNumber(label));
}

lib::FormDescription requirementDescription()
{
    lib::FormDescription d;
    d.table = "D1";
    d.title = "Редактирование файла D1 File";
    d.rightsArea = "DICT";
    d.lookupTables = {"B2", "BB3", "BB4", "D1T"};
    d.viewRule = lib::ViewRule::Level; // the standards are written at the centre only
    d.fields = {
        {.prompt = "Вид:", .field = "D1:VID", .picture = "@n_5", .readOnly = true},
        {.field = "BB4:NAME", .picture = "@s255", .readOnly = true, .beside = true},
        {.prompt = "...", .kind = FieldKind::Button, .name = requirementControl::ChooseKind, .beside = true}};
    d.lookups = {{"BB4", "BB4:KVID", {{"BB4:V", "D1:VID"}}}};
    d.numbering = {{"D1:KRMPP", "D1:PP"}};
    // A new requirement belongs to the workplace highlighted by the caller, and has no kind yet.
    d.setParent = [](rt::Record& r) {
        const rt::TableCopy& bb3 = opened("BB3");
        r.setInteger(r.description().fieldIndex("D1:RM"),
                     bb3.record().integer(bb3.description().fieldIndex("BB3:RM")));
        r.setInteger(r.description().fieldIndex("D1:VID"), 0);
    };
    d.update = [] { return data::RIUpdate(requirementTable(), 1); };
    d.erase = [] { return data::RIDelete(requirementTable()); };
    d.snapshot = [] { data::RISnap("D1"); };
    return d;
}

class RequirementForm final : public lib::RecordForm {
public:
    RequirementForm() : RecordForm(requirementDescription()) {}

protected:
    void build(rt::Window& w) override
    {
        QuantityHost host;
        host.quantityColumns = {{"Кол-во", "D1T:KOL", "@n4"},
                                {"Тип ЛПУ", "D1T:TLPU", "@n4"},
                                {"Наименование ЛПУ", "B2:NAME", "@s255"}};
        host.freeColumns = {{"Тип", "B2:T", "@s8"},
                            {"Наименование ЛПУ", "B2:NAME", "@s255"},
                            {"Комментарий", "B2:COMM", "@s255"},
                            {"Код уровня ЛПУ", "B2:U", "@n4"},
                            {"Код типа", "B2:COD", "@s8"}};
        host.caption = "Кол-во видов";
        host.low = 0;
        host.high = 999;
        host.workplace = [this] { return int(field("D1:RM")); };
        host.kind = [this] { return int(field("D1:VID")); };
        host.mayAdd = [this] {
            if (field("D1:VID") != 0)
                return true;
            lib::MsgBX("Вид не выбран!");
            window().select(window().controlNumber(requirementControl::ChooseKind));
            return false;
        };
        editor_ = std::make_unique<QuantityEditor>(w, std::move(host));
    }

    void opened() override
    {
        rt::Window& w = window();
        w.setText(cancelControl(), ORQ == lib::request::Insert ? "Отменить" : "Закрыть");
        // Read-only at this level or for a view: the quantities are not written either.
        editor_->setReadOnly(lib::readOnlyAtLevel(description().viewRule) || RQ == lib::request::View ||
                             w.hidden(okControl()));
    }

    bool takeEvent(const rt::Event& ev) override
    {
        if (ev.number == rt::event::Accepted && ev.control != 0 &&
            ev.control == window().controlNumber(requirementControl::ChooseKind)) {
            chooseKind();
            return true;
        }
        return editor_->take(ev);
    }

    long ValidateControls() override
    {
        if (const long refused = RecordForm::ValidateControls(); refused != 0)
            return refused;
        if (field("D1:VID") != 0)
            return 0;
        lib::MsgBX("Вид не выбран!");
        return window().controlNumber(requirementControl::ChooseKind);
    }

private:
    std::int64_t field(const char* label) const
    {
        return record().integer(table().description().fieldIndex(label));
    }

    // The kind from the kind picker, written at once with the quantities following it; a kind the
    // workplace holds already is refused by the update routine, and the kind stays.
    void chooseKind()
    {
        if (window().hidden(okControl()))
            return; // a form that only shows chooses nothing
        takeFields();
        rt::TableCopy& kinds = standards::opened("BB4");
        kinds.record().clear();
        kinds.record().setInteger(kinds.description().fieldIndex("BB4:V"), field("D1:VID"));
        glo::thread().REQUEST = lib::request::Select;
        lib::callProcedure("BRBB4");
        if (glo::thread().RESPONSE != 1)
            return;
        const std::int64_t kind = kinds.record().integer(kinds.description().fieldIndex("BB4:V"));
        const rt::Record before = record();
        record().setInteger(table().description().fieldIndex("D1:VID"), kind);
        if (data::RIUpdate(requirementTable(), 1) != 0)
            record() = before;
        else
            saveCopy();
        showRecord();
        editor_->restart();
    }

    std::unique_ptr<QuantityEditor> editor_;
};

} // namespace

void UPD1()
{
    RequirementForm form;
    form.run();
}

void registerRequirements()
{
    lib::registerProcedure("UPD1", UPD1);
}

} // namespace standards
