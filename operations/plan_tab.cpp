// The development plan of a hospital in the norms window: the header, the lines with the devices'
// quantities added, attaching and detaching devices.
#include "operations/plan_tab.h"
#include "operations/records.h"

#include "library/browse/list_columns.h"
#include "library/registry/job_starts.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/number_text.h"
#include "runtime/windows/window.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace operations {

namespace {

// Shows one hospital's plan as a list with a column per plan year, and ties devices to its lines.
// The browse walks the AN21 lines of the hospital in the AA1 buffer, addDevices adds the AN22
// quantities to each line's buffer, and the year columns and the heading test read the sums from
// there. tie, holds and findLine start from the device's AN22 row instead. All of them work
// through shared record buffers, so AA1 must hold the hospital before the header is set up or the
// lines are loaded.
constexpr int Years = 10;
constexpr int FirstYearColumn = 3; // the columns before the years: the name and the unit
constexpr int Silver = rt::colourNumber(192, 192, 192);
constexpr int Black = rt::colourNumber(0, 0, 0);

// Years count from 1 here: prefix "AN21:" and year 3 give "AN21:G3".
std::string yearField(const char* prefix, int year)
{
    return std::string(prefix) + "G" + std::to_string(year);
}

double numberIn(const std::string& text)
{
    return rt::leadingDouble(text);
}

// A quantity as the plan shows it: a whole number, blank when zero.
std::string quantityText(double value)
{
    // Rounding comes before the zero test, so 0.4 is shown blank and 2.5 as 3.
    const long long whole = std::llround(value);
    return whole == 0 ? std::string() : std::to_string(whole);
}

std::string lineNumberText()
{
    // Written as plain decimal digits, because addDevices compares the line number as text.
    return std::to_string(
        tableOf("AN21").record().integer(tableOf("AN21").description().fieldIndex("AN21:NS")));
}

// The devices' quantities of the line in the buffer added to its own, in the buffer only.
void addDevices()
{
    rt::TableCopy& devices = tableOf("AN22");
    const std::string hospital = bufferText("AN21", "AN21:ID");
    const std::string line = lineNumberText();
    std::vector<double> sums(Years, 0.0);
    for (int y = 1; y <= Years; ++y)
        sums[std::size_t(y - 1)] = numberIn(bufferText("AN21", yearField("AN21:", y)));
    // Clearing removes what the last device read left behind, so the position is set by hospital
    // and line alone.
    devices.record().clear();
    setBuffer("AN22", "AN22:ID", hospital);
    setBuffer("AN22", "AN22:NS", line);
    const int key = devices.description().keyIndex("AN22:KIDNS");
    if (devices.setAtBuffer(key) == 0) {
        // The key keeps a line's devices together, so the first row of another hospital or line
        // ends the sum. A line with 2 of its own in year 3 and two devices with 1 each comes to 4.
        while (devices.next() == 0 && bufferText("AN22", "AN22:ID") == hospital &&
               bufferText("AN22", "AN22:NS") == line)
            for (int y = 1; y <= Years; ++y)
                sums[std::size_t(y - 1)] += numberIn(bufferText("AN22", yearField("AN22:", y)));
    }
    // From here the AN21 buffer holds sums, not the stored quantities; writing it to the table
    // would count the devices into the line's own numbers.
    for (int y = 1; y <= Years; ++y)
        setBuffer("AN21", yearField("AN21:", y), quantityText(sums[std::size_t(y - 1)]));
}

double lineTotal()
{
    double total = 0;
    for (int y = 1; y <= Years; ++y)
        total += numberIn(bufferText("AN21", yearField("AN21:", y)));
    return total;
}

// A heading line: no unit and nothing planned.
bool heading()
{
    return bufferText("AN21", "AN21:ED").empty() && lineTotal() == 0;
}

// The device's row of the plan in the AN22 buffer; false (the buffer cleared) when it has none.
bool readDevice(const std::string& device)
{
    // The search goes by the device alone and does not compare the hospital.
    tableOf("AN22").record().clear();
    setBuffer("AN22", "AN22:IDMT", device);
    return readByKey("AN22", "AN22:KIDMT");
}

lib::BrowseDescription linesDescription(int list)
{
    rt::TableCopy& lines = tableOf("AN21");
    const rt::TableDescription& desc = lines.description();
    lib::BrowseDescription d;
    d.list = list;
    d.columns = {{desc.fieldIndex("AN21:NAME"), "@s255"}, {desc.fieldIndex("AN21:ED"), "@s5"}};
    for (int y = 1; y <= Years; ++y) {
        lib::BrowseColumn c;
        c.field = -1;
        // The year is captured by value, since the function is called after the loop has ended.
        c.text = [y] { return quantityText(numberIn(bufferText("AN21", yearField("AN21:", y)))); };
        d.columns.push_back(c);
    }
    d.columns.push_back({desc.fieldIndex("AN21:NS"), "@n5"});
    d.columns.push_back({desc.fieldIndex("AN21:ID"), "@s40"});
    lib::BrowseOrder byNumber(desc.keyIndex("AN21:KIDNS"), desc.fieldIndex("AN21:NS"));
    // The hospital is read from the buffer at each call, so the range follows a change of hospital
    // without rebuilding the browse.
    byNumber.range = {{desc.fieldIndex("AN21:ID"), [] { return bufferText("AA1", "AA1:ID"); }}};
    d.orders = {byNumber};
    d.lookup = addDevices;
    d.colours = {{heading, -1, Silver, Black, -1}};
    d.noUpdate = 1;
    d.popupUpdates = false;
    return d;
}

} // namespace

PlanTab::PlanTab(rt::Window& w) : window_(w)
{
    w.addLabel("Год начала плана:");
    year_ = w.addEntry("@n_4b", "?AN2:GOD");
    w.addLabel("Наименование:");
    w.sameLine();
    name_ = w.addEntry("@s255", "?AN2:NAME");
    w.disable(year_);
    w.disable(name_);
    std::vector<std::string> headers = {"Наименование", "Единицы"};
    for (int y = 1; y <= Years; ++y)
        headers.push_back("Кол-во " + std::to_string(y));
    headers.push_back("N-строки");
    headers.push_back("Унакальнай индекс ЛПУ");
    list_ = w.addList(headers, "?Q:BR:6");
    // Columns count from 1: name 1, unit 2, years 3 to 12. The two hidden ones are therefore 13,
    // the line number, and 14, the hospital, in the order linesDescription adds them.
    w.setColumnHidden(list_, FirstYearColumn + Years, true);
    w.setColumnHidden(list_, FirstYearColumn + Years + 1, true);
    tieButton_ = w.addButton("", "?BPLAN");
    w.setIcon(tieButton_, "CH1.ICO");
    w.setTip(tieButton_, "Включить в план или исключить из плана");
    newPlan_ = w.addButton("Новый план ", "?BUTTON16");
    w.sameLine();
    w.addLabel("(ведомственный)");
    lines_ = std::make_unique<lib::ViewBrowse>(w, tableOf("AN21"), linesDescription(list_));
}

PlanTab::~PlanTab() = default;

void PlanTab::setUpHeader()
{
    tableOf("AN2").record().clear();
    setBuffer("AN2", "AN2:ID", bufferText("AA1", "AA1:ID"));
    readByKey("AN2", "AN2:KID");
    const long start = tableOf("AN2").record().integer(tableOf("AN2").description().fieldIndex("AN2:GOD"));
    window_.setValue(year_, std::to_string(start));
    window_.setText(name_, bufferText("AN2", "AN2:NAME"));
    // A plan starting in 2020 gets the headers 2020 to 2029.
    for (int y = 0; y < Years; ++y)
        lib::setColumnHeader(window_, list_, FirstYearColumn + y, std::to_string(start + y));
}

bool PlanTab::holds(const std::string& device)
{
    return readDevice(device);
}

bool PlanTab::tie(const std::string& device)
{
    rt::TableCopy& devices = tableOf("AN22");
    // A device already in the plan is taken out whatever line or column is current.
    if (readDevice(device)) {
        devices.erase(); // a failed write is not reported: the lists show what is stored
        reload();
        return true;
    }
    const int column = lib::currentColumn(window_, list_);
    // The tests run in this order so that a row is fetched only from a filled list and for a year
    // column; the fetch also puts the line into the AN21 buffer used below.
    if (lines_->rows().empty() || column < FirstYearColumn || column >= FirstYearColumn + Years ||
        !lines_->FetchSelected())
        return false;
    // Column 3 is year 1 and column 12 is year 10.
    const int year = column - FirstYearColumn + 1;
    if (numberIn(bufferText("AN21", yearField("AN21:", year))) == 0)
        return false;
    devices.record().clear();
    setBuffer("AN22", "AN22:IDMT", device);
    setBuffer("AN22", "AN22:ID", bufferText("AN21", "AN21:ID"));
    setBuffer("AN22", "AN22:NS", lineNumberText());
    // Only this year's field is filled, so the device adds 1 to a single year of the line.
    setBuffer("AN22", yearField("AN22:", year), "1");
    devices.add(); // attached elsewhere meanwhile: refused by the key, and the lists show it
    reload();
    lib::setCurrentColumn(window_, list_, column);
    return true;
}

void PlanTab::findLine(const std::string& device)
{
    if (!readDevice(device))
        return;
    tableOf("AN21").record().clear();
    setBuffer("AN21", "AN21:ID", bufferText("AN22", "AN22:ID"));
    setBuffer("AN21", "AN21:NS", std::to_string(std::atol(bufferText("AN22", "AN22:NS").c_str())));
    if (!readByKey("AN21", "AN21:KIDNS"))
        return;
    // The list is placed by the record in the AN21 buffer, which is why the line is read by key
    // first.
    lines_->ResetToCurrent();
    lib::setCurrentColumn(window_, list_, FirstYearColumn);
}

void PlanTab::reload()
{
    // Fetching puts the selected line back into the buffer for ResetToCurrent; with no rows or a
    // failed fetch the list starts from the top.
    if (!lines_->rows().empty() && lines_->FetchSelected())
        lines_->ResetToCurrent();
    else
        lines_->ResetToStart();
}

bool PlanTab::takeEvent(const rt::Event& ev)
{
    if (ev.number == rt::event::Accepted && ev.control == newPlan_) {
        lib::RunJobs("EXEC", "0,201,3");
        // The header and year columns are read again after the job, and the list goes to its start
        // rather than to a line of the earlier plan.
        setUpHeader();
        lines_->ResetToStart();
        return true;
    }
    lines_->TakeEvent(ev);
    return false;
}

} // namespace operations
