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
#include "data/links/integrity.h"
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

constexpr const char* NoKind = "!!! Нет значения !!!";
constexpr int Red = windowsColour(255, 0, 0);
constexpr int Blue = windowsColour(0, 0, 255);
constexpr int KindColour = windowsColour(0, 64, 128);

// The fields whose acceptance refreshes the card (and with it the display rules and the figures).
constexpr const char* RefreshingFields[] = {"?AA15:PR1",   "?AA15:PINV",    "?AA15:PINV:2", "?AA15:BALS",
                                            "?AA15:IZN",   "?AA15:AMOSROK", "?AA15:DBAL",   "?AA15:OBNAME",
                                            "?AA15:VYRS",  "?AA15:VYRF",    "?AA15:ED",     "?AA15:MINCLI",
                                            "?AA15:KSMEN", "?AA15:KDAY",    "?AA15:SIMN",   "?AA15:VPOV"};

long integerOf(const rt::Record& r, const char* label)
{
    return long(r.integer(r.description().fieldIndex(label)));
}

void setInteger(rt::Record& r, const char* label, long value)
{
    r.setInteger(r.description().fieldIndex(label), value);
}

// The sum of the device's service-life extensions, in resource units.
long extensionTotal(const std::string& device)
{
    rt::TableCopy& t = tableOf("AA15S");
    rt::Record& r = t.record();
    r.clear();
    r.setText("AA15S:IDMT", device);
    // The dates run newest first in the key: the device's first extension stands at the highest.
    r.setHighest(r.description().fieldIndex("AA15S:DT"));
    long total = 0;
    if (t.setAtBuffer(t.description().keyIndex("AA15S:KIDMT")) != 0)
        return 0;
    while (t.next() == 0 && textOf(r, "AA15S:IDMT") == device)
        total += integerOf(r, "AA15S:KOLGOD");
    return total;
}

// The items of a choice text "a|b|c".
std::vector<std::string> items(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        const std::string item(rt::clip(text.substr(start, bar == std::string::npos ? bar : bar - start)));
        if (!item.empty())
            out.push_back(item);
        if (bar == std::string::npos)
            return out;
        start = bar + 1;
    }
}

class DeviceCard : public lib::RecordForm {
public:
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
        if (const long refused = checkOnOk(); refused != 0) {
            showRecord();
            return refused;
        }
        return RecordForm::ValidateControls();
    }

protected:
    void opened() override
    {
        rt::Window& w = window();
        if (component_) {
            w.setTitle(cardTitle(w.title(), true));
            std::vector<std::string> texts;
            for (const StatusChoice& c : statusChoices(true))
                texts.push_back(c.text);
            w.setChoices(w.controlNumber(control::Status), texts);
        }
        if (const std::string owned = lib::Glo("FORMASOB"); !rt::clip(owned).empty())
            w.setChoices(fieldControl("AA15:FS"), items(owned));
        extensions_ = extensionTotal(textOf(record(), "AA15:IDMT"));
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
        if (!preparing_) {
            const std::string name = textOf(record(), "AA15:NAME");
            const long quantity = integerOf(record(), "AA15:KOL");
            prepareRecord();
            if (name != textOf(record(), "AA15:NAME") || quantity != integerOf(record(), "AA15:KOL")) {
                preparing_ = true;
                showRecord();
                preparing_ = false;
                return;
            }
        }
        showDerived();
    }

    bool takeEvent(const rt::Event& ev) override
    {
        rt::Window& w = window();
        if (ev.number == rt::event::NewSelection && ev.control == w.controlNumber("?SHEET1")) {
            refresh();
            return true;
        }
        if (works_.take(ev) || incidents_.take(ev) || staff_.take(ev) || consumables_.take(ev) ||
            services_.take(ev) || metrology_.take(ev))
            return true;
        if (ev.number != rt::event::Accepted || ev.control == 0)
            return false;
        if (const Press press = pressOf(ev.control))
            onRecord([this, press] { (this->*press)(); });
        else if (ev.control == fieldControl("AA15:GODVYP"))
            checkReleaseYear(ev.control);
        else if (ev.control == fieldControl("AA15:PRDM"))
            onRecord([this] { clearMetals(); });
        else if (refreshing(ev.control))
            refresh();
        else
            return false;
        return true;
    }

private:
    // ---- The buttons: what a press on each does.

    using Press = void (DeviceCard::*)();
    struct Button {
        const char* name;
        Press press;
    };

    // The card's buttons by name; a button standing on two tabs has a name on each.
    static std::span<const Button> buttons()
    {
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
        rt::Record& r = record();
        tableOf("AAA11").record().clear();
        tableOf("AAA11").record().setText("AAA11:IDO", textOf(r, "AA15:IDO"));
        readByKey("AAA11", "AAA11:KIDO");
        tableOf("AA1").record().clear();
        setBuffer("AA1", "AA1:ID", textOf(r, "AA15:IDLPU"));
        readByKey("AA1", "AA1:KID");

        rt::Record& kind = tableOf("BB4").record();
        kind.clear();
        setInteger(kind, "BB4:V", integerOf(r, "AA15:V"));
        if (!readByKey("BB4", "BB4:KVID")) {
            r.setText("AA15:NAME", NoKind);
            nameColour_ = Red;
        } else {
            if (textOf(r, "AA15:NAME") == NoKind)
                r.setText("AA15:NAME", textOf(kind, "BB4:NAME"));
            nameColour_ = !lib::blankOrZero(kind, "BB4:DEL")                   ? Red
                          : textOf(r, "AA15:NAME") != textOf(kind, "BB4:NAME") ? Blue
                                                                               : KindColour;
        }
        display_ = applyDisplayRules(display_, r, glo::process().MENU, component_);
    }

    void showDerived()
    {
        rt::Window& w = window();
        const rt::Record& r = record();
        w.setColours(fieldControl("AA15:NAME"), nameColour_);

        const std::int32_t today = rt::today();
        const figures::Wear wear = figures::wear(
            textOf(r, "AA15:IZN"), figures::numberOf(textOf(r, "AA15:AMOSROK")),
            std::int32_t(integerOf(r, "AA15:DBAL")), figures::numberOf(textOf(r, "AA15:BALS")), today);
        w.setText(w.controlNumber("?SNI"), wear.percent);
        w.setText(w.controlNumber("?SNR"), wear.residual);

        rt::Record& line = tableOf("STAT").record();
        line.clear();
        line.setText("ST:STAT", textOf(r, "AA15:STSTAT"));
        readByKey("STAT", "ST:KKOD");
        w.setText(w.controlNumber("?NST"),
                  figures::form30Line(textOf(line, "ST:STAT"), textOf(line, "ST:NAME")));

        const figures::UsageShares shares = figures::usageShares(
            {.resource = textOf(r, "AA15:ED"),
             .extensions = extensions_,
             .priorActual = textOf(r, "AA15:VYRF"),
             .logTotal = textOf(r, "AA15:SUMALL"),
             .priorAverage = textOf(r, "AA15:VYRS"),
             .estimate = figures::usageEstimate(std::int32_t(integerOf(r, "AA15:OBNAME")), today,
                                                textOf(r, "AA15:KSMEN"), textOf(r, "AA15:KDAY"),
                                                textOf(r, "AA15:MINCLI"))});
        w.setText(w.controlNumber("?PR1"), shares.byActual);
        w.setText(w.controlNumber("?PR2"), shares.byAverage);
        w.setText(w.controlNumber("?SUMALL"), shares.total);

        rt::Record& unit = tableOf("S7ED").record();
        unit.clear();
        setInteger(unit, "S7:COD", integerOf(r, "AA15:COD"));
        readByKey("S7ED", "S7:KCOD");
        w.setText(w.controlNumber("?S7:NAME"), textOf(unit, "S7:NAME"));

        w.setTip(fieldControl("AA15:RUDOC"), textOf(r, "AA15:RUDOC"));
        showDisplay();
    }

    // The display rules' states on the window's controls.
    void showDisplay()
    {
        rt::Window& w = window();
        for (const auto& [name, state] : display_.controls) {
            const int c = w.controlNumber(name);
            if (c == 0)
                continue;
            state.hidden ? w.hide(c) : w.unhide(c);
            state.disabled ? w.disable(c) : w.enable(c);
        }
        w.setText(w.controlNumber(control::ValuePrompt), display_.valuePrompt);
        w.setText(w.controlNumber(control::SerialPrompt), display_.serialPrompt);
        w.setColours(fieldControl("AA15:SERNUM"), rt::DefaultColour, display_.serialBackground);
    }

    // ---- OK.

    // The checks of OK in their order; the control to go back to when one refuses, else 0.
    long checkOnOk()
    {
        rt::Record& r = record();
        setInteger(r, "AA15:DAT", rt::today());
        r.setText("AA15:USERID", glo::currentUser().USERID);
        if (!opening_)
            opening_ = r;
        if (textOf(r, "AA15:NAMEPR") != textOf(*opening_, "AA15:NAMEPR")) {
            setInteger(r, "AA15:ID", 0);
            setInteger(r, "AA15:SYSPR", 0);
            for (const char* f : {"AA15:GOSREESTR", "AA15:SIREESTR", "AA15:OKCM"})
                r.setText(f, "");
        }
        if (textOf(r, "AA15:NAMEMT") != textOf(*opening_, "AA15:NAMEMT") ||
            textOf(r, "AA15:MODEL") != textOf(*opening_, "AA15:MODEL")) {
            setInteger(r, "AA15:ID", 0);
            setInteger(r, "AA15:SYSMT", 0);
            for (const char* f : {"AA15:GOSREESTR", "AA15:SIREESTR"})
                r.setText(f, "");
        }
        if (integerOf(r, "AA15:V") == 0 && deviceStatus(textOf(r, "AA15:PR1")) != DeviceStatus::Set) {
            if (lib::YesNo(
                    "Для расчета потребности необходимо указать вид изделия. \r\nСохранить без вида?") != "1")
                return window().controlNumber("?BVID");
            r.setText("AA15:NAME", "");
        }
        normaliseOnSave(r);
        if (textOf(r, "AA15:INVN").empty()) {
            lib::Mes("Нет инвентарного номера!");
            return fieldControl("AA15:NAMEMT");
        }
        if (inventoryNumberTaken()) {
            lib::Mes("Такой инвентарные уже есть!");
            return fieldControl("AA15:NAMEMT");
        }
        // OK checks the year of release again, as leaving its entry does: a year the card calls
        // wrong is not stored, and the card stays on it until it is mended.
        if (!display_.state(control::Registration).hidden && !releaseYearRight())
            return fieldControl("AA15:GODVYP");
        if (display_.serialRequired && textOf(r, "AA15:SERNUM").empty()) {
            lib::Mes("Поле \"" + display_.serialPrompt + "\" должно быть заполнено", "Сообщение", "1", "4");
            return fieldControl("AA15:SERNUM");
        }
        return 0;
    }

    // Another device of the same hospital branch (departments with the same AA11:IDF) holds the
    // inventory number.
    bool inventoryNumberTaken()
    {
        const rt::Record& r = record();
        const std::string hospital = textOf(r, "AA15:IDLPU");
        const std::string number = textOf(r, "AA15:INVN");
        const std::string self = textOf(r, "AA15:IDMT");
        rt::Record& department = tableOf("AA11").record();
        department.clear();
        department.setText("AA11:IDO", textOf(r, "AA15:IDO"));
        readByKey("AA11", "AA11:KIDO");
        const std::string branch = textOf(department, "AA11:IDF");

        rt::TableCopy& others = tableOf("AAA15");
        rt::Record& o = others.record();
        o.clear();
        o.setText("AAA15:IDLPU", hospital);
        o.setText("AAA15:INVN", number);
        if (others.setAtBuffer(others.description().keyIndex("AAA15:KLPUINV")) != 0)
            return false;
        while (others.next() == 0 && textOf(o, "AAA15:IDLPU") == hospital &&
               textOf(o, "AAA15:INVN") == number) {
            if (textOf(o, "AAA15:IDMT") == self)
                continue;
            rt::Record& theirs = tableOf("AAA11").record();
            theirs.clear();
            theirs.setText("AAA11:IDO", textOf(o, "AAA15:IDO"));
            readByKey("AAA11", "AAA11:KIDO");
            if (textOf(theirs, "AAA11:IDF") == branch)
                return true;
        }
        return false;
    }

    // ---- Lookups.

    // The catalogue: a product with its certificate and maker; its values into the device.
    void chooseProduct()
    {
        rt::Record& product = tableOf("R1PROD").record();
        product.setText("PRO:NAME", textOf(record(), "AA15:NAMEMT"));
        product.setText("PRO:LNAME", textOf(record(), "AA15:MODEL"));
        if (select("BRPRODSERT") != 1)
            return;
        copyFromCatalogue();
        showRecord();
    }

    void copyFromCatalogue()
    {
        rt::Record& r = record();
        const rt::Record& pro = tableOf("R1PROD").record();
        const rt::Record& cert = tableOf("PP1SERT").record();
        const rt::Record& maker = tableOf("P1PRED").record();
        const auto copy = [&](const char* to, const rt::Record& from, const char* field) {
            r.setText(to, from.text(from.description().fieldIndex(field)));
        };
        copy("AA15:PRIMPL", pro, "PRO:PRIMPL");
        copy("AA15:PRRAZ", pro, "PRO:PRRAZ");
        copy("AA15:ID", cert, "PR1:ID");
        copy("AA15:SYSMT", pro, "PRO:SYSMT");
        copy("AA15:SYSPR", maker, "P1P:SYSPR");
        copy("AA15:NAMEMT", pro, "PRO:NAME");
        copy("AA15:MODEL", pro, "PRO:LNAME");
        copy("AA15:NAMEPR", maker, "P1P:NAME");
        copy("AA15:TU", pro, "PRO:TU");
        copy("AA15:OKCM", maker, "P1P:OKCM");
        copy("AA15:RMNAME", pro, "PRO:VIDIZM");
        const auto fill = [&](const char* to, const rt::Record& from, const char* field) {
            if (lib::blankOrZero(r, to))
                copy(to, from, field);
        };
        fill("AA15:AMOSROK", pro, "PRO:AMOSROK");
        fill("AA15:GARANT", pro, "PRO:GARSROK");
        fill("AA15:PERIODP", pro, "PRO:PERIODP");
        fill("AA15:PERIODOB", pro, "PRO:PERIODOB");
        fill("AA15:SIMN", pro, "PRO:SIMN");
        if (!lib::blankOrZero(r, "AA15:SIMN"))
            fill("AA15:SIREESTR", pro, "PRO:REGNC");
        fill("AA15:CLAS", pro, "PRO:CLAS");
        fill("AA15:DIAP", pro, "PRO:DIAP");
        fill("AA15:ED", pro, "PRO:ED");
        fill("AA15:PINV", pro, "PRO:PINV");
        const bool registered = lib::blankOrZero(r, "AA15:GOSREESTR");
        fill("AA15:GOSREESTR", pro, "PRO:REGNUM");
        if (registered && !lib::blankOrZero(r, "AA15:GOSREESTR")) {
            rt::Record& entry = tableOf("R1REG").record();
            entry.clear();
            entry.setText("RG:REGNUM", textOf(r, "AA15:GOSREESTR"));
            readByKey("R1REG", "RG:KREGNUM");
        }
        if (integerOf(r, "AA15:DKR") == 0)
            copy("AA15:DKR", tableOf("R1REG").record(), "RG:DK");

        rt::Record& certificate = tableOf("PP1SERT").record();
        if (readByKey("PP1SERT", "PR1:KID")) {
            fill("AA15:NUMSORT", certificate, "PR1:NUMSORT");
            fill("AA15:DATEND", certificate, "PR1:DATEND");
        }

        rt::Record& link = tableOf("DV").record();
        link.clear();
        link.setText("DV:SYSMT", textOf(pro, "PRO:SYSMT"));
        if (readByKey("DV", "DV:KSYSMT")) {
            rt::Record& kind = tableOf("BB4").record();
            kind.clear();
            setInteger(kind, "BB4:V", integerOf(link, "DV:V"));
            if (readByKey("BB4", "BB4:KVID"))
                takeKind(kind);
        }
        opening_ = r;
    }

    void takeKind(const rt::Record& kind)
    {
        setInteger(record(), "AA15:V", integerOf(kind, "BB4:V"));
        record().setText("AA15:NAME", textOf(kind, "BB4:NAME"));
        copyKindFlags(kind, record());
    }

    void chooseKind()
    {
        rt::Record& kind = tableOf("BB4").record();
        kind.clear();
        setInteger(kind, "BB4:V", integerOf(record(), "AA15:V"));
        readByKey("BB4", "BB4:KVID");
        setInteger(kind, "BB4:V", integerOf(record(), "AA15:V"));
        if (select("TRBB4S") == 1)
            takeKind(kind);
    }

    void chooseSupplier()
    {
        glo::process().MODE = "3";
        rt::Record& supplier = tableOf("AA_RO1").record();
        supplier.clear();
        supplier.setText("RO1:NAME", textOf(record(), "AA15:PRNAME"));
        readByKey("AA_RO1", "RO1:KNAME");
        if (select("TRAA_RO11REM") != 1)
            return;
        record().setText("AA15:PRNAME", textOf(supplier, "RO1:NAME"));
        record().setText("AA15:OKPOV", textOf(supplier, "RO1:OKPO"));
    }

    // "Сброс" beside the supplier.
    void clearSupplier()
    {
        record().setText("AA15:PRNAME", "");
        record().setText("AA15:OKPOV", "");
    }

    // "Сброс" beside the source of financing.
    void clearFinancing()
    {
        setInteger(record(), "AA15:FIN", 0);
        record().setText("AA15:NAMEFIN", "");
    }

    // "Сброс" beside the statistics form.
    void clearStatisticsForm() { record().setText("AA15:STSTAT", ""); }

    void clearProgramme()
    {
        rt::Record& r = record();
        setInteger(r, "AA15:СPO", 0);
        r.setText("AA15:PONAME", "");
        setInteger(r, "AA15:R", 0);
        setInteger(r, "AA15:PRV", 0);
    }

    // The procurement programmes, opened on the kind of the device's programme: federal (FIN2),
    // regional or departmental (FIN3).
    void chooseProgramme()
    {
        rt::Record& r = record();
        tableOf("AA1").record().clear();
        setBuffer("AA1", "AA1:ID", textOf(r, "AA15:IDLPU"));
        readByKey("AA1", "AA1:KID");
        std::string& mode = glo::process().MODE;
        mode = std::to_string(integerOf(r, "AA15:PRV"));
        rt::Record& federal = tableOf("FIN2").record();
        rt::Record& own = tableOf("FIN3").record();
        if (mode == "0") {
            federal.clear();
            setInteger(federal, "F2:COD", integerOf(r, "AA15:СPO"));
            readByKey("FIN2", "F2:KCOD");
            federal.setText("F2:NAME", textOf(r, "AA15:PONAME"));
            setInteger(own, "F3:R", 0);
        } else {
            setInteger(own, "F3:COD", integerOf(r, "AA15:СPO"));
            if (integerOf(r, "AA15:СPO") == 0) {
                mode = "0";
                setInteger(r, "AA15:R", 0);
                setInteger(r, "AA15:PRV", 0);
            }
            own.setText("F3:NAME", textOf(r, "AA15:PONAME"));
            setInteger(own, "F3:R", integerOf(r, "AA15:R"));
        }
        if (select("BRFIN3R") != 1)
            return;
        const std::string chosen(rt::clip(mode));
        setInteger(r, "AA15:PRV", std::atol(chosen.c_str()));
        if (chosen == "0") {
            setInteger(r, "AA15:СPO", integerOf(federal, "F2:COD"));
            r.setText("AA15:PONAME", textOf(federal, "F2:NAME"));
            setInteger(r, "AA15:R", 0);
        } else {
            setInteger(r, "AA15:СPO", integerOf(own, "F3:COD"));
            r.setText("AA15:PONAME", textOf(own, "F3:NAME"));
            setInteger(r, "AA15:R", integerOf(own, "F3:R"));
        }
    }

    void chooseReleaseDate()
    {
        const std::int32_t start = figures::releaseCalendarDay(textOf(record(), "AA15:GODVYP"), rt::today());
        const std::string chosen = lib::UserDate(std::to_string(start));
        // A cancelled calendar gives back the day it opened on: the text stays as typed.
        if (lib::ERR() == "1")
            return;
        record().setText("AA15:GODVYP", figures::releaseDateText(std::atoi(chosen.c_str())));
    }

    void checkReleaseYear(int control)
    {
        if (!releaseYearRight())
            window().select(control);
    }

    // The year of release read from the record, each fault told; false when there was one.
    bool releaseYearRight()
    {
        const int faults =
            figures::releaseYearFaults(textOf(record(), "AA15:GODVYP"), rt::civilDate(rt::today()).year);
        for (int i = 0; i < faults; ++i)
            lib::Mes("Неправильный год выпуска!", "Ошибка");
        return faults == 0;
    }

    void clearMetals()
    {
        if (lib::blankOrZero(record(), "AA15:PRDM"))
            return;
        for (const char* f : {"AA15:AU", "AA15:AG", "AA15:PT", "AA15:PD"})
            record().setText(f, "0");
    }

    // The extensions or the usage log of the device. Both may write the stored device (its usage
    // total): afterwards the card takes the stored total and the stored record's revision, and keeps
    // the user's unsaved edits, so that its OK writes them without a false "changed by another
    // station".
    void openDeviceWindow(const char* procedure, std::optional<long> request)
    {
        const rt::Record edits = record();
        rt::Record& usage = tableOf("AA156").record();
        usage.setText("AA156:IDMT", textOf(edits, "AA15:IDMT"));
        if (request)
            glo::thread().REQUEST = *request;
        lib::callProcedure(procedure);
        rt::TableCopy& device = table();
        record() = edits;
        std::string total = textOf(edits, "AA15:SUMALL");
        device.watch();
        if (device.get(device.description().keyIndex("AA15:KIDMT")) == 0)
            total = textOf(device.record(), "AA15:SUMALL");
        record() = edits;
        record().setText("AA15:SUMALL", total);
        extensions_ = extensionTotal(textOf(edits, "AA15:IDMT"));
    }

    // "..." beside the resource: the device's service-life extensions.
    void openExtensions() { openDeviceWindow("BRAA15S", std::nullopt); }

    // "Журнал интенсивности эксплуатации".
    void openUsageLog() { openDeviceWindow("BRAA156", glo::request::Select); }

    const bool component_;
    CardDisplay display_;
    std::optional<rt::Record> opening_;
    long extensions_ = 0;
    int nameColour_ = rt::DefaultColour;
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
    const rt::Record& department = tableOf("AA11").record();
    if (textOf(department, "AA11:ID").empty())
        lib::Mes("AA11:ID='");
    r.setText("AA15:IDLPU", textOf(department, "AA11:ID"));
    r.setText("AA15:IDO", textOf(department, "AA11:IDO"));
    setInteger(r, "AA15:KOL", 1);
    setInteger(r, "AA15:PINV", 1);
    r.setText("AA15:PR1", "");
    r.setText("AA15:BALS", "0");
    setInteger(r, "AA15:DSBAL", 0);
    setInteger(r, "AA15:FIN", 0);
    setInteger(r, "AA15:СPO", 0);
    for (const char* f : {"AA15:MINCLI", "AA15:KSMEN", "AA15:KDAY"})
        r.setText(f, "0");
    for (const char* f :
         {"AA15:SERNUM", "AA15:OTS", "AA15:VYRS", "AA15:VYRF", "AA15:FIELD1", "AA15:FIELD2", "AA15:FIELD3",
          "AA15:ED", "AA15:GODVYP", "AA15:IZN", "AA15:STSTAT", "AA15:SUMALL", "AA15:PREDCOUNT"})
        r.setText(f, "");
}

} // namespace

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
    d.numbered = [parent](rt::Record& r) { stampNewDevice(r, parent); };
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
    const auto table = [] { return static_cast<std::uint16_t>(data::tableNumber("AA15")); };
    d.update = [table] { return data::RIUpdate({table()}, 1); };
    d.erase = [table] { return data::RIDelete({table()}); };
    d.snapshot = [] { data::RISnap("AA15"); };
    DeviceCard(d, parent).run();
}

} // namespace hospital
