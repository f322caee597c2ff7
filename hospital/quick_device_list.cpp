// The quick device list "BRAA15X1" ("Быстрый просмотр"): every device record of the data (sets
// left out) in one flat list by name or by inventory number, with a header of where the selected
// device stands, a search tab filled by the search job, and the device card and usage log opened
// from it. Deleting a device here leaves its components as ordinary devices of their departments.
#include "hospital/hospital_procedures.h"

#include "data/application_tables.h"
#include "data/directory/open_tables.h"
#include "data/directory/thread_tables.h"
#include "data/tables/AA15.h"
#include "data/tables/BB4.h"
#include "library/browse/read_error.h"
#include "library/browse/view_browse.h"
#include "library/browse/window_resizer.h"
#include "library/equipment/equipment_rows.h"
#include "library/forms/protocol_window.h"
#include "library/globals/globals.h"
#include "library/recordops/device_components.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "library/search/found_list.h"
#include "library/search/search_dialogs.h"
#include "runtime/data/read_transaction.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <memory>
#include <string>

namespace hospital {

namespace {

constexpr int Red = 255;
constexpr int Blue = 255 * 65536;
constexpr int Black = 0;
constexpr int Yellow = 255 + 255 * 256;
constexpr int Silver = 192 + 192 * 256 + 192 * 65536;

rt::TableCopy& opened(const char* label)
{
    return data::threadTable(data::tableNumber(label));
}

using lib::fieldOf;
using lib::keyOf;

std::string textOf(const rt::TableCopy& t, const char* label)
{
    return std::string(rt::clip(t.record().text(fieldOf(t, label))));
}

// The same by the field's number: the list's columns, filter and colours read their fields for
// every row.
std::string textOf(const rt::TableCopy& t, data::FieldHandle f)
{
    return std::string(rt::clip(t.record().text(f.index)));
}

// Reads `t` by one key field's value; the buffer is cleared when there is no such record.
bool readBy(rt::TableCopy& t, const char* key, const char* field, const std::string& value)
{
    t.record().clear();
    t.record().setText(fieldOf(t, field), value);
    if (t.get(keyOf(t, key)) == 0)
        return true;
    t.record().clear();
    return false;
}

// The device list: the card for a change or a delete; "Добавить" creates nothing.
class DeviceList final : public lib::ViewBrowse {
public:
    DeviceList(rt::Window& w, lib::BrowseDescription d) : ViewBrowse(w, opened("AA15"), std::move(d)) {}

    int CallBack(int code, int argument) override
    {
        if (code != lib::browseCode::Update)
            return ViewBrowse::CallBack(code, argument);
        if (argument != glo::request::Change && argument != glo::request::Delete)
            return 0;
        const std::string device = textOf(table(), "AA15:IDMT");
        glo::ThreadGlobals& g = glo::thread();
        g.REQUEST = argument;
        g.RESPONSE = 0;
        lib::callProcedure("UPAA15");
        const int response = int(g.RESPONSE);
        if (argument == glo::request::Delete && response == 1 &&
            !readBy(table(), "AA15:KIDMT", "AA15:IDMT", device))
            lib::FreeComponents(device);
        return response;
    }
};

class QuickDeviceList {
public:
    QuickDeviceList(rt::Window& w, bool selecting)
        : w_(w), devices_(opened("AA15")), kinds_(opened("BB4")), departments_(opened("AA11")),
          units_(opened("AA10")), hospitals_(opened("AA1"))
    {
        w.into(w.addGroup("", "?PANEL1"));
        header("Регион:", "?AA10:RNAME");
        header("Район:", "?AA10:RANAME");
        header("Головное ЛПУ:", "?AA1:NAME");
        header("ЛПУ:", "?AA10:NAME");
        header("Отделение:", "?AA11:NAME");
        w.into(0);
        sheet_ = w.addSheet("?SHEET1");
        w.into(w.addTab(sheet_, "Перечень МИ", "?TAB1"));
        orders_ = w.addSheet("?SHEET2");
        w.addTab(orders_, "По наименованию", "?TAB3");
        w.addTab(orders_, "По инвентарным №", "?TAB4");
        lib::BrowseDescription d;
        d.list = w.addList({"Наименование МИ",
                            "Комплектующее",
                            "Инвентарный №",
                            "Марка, модель",
                            "Изготовитель",
                            "Заводской №",
                            "Дата постановки на баланс",
                            "Дата списания с баланса",
                            "Наработка от начала эксплуатации",
                            "Форма 30",
                            "Справочник вида",
                            "Системный код вида",
                            "Наименование вида",
                            "Вид",
                            "Уникальный индекс отделения",
                            "Уникальный индекс MT",
                            "Уникальный индекс комплектующего",
                            "Дата коррекции",
                            "Кто корректировал",
                            "Признак"},
                           "?Q:BR");
        locatorLabel_ = w.addLabel("По наименованию", "?SLOC");
        w.sameLine();
        d.locatorControl = w.addLabel("", "?L");
        w.sameLine();
        individual_ = w.addCheck("Индивидуальный учет", "?NAR");
        w.sameLine();
        usage_ = w.addButton("Интенсивность", "?BUTTON8");
        w.sameLine();
        w.addLabel("Кол-во:", "?STRING11");
        w.sameLine();
        count_ = w.addLabel("", "?KOL");
        find_ = w.addButton("Найти", "?BFIND");
        w.setIcon(find_, "FIND.GIF");
        w.sameLine();
        const int select = w.addButton("Выбрать", "?BSEL");
        if (selecting)
            d.selectButton = select;
        else
            w.hide(select);
        w.sameLine();
        d.insertButton = w.addButton("Добавить", "?BINS");
        w.sameLine();
        d.changeButton = w.addButton("Изменить", "?BCHAN");
        w.sameLine();
        d.deleteButton = w.addButton("Удалить", "?BDEL");
        w.setColours(w.addLabel("Требует замены", "?STRING14"), Black, Yellow);
        w.sameLine();
        w.setColours(w.addLabel("Снято с баланса", "?STRING13"), Red);

        w.into(w.addTab(sheet_, "Поиск", "?TAB2"));
        // The devices the search jobs of the group "0,6,0" found, by their identifier in the sixth text.
        found_ = std::make_unique<lib::FoundList>(
            w, lib::FoundListDescription{.jobGroup = "0,6,0",
                                         .headers = {"Инвентарный N", "Наименование", "Марка, модель",
                                                     "Изготовитель", "Заводской N", "IDMT"},
                                         .pictures = {"@s20", "@s200", "@s50", "@s150", "@s30", "@s40"},
                                         .list = "?Q:FM",
                                         .count = "?STRING16",
                                         .find = "?BREF:2",
                                         .locator = "?L2",
                                         .findIcon = "Find.gif"});
        w.into(0);
        close_ = w.addButton("Закрыть", "?CLOSE");
        describe(d);
        list_ = std::make_unique<DeviceList>(w, d);
    }

    // Every event: true when the window is to close.
    bool take(const rt::Event& ev)
    {
        if (ev.number == rt::event::OpenWindow) {
            w_.setText(count_, lib::counterText("", devices_, keyOf(devices_, "AA15:KIDON")));
            // The opening size is the least; the list takes what the window grows by.
            resizer_.Init(w_);
        }
        resizer_.TakeEvent(ev.number);
        if (ev.number == rt::event::Accepted && ev.control != 0) {
            if (ev.control == close_)
                return true;
            if (ev.control == individual_) {
                list_->ResetToStart();
                w_.select(list_->description().list);
                followDevice();
                return false;
            }
            if (ev.control == usage_) {
                openUsage();
                return false;
            }
            if (ev.control == find_) {
                std::string expression;
                if (lib::SearchExpressionDialog(list_->SFND, &expression, FindFields) == "1")
                    list_->SetSearch(expression, list_->SFND, find_);
                else
                    w_.select(list_->description().list);
                return false;
            }
        }
        if (ev.number == rt::event::NewSelection && ev.control == orders_) {
            // The new order's page and the device followed are read under one lock of the files.
            const rt::ReadTransaction reading(devices_.session());
            const int order = w_.choice(orders_) == 2 ? 2 : 1;
            list_->SetSortOrder(order);
            w_.setText(locatorLabel_, order == 2 ? "По инв.№" : "По наименованию");
            w_.select(list_->description().list);
            // The list has just read the device's row under this lock: the header follows it from
            // the row, and the list's announcement of that row, which comes next, reads it no more.
            followRow();
            return false;
        }
        if (ev.number == rt::event::NewSelection && ev.control == sheet_) {
            w_.post(rt::event::AfterResize);
            if (w_.choice(sheet_) == 1)
                showFound();
        }
        if (bool followed = false; found_->take(ev, followed))
            return false;
        const int list = list_->description().list;
        const bool announcing =
            ev.control == list && (ev.number == rt::event::NewSelection || ev.number == rt::event::Selected ||
                                   ev.number == lib::listEvent::RowAnnounced);
        if (list_->TakeEvent(ev) == 1 || ev.number == rt::event::OpenWindow) {
            if (rowFollowed_.empty() || rowFollowed_ != currentPosition())
                followDevice();
            rowFollowed_.clear();
        } else if (!announcing) {
            rowFollowed_.clear();
        }
        return false;
    }

    bool chosen() const { return list_->REQUEST == 1; }

private:
    static constexpr const char* FindFields =
        "clip(AA15:NAMEMT) & ' ' & clip(AA15:MODEL) & ' ' & clip(AA15:NAMEPR) & ' ' & AA15:INVN";

    void header(const char* prompt, const char* name)
    {
        w_.addLabel(prompt);
        w_.sameLine();
        w_.addLabel("", name);
    }

    void describe(lib::BrowseDescription& d)
    {
        rt::TableCopy& t = devices_;
        rt::TableCopy& k = kinds_;
        auto field = [&t](const char* label, const char* picture) {
            return lib::BrowseColumn{fieldOf(t, label), picture};
        };
        auto computed = [](std::function<std::string()> text) {
            return lib::BrowseColumn{-1, "", -1, std::move(text)};
        };
        d.columns = {
            field("AA15:NAMEMT", "@s200"),
            computed([&t] { return textOf(t, AA15::IDMTC).empty() ? std::string() : "Комплектующее"; }),
            field("AA15:INVN", "@s20"),
            field("AA15:MODEL", "@s50"),
            field("AA15:NAMEPR", "@s150"),
            field("AA15:SERNUM", "@s30"),
            field("AA15:DBAL", "@d6.b"),
            field("AA15:DSBAL", "@d6.b"),
            field("AA15:SUMALL", "@s15"),
            computed([&t] {
                const std::string v = textOf(t, AA15::STSTAT);
                return v == "0" ? std::string() : v;
            }),
            computed([&k] { return textOf(k, BB4::NAME); }),
            computed([&k] {
                const long v = long(k.record().integer(BB4::V.index));
                return v ? std::to_string(v) : std::string();
            }),
            computed([&t] {
                return t.record().integer(AA15::V.index) == 0 ? std::string(" *Нет*") : textOf(t, AA15::NAME);
            }),
            field("AA15:V", "@n_5"),
            field("AA15:IDO", "@s40"),
            field("AA15:IDMT", "@s40"),
            field("AA15:IDMTC", "@s40"),
            field("AA15:DAT", "@d6.b"),
            field("AA15:USERID", "@s20"),
            computed([&t] { return lib::deviceStatusText(textOf(t, AA15::PR1)); }),
        };
        d.orders = {lib::BrowseOrder(keyOf(t, "AA15:KNAME"), fieldOf(t, "AA15:NAMEMT")),
                    lib::BrowseOrder(keyOf(t, "AA15:KINVN"), fieldOf(t, "AA15:INVN"))};
        d.lookup = [&t, &k] {
            const long kind = long(t.record().integer(AA15::V.index));
            k.record().clear();
            k.record().setInteger(BB4::V.index, kind);
            if (kind == 0 || k.get(keyOf(k, "BB4:KVID")) != 0)
                k.record().clear();
        };
        // The lookup, filter and colours only read the tables the window opened: each step reads
        // its page in one transaction.
        d.readInOneTransaction = true;
        // Sets are never listed; with "Индивидуальный учет" only individually accounted devices.
        d.filter = [this, &t] {
            if (textOf(t, AA15::PR1) == "9")
                return false;
            return w_.value(individual_) != "1" || t.record().integer(AA15::PINV.index) != 0;
        };
        auto set = [&t](data::FieldHandle f) { return [&t, f] { return !textOf(t, f).empty(); }; };
        d.colours = {
            {set(AA15::DSBAL), Red, -1, Red, -1, 1},
            {set(AA15::TRZ), -1, Yellow, Black, Yellow, 1},
            {[&t] { return t.record().integer(AA15::PINV.index) == 0; }, -1, Silver, -1, Silver, 9},
            {[&k] { return !textOf(k, BB4::DEL).empty(); }, Red, -1, Red, -1, 11},
            {[&t, &k] { return textOf(t, AA15::NAME) != textOf(k, BB4::NAME); }, Blue, -1, Blue, -1, 11},
        };
    }

    // The department, branch and head hospital of the selected device; blank where one is missing.
    void followDevice()
    {
        const rt::ReadTransaction reading(devices_.session()); // its reads share one lock of the files
        std::string department;
        if (!list_->rows().empty() && list_->FetchSelected())
            department = textOf(devices_, "AA15:IDO");
        showPlace(department);
    }

    // The department, branch and head hospital of the department's code; blank where one is missing.
    void showPlace(const std::string& department)
    {
        if (department == followed_ && !department.empty())
            return;
        followed_ = department;
        readBy(departments_, "AA11:KIDO", "AA11:IDO", department);
        readBy(units_, "AA10:KIDF", "AA10:IDF", textOf(departments_, "AA11:IDF"));
        readBy(hospitals_, "AA1:KID", "AA1:ID", textOf(units_, "AA10:ID"));
        const std::pair<const char*, std::string> shown[] = {
            {"?AA10:RNAME", textOf(units_, "AA10:RNAME")},
            {"?AA10:RANAME", textOf(units_, "AA10:RANAME")},
            {"?AA1:NAME", textOf(hospitals_, "AA1:NAME")},
            {"?AA10:NAME", textOf(units_, "AA10:NAME")},
            {"?AA11:NAME", textOf(departments_, "AA11:NAME")}};
        for (const auto& [name, value] : shown)
            w_.setText(w_.controlNumber(name), value);
    }

    // The header of the device of the current row as the list read it just now (its department is
    // one of the row's fields, which the list put back into the buffer); the list's announcement of
    // that row is then taken without reading the device again.
    void followRow()
    {
        rowFollowed_ = currentPosition();
        if (!rowFollowed_.empty()) {
            list_->RestoreRecord();
            showPlace(textOf(devices_, AA15::IDO));
        } else {
            followDevice();
        }
    }

    std::string currentPosition() const
    {
        const int row = list_->current();
        return row >= 1 && row <= int(list_->rows().size()) ? list_->rows()[std::size_t(row - 1)].position
                                                            : std::string();
    }

    // The usage log of an individually accounted device that is not a set.
    void openUsage()
    {
        if (list_->rows().empty() || !list_->FetchSelected())
            return;
        if (textOf(devices_, "AA15:PR1") == "9" ||
            devices_.record().integer(fieldOf(devices_, "AA15:PINV")) == 0)
            return;
        lib::callProcedure("BRAA156");
    }

    // Back on the list with a found row selected: the list refilled on that device.
    void showFound()
    {
        const std::vector<std::string> row = found_->highlighted();
        const std::string device = row.size() > 5 ? row[5] : std::string();
        if (device.empty())
            return;
        const rt::Record keep = devices_.record();
        if (!readBy(devices_, "AA15:KIDMT", "AA15:IDMT", device)) {
            devices_.record() = keep;
            return;
        }
        list_->ResetToCurrent();
        followDevice();
    }

    rt::Window& w_;
    rt::TableCopy& devices_;
    rt::TableCopy& kinds_;
    rt::TableCopy& departments_;
    rt::TableCopy& units_;
    rt::TableCopy& hospitals_;
    int sheet_ = 0, orders_ = 0, locatorLabel_ = 0, individual_ = 0, usage_ = 0, count_ = 0, find_ = 0;
    int close_ = 0;
    std::string followed_ = "\x01";
    std::string rowFollowed_; // the position of the row the header follows without an announcement
    std::unique_ptr<lib::FoundList> found_;
    std::unique_ptr<DeviceList> list_;
    lib::ProportionalResizer resizer_;
};

} // namespace

void BRAA15X1()
{
    data::OpenTables tables{"AA1", "AA10", "AA11", "AA15", "BB4"};
    lib::runProtocolWindow<QuickDeviceList>("Быстрый просмотр", "?Q:BR");
}

} // namespace hospital
