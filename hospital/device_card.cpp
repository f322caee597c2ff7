// The device card "UPAA15" over AA15: a device's identification, registration and accounting, its
// operating data and precious metals, and the tabs of its sub-records. A new device is added at
// once with a GUID identifier and a temporary inventory number and then edited as a change; OK
// checks the kind, the inventory number (unique within the hospital branch) and the serial number,
// and always writes; Cancel removes a device the card added. At exactly "REGION" the card writes
// nothing; a view request is read-only at every level.
#include "hospital/device_card.h"
#include "hospital/card_consumables.h"
#include "hospital/card_incidents.h"
#include "hospital/card_lookups.h"
#include "hospital/card_metrology.h"
#include "hospital/card_services.h"
#include "hospital/card_staff.h"
#include "hospital/card_works.h"
#include "hospital/device_codes.h"
#include "hospital/device_figures.h"
#include "hospital/hospital_procedures.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "data/tables/AA1.h"
#include "data/tables/AA11.h"
#include "data/tables/AA15.h"
#include "data/tables/AA156.h"
#include "data/tables/AA15S.h"
#include "data/tables/AAA11.h"
#include "data/tables/AAA15.h"
#include "data/tables/AA_RO1.h"
#include "data/tables/BB4.h"
#include "data/tables/DV.h"
#include "data/tables/FIN2.h"
#include "data/tables/FIN3.h"
#include "data/tables/P1PRED.h"
#include "data/tables/PP1SERT.h"
#include "data/tables/R1PROD.h"
#include "data/tables/R1REG.h"
#include "data/tables/S7ED.h"
#include "data/tables/STAT.h"
#include "library/dialogs/date_dialogs.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/message_function.h"
#include "library/dialogs/text_window.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "library/stores/settings_store.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace hospital {

namespace {

using namespace card;

// prepareRecord writes this text into the device's NAME when the kind cannot be read, and later
// recognises it there to put the real name in its place, so both uses must share one constant.
constexpr const char* NoKind = "!!! Нет значения !!!";
// Red marks a kind that is missing or marked deleted, Blue a stored name that differs from the
// kind's present one, and KindColour a name that agrees with it.
constexpr int Red = windowsColour(255, 0, 0);
constexpr int Blue = windowsColour(0, 0, 255);
constexpr int KindColour = windowsColour(0, 64, 128);

// The fields whose acceptance refreshes the card (and with it the display rules and the figures).
constexpr const char* RefreshingFields[] = {"?AA15:PR1",   "?AA15:PINV",    "?AA15:PINV:2", "?AA15:BALS",
                                            "?AA15:IZN",   "?AA15:AMOSROK", "?AA15:DBAL",   "?AA15:OBNAME",
                                            "?AA15:VYRS",  "?AA15:VYRF",    "?AA15:ED",     "?AA15:MINCLI",
                                            "?AA15:KSMEN", "?AA15:KDAY",    "?AA15:SIMN",   "?AA15:VPOV"};

// The record helpers of the card on the fields' and keys' handles.
rt::TableCopy& tableCopy(data::TableHandle table)
{
    // This is a reference to the table's shared buffer, not a private copy. Key values put in by
    // one statement are what a later readByKey searches by, and the next read of the same table
    // replaces them.
    return data::threadTable(table.number);
}

std::string textOf(const rt::Record& r, data::FieldHandle f)
{
    // The card's comparisons go through clipped text, so padding at the end of a stored value does
    // not make two equal values look different.
    return lib::clipped(r, f);
}

long integerOf(const rt::Record& r, data::FieldHandle f)
{
    return long(r.integer(f.index));
}

void setInteger(rt::Record& r, data::FieldHandle f, long value)
{
    r.setInteger(f.index, value);
}

bool blankOrZero(const rt::Record& r, data::FieldHandle f)
{
    // The test is on the text: "" and "0" count as not filled in, while "0.0" or "00" counts as a
    // value.
    const std::string v = textOf(r, f);
    return v.empty() || v == "0";
}

// Reads the key's table by the key's values in its buffer; a missing record leaves the buffer cleared.
bool readByKey(data::KeyHandle key)
{
    // The caller must have put the key's fields into the buffer first. The key itself names the
    // table it belongs to.
    rt::TableCopy& t = tableCopy(key.owner());
    if (t.get(key.index) == 0)
        return true;
    // Clearing keeps the previous record's values from being shown as this one's. It also wipes
    // the key values, so a caller that still needs them must set them again, as chooseKind does.
    t.record().clear();
    return false;
}

// The sum of the device's service-life extensions, in resource units.
long extensionTotal(const std::string& device)
{
    // The thread's AA15S buffer serves as the cursor here, so whatever it held before the call is
    // lost.
    rt::TableCopy& t = tableCopy(AA15S::table);
    rt::Record& r = t.record();
    r.clear();
    r.setText(AA15S::IDMT.index, device);
    // The dates run newest first in the key: the device's first extension stands at the highest.
    r.setHighest(AA15S::DT.index);
    long total = 0;
    // A walk that cannot be started counts as no extensions: the total is 0 and no message is
    // given.
    if (t.setAtBuffer(AA15S::KIDMT.index) != 0)
        return 0;
    // The key runs on into the next device's extensions, so the change of IDMT ends the loop. Two
    // extensions of 2 and 3 give 5.
    while (t.next() == 0 && textOf(r, AA15S::IDMT) == device)
        total += integerOf(r, AA15S::KOLGOD);
    return total;
}

// The items of a choice text "a|b|c".
std::vector<std::string> items(const std::string& text)
{
    // Empty items are dropped: "a||b|" gives "a" and "b". An empty text gives an empty list.
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        // Without a further bar the length is npos, which takes the rest of the text. In "a|b|c"
        // the items start at 0, 2 and 4, and the last one is cut this way.
        const std::string item(rt::clip(text.substr(start, bar == std::string::npos ? bar : bar - start)));
        if (!item.empty())
            out.push_back(item);
        if (bar == std::string::npos)
            return out;
        start = bar + 1;
    }
}

// The card proper: the base form runs the window and the record, and this class adds the checks of
// OK, the derived figures, the display rules and the buttons that need code. Each tab of
// sub-records is an object of its own that gets the events before the card's own buttons do. The
// AA15 buffer is the single copy of the device being edited; the other tables' buffers are working
// space that methods fill anew.
class DeviceCard : public lib::RecordForm {
public:
    // The parent decides once whether this is a component's card. The tabs receive the card while
    // it is still being built, and they are declared last so that the card's own fields are
    // initialised before them.
    DeviceCard(lib::FormDescription d, std::string parent)
        : RecordForm(std::move(d)), component_(componentMode(parent)), display_(initialCardDisplay()),
          works_(*this), incidents_(*this), staff_(*this), consumables_(*this), services_(*this),
          metrology_(*this)
    {
    }

    int CallBack(int write, int action) override
    {
        // Every completed OK writes, changed or not (the stamp of the user and the day goes with it).
        if (write == 0)
            return 1;
        return RecordForm::CallBack(write, action);
    }

    long ValidateControls() override
    {
        // The card's own checks come before the form's. The answer is the control to return to,
        // and 0 means nothing was refused.
        if (const long refused = checkOnOk(); refused != 0) {
            // checkOnOk may have stamped, cleared or normalised fields before it refused, so the
            // window has to show the record again.
            showRecord();
            return refused;
        }
        return RecordForm::ValidateControls();
    }

protected:
    void opened() override
    {
        // The extension total and the opening copy are taken before the first refresh, because the
        // figures need the total, and the tabs are opened after the card itself has been
        // refreshed.
        rt::Window& w = window();
        // A component has its own title and its own list of statuses, put in place of those the
        // form was described with.
        if (component_) {
            w.setTitle(cardTitle(w.title(), true));
            std::vector<std::string> texts;
            for (const StatusChoice& c : statusChoices(true))
                texts.push_back(c.text);
            w.setChoices(w.controlNumber(control::Status), texts);
        }
        // The FORMASOB setting, when filled, replaces the choices of the FS field; a blank one
        // leaves the choices from the field's description.
        if (const std::string owned = lib::Glo("FORMASOB"); !rt::clip(owned).empty())
            w.setChoices(fieldControl(AA15::FS), items(owned));
        // Kept in a field because the figures are worked out at each showing; openDeviceWindow
        // sums it again after a window that may have changed the extensions.
        extensions_ = extensionTotal(textOf(record(), AA15::IDMT));
        // The copy against which checkOnOk later tells whether the product's name, model or maker
        // was changed by hand.
        opening_ = record();
        refresh();
        works_.opened();
        incidents_.opened();
        staff_.opened();
        consumables_.opened();
        services_.opened();
        metrology_.opened();
    }

    void recordShown() override
    {
        // Preparing the record may change values that the controls already show. The record is
        // then shown a second time, and the flag makes that nested call skip the preparation,
        // which would otherwise recurse, and go straight to the derived figures.
        if (!preparing_) {
            const std::string name = textOf(record(), AA15::NAME);
            const long quantity = integerOf(record(), AA15::KOL);
            prepareRecord();
            // NAME and KOL are the values that bring on the second showing. If preparation comes
            // to change another shown field, it has to be compared here too.
            if (name != textOf(record(), AA15::NAME) || quantity != integerOf(record(), AA15::KOL)) {
                preparing_ = true;
                showRecord();
                preparing_ = false;
                return;
            }
        }
        // Reached once per change: after a second showing the nested call has done this already
        // and the outer one has returned.
        showDerived();
    }

    bool takeEvent(const rt::Event& ev) override
    {
        // True means the card has dealt with the event. The tabs are asked in turn, and the first
        // that takes the event ends the search.
        rt::Window& w = window();
        if (ev.number == rt::event::NewSelection && ev.control == w.controlNumber("?SHEET1")) {
            refresh();
            return true;
        }
        if (works_.take(ev) || incidents_.take(ev) || staff_.take(ev) || consumables_.take(ev) ||
            services_.take(ev) || metrology_.take(ev))
            return true;
        // Control 0 is turned away here, so a button name the window does not have, whose number
        // is 0, can never match in pressOf.
        if (ev.number != rt::event::Accepted || ev.control == 0)
            return false;
        // Actions that may change the device run through onRecord; checkReleaseYear is called
        // directly because it merely reads the record and moves the focus.
        if (const Press press = pressOf(ev.control))
            onRecord([this, press] { (this->*press)(); });
        else if (ev.control == fieldControl(AA15::GODVYP))
            checkReleaseYear(ev.control);
        else if (ev.control == fieldControl(AA15::PRDM))
            onRecord([this] { clearMetals(); });
        else if (refreshing(ev.control))
            refresh();
        else
            return false;
        return true;
    }

private:
    // The control of a field of the device.
    int fieldControl(data::FieldHandle f) const { return RecordForm::fieldControl(data::fieldOf(f).label); }

    // ---- The buttons: what a press on each does.

    using Press = void (DeviceCard::*)();
    // Ties a control's name to the method that its press runs.
    struct Button {
        const char* name;
        Press press;
    };

    // The card's buttons by name; a button standing on two tabs has a name on each.
    static std::span<const Button> buttons()
    {
        // Buttons that only pick a record or a date are not here: they are described by
        // lookupRules and dateButtons in UPAA15. An entry is needed here when a press takes code
        // of its own.
        static constexpr Button all[] = {
            {"?BSERT", &DeviceCard::chooseProduct},         {"?BVID", &DeviceCard::chooseKind},
            {"?BPOST", &DeviceCard::chooseSupplier},        {"?BUTTON42", &DeviceCard::clearSupplier},
            {"?BIFIN:4", &DeviceCard::chooseProgramme},     {"?BIFIN:3", &DeviceCard::chooseProgramme},
            {"?BCL1:2", &DeviceCard::clearFinancing},       {"?BCL1", &DeviceCard::clearFinancing},
            {"?BCL2:2", &DeviceCard::clearProgramme},       {"?BCL2", &DeviceCard::clearProgramme},
            {"?BCLSTAT", &DeviceCard::clearStatisticsForm}, {"?BUTTON15", &DeviceCard::chooseReleaseDate},
            {"?BUTTON49", &DeviceCard::openExtensions},     {"?REGION1", &DeviceCard::openUsageLog},
        };
        return all;
    }

    // The press of the button with this control number; none when it is no button of the table.
    Press pressOf(int control) const
    {
        // The names are turned into control numbers on the first press, when the window exists,
        // and kept for later ones. The cache is mutable because this method is const.
        if (presses_.empty())
            for (const Button& b : buttons())
                presses_.push_back({window().controlNumber(b.name), b.press});
        for (const auto& [number, press] : presses_)
            if (number == control)
                return press;
        return nullptr;
    }

    bool refreshing(int control) const
    {
        for (const char* f : RefreshingFields)
            if (window().controlNumber(f) == control)
                return true;
        return false;
    }

    // ---- Refresh: what the record takes before it is shown, then what the window shows of it.

    void prepareRecord()
    {
        // The device's department and hospital are read into the AAA11 and AA1 buffers again at
        // each preparation, since inventoryNumberTaken and other methods leave them on different
        // records. A missing one leaves its buffer cleared.
        rt::Record& r = record();
        tableCopy(AAA11::table).record().clear();
        tableCopy(AAA11::table).record().setText(AAA11::IDO.index, textOf(r, AA15::IDO));
        readByKey(AAA11::KIDO);
        tableCopy(AA1::table).record().clear();
        tableCopy(AA1::table).record().setText(AA1::ID.index, textOf(r, AA15::IDLPU));
        readByKey(AA1::KID);

        rt::Record& kind = tableCopy(BB4::table).record();
        kind.clear();
        setInteger(kind, BB4::V, integerOf(r, AA15::V));
        // The device's own name gives way to the placeholder when its V has no record in BB4, and
        // the colour is kept for showDerived.
        if (!readByKey(BB4::KVID)) {
            r.setText(AA15::NAME.index, NoKind);
            nameColour_ = Red;
        } else {
            // Only the placeholder is replaced by the kind's name. Any other text that differs
            // from it is left as stored and merely turns blue.
            if (textOf(r, AA15::NAME) == NoKind)
                r.setText(AA15::NAME.index, textOf(kind, BB4::NAME));
            // The deletion mark is tested first, so a deleted kind is red even when the name
            // differs as well.
            nameColour_ = !blankOrZero(kind, BB4::DEL)                       ? Red
                          : textOf(r, AA15::NAME) != textOf(kind, BB4::NAME) ? Blue
                                                                             : KindColour;
        }
        // The present states go in and the new ones come out, so the rules work on what the
        // previous refresh left.
        display_ = applyDisplayRules(display_, r, glo::process().MENU, component_);
    }

    void showDerived()
    {
        // The device is only read here; what is worked out goes to the window's controls and does
        // not alter what OK will write.
        rt::Window& w = window();
        const rt::Record& r = record();
        w.setColours(fieldControl(AA15::NAME), nameColour_);

        // Taken once, so that the wear and the usage estimate are reckoned to the same day even
        // when the refresh runs over midnight.
        const std::int32_t today = rt::today();
        const figures::Wear wear = figures::wear(
            textOf(r, AA15::IZN), figures::numberOf(textOf(r, AA15::AMOSROK)),
            std::int32_t(integerOf(r, AA15::DBAL)), figures::numberOf(textOf(r, AA15::BALS)), today);
        w.setText(w.controlNumber("?SNI"), wear.percent);
        w.setText(w.controlNumber("?SNR"), wear.residual);

        // A code not found in STAT clears the buffer, so form30Line then gets two empty texts and
        // not the code alone.
        rt::Record& line = tableCopy(STAT::table).record();
        line.clear();
        line.setText(STAT::STAT.index, textOf(r, AA15::STSTAT));
        readByKey(STAT::KKOD);
        w.setText(w.controlNumber("?NST"),
                  figures::form30Line(textOf(line, STAT::STAT), textOf(line, STAT::NAME)));

        // The estimate is worked out first and is one input of the shares. The stored SUMALL goes
        // in as the log's total, while the ?SUMALL control shows the total that comes out.
        const figures::UsageShares shares =
            figures::usageShares({.resource = textOf(r, AA15::ED),
                                  .extensions = extensions_,
                                  .priorActual = textOf(r, AA15::VYRF),
                                  .logTotal = textOf(r, AA15::SUMALL),
                                  .priorAverage = textOf(r, AA15::VYRS),
                                  .estimate = figures::usageEstimate(
                                      std::int32_t(integerOf(r, AA15::OBNAME)), today, textOf(r, AA15::KSMEN),
                                      textOf(r, AA15::KDAY), textOf(r, AA15::MINCLI))});
        w.setText(w.controlNumber("?PR1"), shares.byActual);
        w.setText(w.controlNumber("?PR2"), shares.byAverage);
        w.setText(w.controlNumber("?SUMALL"), shares.total);

        // The name belongs to the unit whose code the device holds; it is blank when S7ED has no
        // such code.
        rt::Record& unit = tableCopy(S7ED::table).record();
        unit.clear();
        setInteger(unit, S7ED::COD, integerOf(r, AA15::COD));
        readByKey(S7ED::KCOD);
        w.setText(w.controlNumber("?S7:NAME"), textOf(unit, S7ED::NAME));

        w.setTip(fieldControl(AA15::RUDOC), textOf(r, AA15::RUDOC));
        showDisplay();
    }

    // The display rules' states on the window's controls.
    void showDisplay()
    {
        rt::Window& w = window();
        // Both states are set in both directions, so a control hidden or disabled by an earlier
        // refresh comes back when the rules no longer ask for it.
        for (const auto& [name, state] : display_.controls) {
            const int c = w.controlNumber(name);
            // The rules may name a control this window does not have; it is passed over.
            if (c == 0)
                continue;
            state.hidden ? w.hide(c) : w.unhide(c);
            state.disabled ? w.disable(c) : w.enable(c);
        }
        w.setText(w.controlNumber(control::ValuePrompt), display_.valuePrompt);
        w.setText(w.controlNumber(control::SerialPrompt), display_.serialPrompt);
        w.setColours(fieldControl(AA15::SERNUM), rt::DefaultColour, display_.serialBackground);
    }

    // ---- OK.

    // The checks of OK in their order; the control to go back to when one refuses, else 0.
    long checkOnOk()
    {
        // The steps change the record as they go, and a refusal does not undo them. The clearing
        // and normalising come before the number checks, so those test the values that would be
        // written.
        rt::Record& r = record();
        setInteger(r, AA15::DAT, rt::today());
        r.setText(AA15::USERID.index, glo::currentUser().USERID);
        // Without an opening copy the record is compared with itself, so the two blocks below
        // clear nothing.
        if (!opening_)
            opening_ = r;
        // A maker's name changed by hand no longer matches the catalogue entry, so the links to it
        // and the registration details are dropped. A name taken by chooseProduct does not come
        // here, because copyFromCatalogue renews the opening copy.
        if (textOf(r, AA15::NAMEPR) != textOf(*opening_, AA15::NAMEPR)) {
            setInteger(r, AA15::ID, 0);
            setInteger(r, AA15::SYSPR, 0);
            for (const data::FieldHandle f : {AA15::GOSREESTR, AA15::SIREESTR, AA15::OKCM})
                r.setText(f.index, "");
        }
        // A changed name or model breaks the link to the product but not to the maker: SYSPR and
        // OKCM stay, unlike above.
        if (textOf(r, AA15::NAMEMT) != textOf(*opening_, AA15::NAMEMT) ||
            textOf(r, AA15::MODEL) != textOf(*opening_, AA15::MODEL)) {
            setInteger(r, AA15::ID, 0);
            setInteger(r, AA15::SYSMT, 0);
            for (const data::FieldHandle f : {AA15::GOSREESTR, AA15::SIREESTR})
                r.setText(f.index, "");
        }
        // A device without a kind is questioned unless its status is Set. Any answer but "1" goes
        // back to the button that chooses the kind.
        if (integerOf(r, AA15::V) == 0 && deviceStatus(textOf(r, AA15::PR1)) != DeviceStatus::Set) {
            if (lib::YesNo(
                    "Для расчета потребности необходимо указать вид изделия. \r\nСохранить без вида?") != "1")
                return window().controlNumber("?BVID");
            // Saving without a kind must not store the placeholder that prepareRecord put into
            // NAME.
            r.setText(AA15::NAME.index, "");
        }
        normaliseOnSave(r);
        if (textOf(r, AA15::INVN).empty()) {
            lib::Mes("Нет инвентарного номера!");
            return fieldControl(AA15::NAMEMT);
        }
        if (inventoryNumberTaken()) {
            lib::Mes("Такой инвентарные уже есть!");
            return fieldControl(AA15::NAMEMT);
        }
        // OK checks the year of release again, as leaving its entry does: a year the card calls
        // wrong is not stored, and the card stays on it until it is mended.
        if (!display_.state(control::Registration).hidden && !releaseYearRight())
            return fieldControl(AA15::GODVYP);
        // Whether the serial number is required, and what its field is called in the message, come
        // from the last run of the display rules.
        if (display_.serialRequired && textOf(r, AA15::SERNUM).empty()) {
            lib::Mes("Поле \"" + display_.serialPrompt + "\" должно быть заполнено", "Сообщение", "1", "4");
            return fieldControl(AA15::SERNUM);
        }
        return 0;
    }

    // Another device of the same hospital branch (departments with the same AA11:IDF) holds the
    // inventory number.
    bool inventoryNumberTaken()
    {
        const rt::Record& r = record();
        const std::string hospital = textOf(r, AA15::IDLPU);
        const std::string number = textOf(r, AA15::INVN);
        const std::string self = textOf(r, AA15::IDMT);
        // The branch is not held on the device: it is the IDF of its department, which has to be
        // read first.
        rt::Record& department = tableCopy(AA11::table).record();
        department.clear();
        department.setText(AA11::IDO.index, textOf(r, AA15::IDO));
        readByKey(AA11::KIDO);
        const std::string branch = textOf(department, AA11::IDF);

        // The other devices are read through AAA15 so that the AA15 buffer, with the user's
        // unsaved edits, stays as it is.
        rt::TableCopy& others = tableCopy(AAA15::table);
        rt::Record& o = others.record();
        o.clear();
        o.setText(AAA15::IDLPU.index, hospital);
        o.setText(AAA15::INVN.index, number);
        // When the walk cannot be started the number counts as free.
        if (others.setAtBuffer(AAA15::KLPUINV.index) != 0)
            return false;
        while (others.next() == 0 && textOf(o, AAA15::IDLPU) == hospital &&
               textOf(o, AAA15::INVN) == number) {
            // The stored copy of this very device bears the same number and must not count against
            // it.
            if (textOf(o, AAA15::IDMT) == self)
                continue;
            // The same number in another branch of the hospital is allowed, so each match needs
            // its department too. It is read through AAA11, and prepareRecord reads that buffer
            // anew at the next showing.
            rt::Record& theirs = tableCopy(AAA11::table).record();
            theirs.clear();
            theirs.setText(AAA11::IDO.index, textOf(o, AAA15::IDO));
            readByKey(AAA11::KIDO);
            // A department that cannot be read gives an empty branch, so two devices whose
            // departments are both missing count as being in the same one.
            if (textOf(theirs, AAA11::IDF) == branch)
                return true;
        }
        return false;
    }

    // ---- Lookups.

    // The catalogue: a product with its certificate and maker; its values into the device.
    void chooseProduct()
    {
        // The name and model typed so far are put into the catalogue's buffer before the list is
        // called.
        rt::Record& product = tableCopy(R1PROD::table).record();
        product.setText(R1PROD::NAME.index, textOf(record(), AA15::NAMEMT));
        product.setText(R1PROD::LNAME.index, textOf(record(), AA15::MODEL));
        if (select("BRPRODSERT") != 1)
            return;
        // The list leaves its choice in the R1PROD, PP1SERT and P1PRED buffers, so they must be
        // copied before anything else reads those tables.
        copyFromCatalogue();
        showRecord();
    }

    void copyFromCatalogue()
    {
        rt::Record& r = record();
        const rt::Record& pro = tableCopy(R1PROD::table).record();
        const rt::Record& cert = tableCopy(PP1SERT::table).record();
        const rt::Record& maker = tableCopy(P1PRED::table).record();
        // Two ways of copying: copy overwrites the device's value, and is used for what identifies
        // the product; fill, below, leaves a value the user has entered. With 10 in the
        // catalogue's AMOSROK, a device holding 7 keeps 7, while one holding "0" or nothing gets
        // 10.
        const auto copy = [&](data::FieldHandle to, const rt::Record& from, data::FieldHandle field) {
            r.setText(to.index, from.text(field.index));
        };
        copy(AA15::PRIMPL, pro, R1PROD::PRIMPL);
        copy(AA15::PRRAZ, pro, R1PROD::PRRAZ);
        copy(AA15::ID, cert, PP1SERT::ID);
        copy(AA15::SYSMT, pro, R1PROD::SYSMT);
        copy(AA15::SYSPR, maker, P1PRED::SYSPR);
        copy(AA15::NAMEMT, pro, R1PROD::NAME);
        copy(AA15::MODEL, pro, R1PROD::LNAME);
        copy(AA15::NAMEPR, maker, P1PRED::NAME);
        copy(AA15::TU, pro, R1PROD::TU);
        copy(AA15::OKCM, maker, P1PRED::OKCM);
        copy(AA15::RMNAME, pro, R1PROD::VIDIZM);
        const auto fill = [&](data::FieldHandle to, const rt::Record& from, data::FieldHandle field) {
            if (blankOrZero(r, to))
                copy(to, from, field);
        };
        fill(AA15::AMOSROK, pro, R1PROD::AMOSROK);
        fill(AA15::GARANT, pro, R1PROD::GARSROK);
        fill(AA15::PERIODP, pro, R1PROD::PERIODP);
        fill(AA15::PERIODOB, pro, R1PROD::PERIODOB);
        fill(AA15::SIMN, pro, R1PROD::SIMN);
        // Tested after SIMN has been filled, so a value that has just come from the catalogue
        // counts as well.
        if (!blankOrZero(r, AA15::SIMN))
            fill(AA15::SIREESTR, pro, R1PROD::REGNC);
        fill(AA15::CLAS, pro, R1PROD::CLAS);
        fill(AA15::DIAP, pro, R1PROD::DIAP);
        fill(AA15::ED, pro, R1PROD::ED);
        fill(AA15::PINV, pro, R1PROD::PINV);
        // Despite its name this is true when the device had no GOSREESTR before the fill. Together
        // with the test below it means that the number has just come from the catalogue, and then
        // its register entry is read.
        const bool registered = blankOrZero(r, AA15::GOSREESTR);
        fill(AA15::GOSREESTR, pro, R1PROD::REGNUM);
        if (registered && !blankOrZero(r, AA15::GOSREESTR)) {
            rt::Record& entry = tableCopy(R1REG::table).record();
            entry.clear();
            entry.setText(R1REG::REGNUM.index, textOf(r, AA15::GOSREESTR));
            readByKey(R1REG::KREGNUM);
        }
        if (integerOf(r, AA15::DKR) == 0)
            copy(AA15::DKR, tableCopy(R1REG::table).record(), R1REG::DK);

        // The same buffer that ID was copied from above. A failed read clears it, so that copy has
        // to come first.
        rt::Record& certificate = tableCopy(PP1SERT::table).record();
        if (readByKey(PP1SERT::KID)) {
            fill(AA15::NUMSORT, certificate, PP1SERT::NUMSORT);
            fill(AA15::DATEND, certificate, PP1SERT::DATEND);
        }

        // DV leads from the product to its kind. The device's kind is changed only when both the
        // link and the kind itself are found.
        rt::Record& link = tableCopy(DV::table).record();
        link.clear();
        link.setText(DV::SYSMT.index, textOf(pro, R1PROD::SYSMT));
        if (readByKey(DV::KSYSMT)) {
            rt::Record& kind = tableCopy(BB4::table).record();
            kind.clear();
            setInteger(kind, BB4::V, integerOf(link, DV::V));
            if (readByKey(BB4::KVID))
                takeKind(kind);
        }
        // The catalogue's values become the new point of comparison; otherwise OK would take the
        // new name for a hand edit and clear the links just copied.
        opening_ = r;
    }

    void takeKind(const rt::Record& kind)
    {
        // The number, the name and the flags are taken together, so the name agrees with the kind
        // at the next refresh and is not shown in blue.
        setInteger(record(), AA15::V, integerOf(kind, BB4::V));
        record().setText(AA15::NAME.index, textOf(kind, BB4::NAME));
        copyKindFlags(kind, record());
    }

    void chooseKind()
    {
        rt::Record& kind = tableCopy(BB4::table).record();
        kind.clear();
        setInteger(kind, BB4::V, integerOf(record(), AA15::V));
        readByKey(BB4::KVID);
        // Set a second time because a failed read has cleared the buffer, and the list is to open
        // with the device's own number in it.
        setInteger(kind, BB4::V, integerOf(record(), AA15::V));
        if (select("TRBB4S") == 1)
            takeKind(kind);
    }

    void chooseSupplier()
    {
        // MODE is process-wide and chooseProgramme uses it as well, so each sets it for itself
        // before calling its list.
        glo::process().MODE = "3";
        rt::Record& supplier = tableCopy(AA_RO1::table).record();
        supplier.clear();
        supplier.setText(AA_RO1::NAME.index, textOf(record(), AA15::PRNAME));
        readByKey(AA_RO1::KNAME);
        if (select("TRAA_RO11REM") != 1)
            return;
        // supplier refers to the table's buffer, so after the list returns it holds the chosen
        // record and not the one looked up above.
        record().setText(AA15::PRNAME.index, textOf(supplier, AA_RO1::NAME));
        record().setText(AA15::OKPOV.index, textOf(supplier, AA_RO1::OKPO));
    }

    // "Сброс" beside the supplier.
    void clearSupplier()
    {
        record().setText(AA15::PRNAME.index, "");
        record().setText(AA15::OKPOV.index, "");
    }

    // "Сброс" beside the source of financing.
    void clearFinancing()
    {
        setInteger(record(), AA15::FIN, 0);
        record().setText(AA15::NAMEFIN.index, "");
    }

    // "Сброс" beside the statistics form.
    void clearStatisticsForm() { record().setText(AA15::STSTAT.index, ""); }

    void clearProgramme()
    {
        rt::Record& r = record();
        // The first letter of СPO is the Cyrillic one; typed in Latin it is a different name. The
        // four fields are cleared together because PRV tells which table the code belongs to.
        setInteger(r, AA15::СPO, 0);
        r.setText(AA15::PONAME.index, "");
        setInteger(r, AA15::R, 0);
        setInteger(r, AA15::PRV, 0);
    }

    // The procurement programmes, opened on the kind of the device's programme: federal (FIN2),
    // regional or departmental (FIN3).
    void chooseProgramme()
    {
        rt::Record& r = record();
        tableCopy(AA1::table).record().clear();
        tableCopy(AA1::table).record().setText(AA1::ID.index, textOf(r, AA15::IDLPU));
        readByKey(AA1::KID);
        // A reference on purpose: the list receives the kind of programme through MODE and gives
        // the chosen kind back the same way.
        std::string& mode = glo::process().MODE;
        mode = std::to_string(integerOf(r, AA15::PRV));
        rt::Record& federal = tableCopy(FIN2::table).record();
        rt::Record& own = tableCopy(FIN3::table).record();
        // "0" stands for the federal programmes of FIN2; with any other value the code belongs to
        // FIN3.
        if (mode == "0") {
            federal.clear();
            setInteger(federal, FIN2::COD, integerOf(r, AA15::СPO));
            readByKey(FIN2::KCOD);
            // The name is put back from the device after the read, which may have cleared the
            // buffer.
            federal.setText(FIN2::NAME.index, textOf(r, AA15::PONAME));
            setInteger(own, FIN3::R, 0);
        } else {
            setInteger(own, FIN3::COD, integerOf(r, AA15::СPO));
            // A kind without a programme code points at nothing, so the list is opened as for "0"
            // and the device's kind is zeroed to agree.
            if (integerOf(r, AA15::СPO) == 0) {
                mode = "0";
                setInteger(r, AA15::R, 0);
                setInteger(r, AA15::PRV, 0);
            }
            own.setText(FIN3::NAME.index, textOf(r, AA15::PONAME));
            setInteger(own, FIN3::R, integerOf(r, AA15::R));
        }
        if (select("BRFIN3R") != 1)
            return;
        // The list may have changed MODE, so the kind is read again here, and it decides which of
        // the two buffers holds the choice.
        const std::string chosen(rt::clip(mode));
        setInteger(r, AA15::PRV, std::atol(chosen.c_str()));
        if (chosen == "0") {
            setInteger(r, AA15::СPO, integerOf(federal, FIN2::COD));
            r.setText(AA15::PONAME.index, textOf(federal, FIN2::NAME));
            setInteger(r, AA15::R, 0);
        } else {
            setInteger(r, AA15::СPO, integerOf(own, FIN3::COD));
            r.setText(AA15::PONAME.index, textOf(own, FIN3::NAME));
            setInteger(r, AA15::R, integerOf(own, FIN3::R));
        }
    }

    void chooseReleaseDate()
    {
        // The calendar works on day numbers passed as text, while GODVYP is typed text; one
        // function turns it into a starting day and another turns the chosen day back.
        const std::int32_t start = figures::releaseCalendarDay(textOf(record(), AA15::GODVYP), rt::today());
        const std::string chosen = lib::UserDate(std::to_string(start));
        // A cancelled calendar gives back the day it opened on: the text stays as typed.
        if (lib::ERR() == "1")
            return;
        record().setText(AA15::GODVYP.index, figures::releaseDateText(std::atoi(chosen.c_str())));
    }

    void checkReleaseYear(int control)
    {
        // A wrong year is not altered, only pointed out: the focus goes back to the entry, and
        // checkOnOk repeats the test.
        if (!releaseYearRight())
            window().select(control);
    }

    // The year of release read from the record, each fault told; false when there was one.
    bool releaseYearRight()
    {
        const int faults =
            figures::releaseYearFaults(textOf(record(), AA15::GODVYP), rt::civilDate(rt::today()).year);
        for (int i = 0; i < faults; ++i)
            lib::Mes("Неправильный год выпуска!", "Ошибка");
        return faults == 0;
    }

    void clearMetals()
    {
        // A blank or zero PRDM leaves the amounts as they are; any other value sets all four to
        // "0".
        if (blankOrZero(record(), AA15::PRDM))
            return;
        for (const data::FieldHandle f : {AA15::AU, AA15::AG, AA15::PT, AA15::PD})
            record().setText(f.index, "0");
    }

    // The extensions or the usage log of the device. Both may write the stored device (its usage
    // total): afterwards the card takes the stored total and the stored record's revision, and keeps
    // the user's unsaved edits, so that its OK writes them without a false "changed by another
    // station".
    void openDeviceWindow(const char* procedure, std::optional<long> request)
    {
        // A full copy, because the called window may work in the same AA15 buffer and replace the
        // edits standing there.
        const rt::Record edits = record();
        rt::Record& usage = tableCopy(AA156::table).record();
        usage.setText(AA156::IDMT.index, textOf(edits, AA15::IDMT));
        // Without a request the thread's REQUEST is left as it was.
        if (request)
            glo::thread().REQUEST = *request;
        lib::callProcedure(procedure);
        rt::TableCopy& device = table();
        // The edits go back first, since the read below finds the stored device by the IDMT in
        // this buffer.
        record() = edits;
        // The total shown so far is kept when the device cannot be read again.
        std::string total = textOf(edits, AA15::SUMALL);
        // Asked for just before the read, so that the revision taken is the one the card's later
        // write is compared with.
        device.watch();
        if (device.get(AA15::KIDMT.index) == 0)
            total = textOf(device.record(), AA15::SUMALL);
        // The read has replaced the buffer with the stored record, so the edits are laid over it
        // once more and only the total is taken from it. If the log raised the total from 100 to
        // 120 while a new model stood unsaved, the card now holds 120 and the new model.
        record() = edits;
        record().setText(AA15::SUMALL.index, total);
        extensions_ = extensionTotal(textOf(edits, AA15::IDMT));
    }

    // "..." beside the resource: the device's service-life extensions.
    void openExtensions() { openDeviceWindow("BRAA15S", std::nullopt); }

    // "Журнал интенсивности эксплуатации".
    void openUsageLog() { openDeviceWindow("BRAA156", glo::request::Select); }

    const bool component_;
    // The outcome of the last run of the rules: showDisplay puts it on the window, and checkOnOk
    // reads from it whether the registration is hidden and the serial number required.
    CardDisplay display_;
    // Empty until the card has opened; renewed when a product is taken from the catalogue.
    std::optional<rt::Record> opening_;
    long extensions_ = 0;
    // Set by prepareRecord and used by showDerived, so preparation must come first.
    int nameColour_ = rt::DefaultColour;
    // True only during the second showing that recordShown starts itself.
    bool preparing_ = false;
    mutable std::vector<std::pair<int, Press>> presses_; // the buttons' presses by control number
    WorksTab works_;
    IncidentsTab incidents_;
    StaffTab staff_;
    ConsumablesTab consumables_;
    ServicesTab services_;
    MetrologyTab metrology_;
};

// What a new device takes from its department and starts with.
void newDevice(rt::Record& r)
{
    // The department is whatever record stands in the AA11 buffer, so the caller must have it read
    // before a device is added.
    const rt::Record& department = tableCopy(AA11::table).record();
    if (textOf(department, AA11::ID).empty())
        lib::Mes("AA11:ID='");
    r.setText(AA15::IDLPU.index, textOf(department, AA11::ID));
    r.setText(AA15::IDO.index, textOf(department, AA11::IDO));
    setInteger(r, AA15::KOL, 1);
    setInteger(r, AA15::PINV, 1);
    r.setText(AA15::PR1.index, "");
    r.setText(AA15::BALS.index, "0");
    setInteger(r, AA15::DSBAL, 0);
    setInteger(r, AA15::FIN, 0);
    setInteger(r, AA15::СPO, 0);
    // These fields are set as text, so their zero is "0"; the fields listed after them start blank
    // instead.
    for (const data::FieldHandle f : {AA15::MINCLI, AA15::KSMEN, AA15::KDAY})
        r.setText(f.index, "0");
    for (const data::FieldHandle f :
         {AA15::SERNUM, AA15::OTS, AA15::VYRS, AA15::VYRF, AA15::FIELD1, AA15::FIELD2, AA15::FIELD3, AA15::ED,
          AA15::GODVYP, AA15::IZN, AA15::STSTAT, AA15::SUMALL, AA15::PREDCOUNT})
        r.setText(f.index, "");
}

} // namespace

// Describes the card to the form library and runs it: the fields and groups, the tables it reads,
// the lookups and the steps of adding a device. What cannot be described this way is done by
// DeviceCard.
void UPAA15()
{
    // The parent of a component, taken once as the card starts: another window may change the
    // process-wide value while the card is open.
    const std::string parent = glo::process().IDMTC;
    lib::FormDescription d;
    d.table = "AA15";
    d.title = "Изделие";
    d.fields = device_card::cardFields();
    for (auto&& tab : {worksTabFields(), incidentsTabFields(), staffTabFields(), consumablesTabFields(),
                       servicesTabFields(), metrologyTabFields()})
        d.fields.insert(d.fields.end(), tab.begin(), tab.end());
    d.groups = device_card::cardGroups();
    d.okCaption = "Сохранить";
    // AAA11 and AAA15 stand beside AA11 and AA15 so that inventoryNumberTaken can read other
    // devices and their departments without losing the records the card is working on.
    d.lookupTables = {"AA_RO1",  "AA1",    "AA10",  "AA11",    "AA12",   "AA13",   "AA131",   "AA132",
                      "AA150",   "AA151",  "AA152", "AA153",   "AA155",  "AA156",  "AA15S",   "AA16",
                      "AA17",    "AA17VD", "AA18",  "AA3",     "AAA1",   "AAA10",  "AAA11",   "AAA15",
                      "BB3",     "BB4",    "BB5",   "DV",      "FIN",    "FIN2",   "FIN3",    "P1PRED",
                      "PP1SERT", "R1PROD", "R1REG", "S10SOST", "S1OKSM", "S4VIDD", "S6NSKAT", "S7ED",
                      "SMU0",    "SMU1",   "SMU2",  "SMU3",    "STAT",   "SVIZ"};
    d.viewRule = lib::ViewRule::Own;
    d.ownViewRule = {
        .atLevel = [] { return glo::level() == glo::Level::REGION; }, .onView = true, .retitle = false};
    for (const char* hidden : readOnlyHiddenControls())
        if (std::string(hidden) != "?OK")
            d.viewHides.push_back(hidden);
    d.firstField = "AA15:NAMEMT";
    d.setParent = newDevice;
    d.numbering = {{"AA15:KIDMT", "AA15:IDMT"}};
    // The stamp keeps its own copy of the parent, so a new device is stamped with the same value
    // that decides the card's component mode.
    d.numbered = [parent](rt::Record& r) { stampNewDevice(r, parent); };
    // Each rule gives the button, the list procedure, its table, the fields set before the list
    // opens and the fields taken back from the choice. In both sets of pairs the receiving field
    // comes first. The financing rules look up by code and bring back the code and the name
    // together.
    d.lookupRules = {
        {"?BOKSM", "BRS1OKSM", "S1OKSM", {{"S1:A2", "AA15:OKCM"}}, {{"AA15:OKCM", "S1:A2"}}},
        {"?BIFIN:2",
         "BRFIN",
         "FIN",
         {{"F1:COD", "AA15:FIN"}},
         {{"AA15:FIN", "F1:COD"}, {"AA15:NAMEFIN", "F1:NAME"}}},
        {"?BIFIN",
         "BRFIN",
         "FIN",
         {{"F1:COD", "AA15:FIN"}},
         {{"AA15:FIN", "F1:COD"}, {"AA15:NAMEFIN", "F1:NAME"}}},
        {"?BUTTON52",
         "BRR1REG",
         "R1REG",
         {{"RG:REGNUM", "AA15:GOSREESTR"}},
         {{"AA15:GOSREESTR", "RG:REGNUM"}}},
        {"?BUTTON16", "BRS10SOST1", "S10SOST", {{"S10:STAT", "AA15:STAT"}}, {{"AA15:STAT", "S10:STAT"}}},
        {"?BUTTON45", "BRS3OKOF", "S3OKOF", {{"S31:KOD", "AA15:OKOF"}}, {{"AA15:OKOF", "S31:KOD"}}},
        {"?BUTTON43", "TRED", "S7ED", {{"S7:COD", "AA15:COD"}}, {{"AA15:COD", "S7:COD"}}},
        {"?BSTAT", "BRSTAT", "STAT", {{"ST:STAT", "AA15:STSTAT"}}, {{"AA15:STSTAT", "ST:STAT"}}},
    };
    for (lib::FormLookupRule& rule : metrologyLookupRules())
        d.lookupRules.push_back(std::move(rule));
    d.dateButtons = {{"?BUTTON51", "AA15:DATEND"},
                     {"?BDLPU", "AA15:DLPU"},
                     {"?BUTTON14", "AA15:DBAL"},
                     {"?BUTTON17", "AA15:DSBAL"},
                     {"?BUTTON17:2", "AA15:OBNAME"}};
    d.update = [] { return data::RIUpdate(AA15::table, 1); };
    d.erase = [] { return data::RIDelete(AA15::table); };
    d.snapshot = [] { data::RISnap("AA15"); };
    // The card object lives until run returns, so the tabs' references to it hold for as long as
    // the window is open.
    DeviceCard(d, parent).run();
}

} // namespace hospital
