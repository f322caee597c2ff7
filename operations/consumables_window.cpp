// The window "Расходные материалы, накладные" (TRLPU155): a tree of the hospitals down to devices and
// components on top; for a department its invoices, their lines and the invoices of every
// department (to attach an invoice to the department or take it back); for a device or a component
// the consumables issued to it and to its department, and the lines of the department's invoices
// they are issued from. The arrows issue from the selected line and take an issued record back.
#include "operations/consumables.h"
#include "operations/operations_procedures.h"
#include "operations/records.h"

#include "data/directory/open_tables.h"
#include "library/browse/tree_browse.h"
#include "library/browse/view_browse.h"
#include "library/browse/window_resizer.h"
#include "library/equipment/equipment_rows.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/registry/job_starts.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace operations {

namespace {

namespace level {
// These numbers are compared with the level handed to CallBack and with the depth stored in a tree
// row, so they must follow the order in which the HospitalTree constructor adds its levels: places
// first, then devices, then components.
constexpr int Root = 0, Hospital = 1, Subordinate = 2, Department = 3, Device = 4, Component = 5;
}

constexpr int Black = rt::colourNumber(0, 0, 0);
constexpr int Green = rt::colourNumber(0, 255, 0);
constexpr int LightYellow = rt::colourNumber(255, 255, 128);
constexpr int Silver = rt::colourNumber(192, 192, 192);

using lib::fieldOf;
using lib::keyOf;

lib::BrowseColumn column(const rt::TableCopy& t, const char* label, const char* picture)
{
    return {fieldOf(t, label), picture};
}

lib::BrowseColumn computed(std::function<std::string()> text)
{
    lib::BrowseColumn c;
    // No table field stands behind such a column, so the field number is -1 and the cell is
    // whatever the function returns. The functions given here read the table buffers or the
    // window's state, so these must already belong to the row being filled.
    c.field = -1;
    c.text = std::move(text);
    return c;
}

// Whether the table has a record whose key starts with the value: one row read.
bool anyWith(rt::TableCopy& t, const char* key, const char* field, const std::string& value)
{
    // The table's own buffer is overwritten by the search, so whatever record it held is gone
    // afterwards. The field must be the leading component of the key, or the read would not land
    // on the first record with that value.
    rt::Record& r = t.record();
    r.clear();
    const int k = keyOf(t, key);
    // The components other than the searched one get the value that sorts first: the lowest, or
    // the highest where the component is descending. With value "A7" the search then starts just
    // before the first record of "A7"; if the next record read has "A8", the answer is false.
    for (const auto& c : t.description().keys[std::size_t(k)].components)
        c.descending ? r.setHighest(c.field) : r.setLowest(c.field);
    // This has to follow the loop, which would otherwise replace the searched value with a lowest
    // or highest one.
    r.setText(fieldOf(t, field), value);
    return t.setAtBuffer(k) == 0 && t.next() == 0 && textOf(r, field) == value;
}

// The stored quantities of the line in the AN1 buffer differ (blank counts as 0).
bool notAllIssued(const rt::Record& line)
{
    // An unreadable quantity on either side counts as not all issued, so such a line stays in the
    // list of lines with a remainder. Received 5 and used 3 give true, 5 and 5 give false; used
    // above received also gives true.
    const auto received = consumables::quantity(textOf(line, "AN1:KOL"));
    const auto used = consumables::quantity(textOf(line, "AN1:KOLI"));
    return !received || !used || !(*received == *used);
}

// The hospital's tree: hospitals, subordinate hospitals, departments, devices, components.
class HospitalTree final : public lib::TreeBrowse {
public:
    HospitalTree(rt::Window& w, int list) : lib::TreeBrowse(w, list, false, false, false, false)
    {
        // These buffers link the levels: a device is found by the department's AA11:IDO, and a
        // component's AAA15:IDMTC by the device's AA15:IDMT. Each range comes directly after the
        // level it narrows, so a level and its range should be moved together.
        rt::TableCopy& departments = tableOf("AA11");
        rt::TableCopy& devices = tableOf("AA15");
        rt::TableCopy& components = tableOf("AAA15");
        addPlaceLevels(*this, false);
        AddLevel(devices, keyOf(devices, "AA15:KIDON"), false, false);
        AddRange(fieldOf(devices, "AA15:IDO"), fieldOf(departments, "AA11:IDO"));
        AddLevel(components, keyOf(components, "AAA15:KIDMTC"), false, false);
        AddRange(fieldOf(components, "AAA15:IDMTC"), fieldOf(devices, "AA15:IDMT"));
        NOUPD = 1;
        w.setTreeIcons(list,
                       {"~BUL_B.BMP", "~BUL_R.bmp", "~DWR.ICO", "~fold.bmp", "~FOLD1.BMP", "~pick.ico"});
    }

    // Filled from the three boxes by the window's handle(), which then refreshes the tree so that
    // the Filter code meets the new values.
    lib::EquipmentFilters filters;

    int CallBack(int n, int code, int argument) override
    {
        // The codes for one record depend on each other: Read leaves the department's kind in the
        // BB5 buffer and the built-in mark in builtIn_, which Filter and FillRow then use. The
        // codes not dealt with here, and a Root request for another level, are answered with 2.
        switch (code) {
        case lib::treeCode::Root:
            if (n != level::Root)
                return 2;
            row().cells[0] = "    Л П У";
            row().icon = lib::equipmentIcon::Root;
            return 1;
        case lib::treeCode::Read:
            readRelated(n);
            return 0;
        case lib::treeCode::Filter:
            // Devices and components are the only rows the boxes can hide. Hospitals and
            // departments stay in the tree even when the filters leave nothing under them.
            if (n == level::Device || n == level::Component)
                return lib::deviceRowShown(levelTable(n).record(), builtIn_, n == level::Component, filters)
                           ? 1
                           : 0;
            return 1;
        case lib::treeCode::FillRow:
            fill(n);
            return 0;
        default:
            (void)argument;
            return 2;
        }
    }

    // The level of the row (from 1); -1 when there is none.
    int rowLevel(long r) const
    {
        // Rows are counted from 1 and the vector from 0, so row 1 reads element 0. The sign of the
        // stored level is dropped, since callers need just the depth; a choice of 0 or one past
        // the end gives -1.
        return r >= 1 && r <= long(rows().size()) ? std::abs(rows()[std::size_t(r - 1)].level) : -1;
    }

private:
    rt::TreeRow& row()
    {
        rt::TreeRow& shown = fillingRow().shown;
        // The fill code writes cells[0] directly, so the cell has to exist before the reference is
        // handed out.
        if (shown.cells.empty())
            shown.cells.resize(1);
        return shown;
    }

    // The department's kind; a device's or component's built-in measuring instruments.
    void readRelated(int n)
    {
        if (n == level::Department) {
            rt::TableCopy& kinds = tableOf("BB5");
            kinds.record().clear();
            kinds.record().setInteger(fieldOf(kinds, "B5:KOD"), tableOf("AA11").record().integer(
                                                                    fieldOf(tableOf("AA11"), "AA11:CODOID")));
            // When the kind is not found the buffer is cleared, so the department's row is filled
            // from a blank record and not from what the failed read left there.
            if (kinds.get(keyOf(kinds, "B5:KNUM")) != 0)
                kinds.record().clear();
        } else if (n == level::Device || n == level::Component) {
            const std::string id =
                textOf(levelTable(n).record(), n == level::Device ? "AA15:IDMT" : "AAA15:IDMT");
            // A device and a component both have an IDMT of their own, and that is looked up in
            // AA150; one matching record is enough to set the mark.
            builtIn_ = anyWith(tableOf("AA150"), "AA150:KIDMTPP", "AA150:IDMT", id);
        }
    }

    void fill(int n)
    {
        rt::TreeRow& shown = row();
        switch (n) {
        case level::Hospital:
            shown.cells[0] = bufferText("AA1", "AA1:NAME");
            shown.background = rt::colourNumber(174, 255, 215);
            shown.icon = lib::equipmentIcon::Device;
            break;
        case level::Subordinate:
            shown.cells[0] = bufferText("AA10", "AA10:NAME");
            shown.icon = lib::equipmentIcon::SubordinateHospital;
            break;
        case level::Department:
            lib::fillDepartmentRow(tableOf("AA11").record(), tableOf("BB5").record(), shown);
            // The PP is put in front after fillDepartmentRow, because it is joined to the text
            // that call leaves in the cell. With PP "3" and the text "Lab" the row reads "3 Lab".
            shown.cells[0] = bufferText("AA11", "AA11:PP") + " " + shown.cells[0];
            break;
        case level::Device:
        case level::Component:
            lib::fillDeviceRow(levelTable(n).record(), n == level::Component, shown);
            break;
        default:
            break;
        }
    }

    // Holds the answer for the device or component read last, not for a particular row, so it is
    // valid just between that record's Read and its Filter.
    bool builtIn_ = false;
};

// A list whose update buttons call a form only for the actions it allows; the others do nothing.
class FormList final : public lib::ViewBrowse {
public:
    using Allow = std::function<bool(int action)>;
    using Style = std::function<void(lib::BrowseRow&)>;

    // An empty Allow lets each action through to the base class, and an empty Style leaves the
    // rows' colours alone.
    FormList(rt::Window& w, rt::TableCopy& t, lib::BrowseDescription d, Allow allow = {}, Style style = {})
        : lib::ViewBrowse(w, t, std::move(d)), allow_(std::move(allow)), style_(std::move(style))
    {
    }

    int CallBack(int code, int argument) override
    {
        // A refused action ends here with 0 and never reaches the base class, so the description's
        // form function is not called through it.
        if (code == lib::browseCode::Update && allow_ && !allow_(argument))
            return 0;
        // The style runs before the base class handles the same code. It looks at the table
        // buffers or at what the list's lookup left, not at the cells' text.
        if (code == lib::browseCode::FillRow && style_)
            style_(fillingRow());
        return lib::ViewBrowse::CallBack(code, argument);
    }

private:
    Allow allow_;
    Style style_;
};

// The controls of one consumables list: the list, "Изменить" and the two arrows.
struct ConsumableControls {
    // The caption is the label above the list; rowChosen() writes the department's name or the
    // text of the tree's row into it.
    int list = 0, change = 0, issue = 0, takeBack = 0, caption = 0;
};

// The lists find their records through department_id_, device_id_ and invoice_, read by functions
// that capture this; a change of one of them shows after the lists using it are reset. Several
// lists share a buffer: invoices_ and all_ use AN0, lines_ and remaining_ use AN1, the two
// consumables lists use AA155. So a method calls FetchSelected on its own list before it takes
// anything from a buffer.
class ConsumablesWindow {
public:
    explicit ConsumablesWindow(lib::UpdateForm& form) : form_(form), w_("Расходные материалы, накладные")
    {
        // The remaining lines read their invoice through a copy of AN0 of their own: the invoice
        // lists keep theirs.
        rt::TableCopy& invoices = tableOf("AN0");
        invoicesOfLines_ = std::make_unique<rt::TableCopy>(invoices.description(), tableOf("AN1").session());
        invoicesOfLines_->open(invoices.path(), invoices.nameInFile());
        // The copy has to be made and opened first, because remainingLines() takes a reference to
        // it for the join and the filter.
        build();
    }

    void run()
    {
        lib::WindowResizer resizer;
        resizer.Init(w_, 0, true);
        // To pick, the filter boxes go and the tree picks as a tree does: a double-click or Enter on a
        // row takes it and closes the window with answer 1.
        if (form_.RQ == glo::request::Select) {
            for (int c : {noos_, pru_, prs_})
                w_.hide(c);
            tree_->SEL = select_;
        }
        // No row has been chosen yet, so both tabs start hidden; rowChosen() shows the one that
        // fits the row's level.
        w_.hide(invoicesTab_);
        w_.hide(consumablesTab_);
        form_.Open(w_, treeList_);
        lib::ForgetWindow forget{form_};

        rt::Event ev;
        while (w_.next(ev)) {
            resizer.TakeEvent(ev.number);
            form_.TakeEvent(ev);
            // An event handled here is not offered to the tree and the lists. The rest go to all
            // of them in turn, and a list that answers true has its dependent lists brought up to
            // date at once.
            if (handle(ev))
                continue;
            if (tree_->TakeEvent(ev))
                rowChosen();
            if (invoices_->TakeEvent(ev))
                invoiceChosen();
            lines_->TakeEvent(ev);
            all_->TakeEvent(ev);
            if (departmentItems_->TakeEvent(ev))
                consumableChosen(*departmentItems_);
            if (deviceItems_->TakeEvent(ev))
                consumableChosen(*deviceItems_);
            remaining_->TakeEvent(ev);
        }
        // The caller gets 1 when the tree ended with a pick and 2 when the window was closed in
        // another way.
        form_.RS = tree_->REQUEST == 1 ? 1 : 2;
        tree_->Kill();
        resizer.Kill();
    }

private:
    void build();
    lib::BrowseDescription invoiceList(int list);
    lib::BrowseDescription lineList(int list);
    lib::BrowseDescription allInvoices(int list);
    lib::BrowseDescription consumableList(int list, bool device);
    lib::BrowseDescription remainingLines(int list);
    ConsumableControls consumableControls(const std::vector<std::string>& headers, const char* suffix);

    bool checked(int c) const { return w_.value(c) == "1"; }

    // The window's own events; true when the event ends here.
    bool handle(const rt::Event& ev)
    {
        if (ev.number != rt::event::Accepted)
            return false;
        const int c = ev.control;
        if (c == close_) {
            w_.close();
        } else if (c == noos_ || c == pru_ || c == prs_) {
            tree_->filters = {checked(noos_), checked(pru_), checked(prs_), false};
            // The filter is applied while the tree reads its records, so new box values take
            // effect through this refresh.
            tree_->RefreshCurrent();
        } else if (c == all_control_) {
            // The list's filter asks for the state of the box itself, so reading the list again is
            // all that a click needs.
            all_->ResetToStart();
        } else if (c == onlyLeft_) {
            remaining_->ResetToStart();
        } else if (c == attach_) {
            attach();
        } else if (c == detach_) {
            detach();
        } else if (c == load_) {
            lib::RunJobs("EXEC", "0,201,1");
            all_->ResetToStart();
        } else if (c == department_.issue || c == device_.issue) {
            // Both lists have the same pair of arrows; which of the two was pressed decides
            // between the department and the device as receiver.
            issue(c == department_.issue);
        } else if (c == department_.takeBack || c == device_.takeBack) {
            takeBack(c == department_.takeBack);
        } else {
            // The lists' own buttons for adding, changing and deleting arrive as Accepted too.
            // They must be left unclaimed here, or the lists would never see them.
            return false;
        }
        return true;
    }

    // The tree's new row: the department and the device it stands for, the tabs shown for it, the
    // lists that depend on it from their start.
    void rowChosen()
    {
        const int n = tree_->rowLevel(w_.choice(treeList_));
        // Without a readable row everything stays as it was: the identifiers, the tabs and the
        // lists of the row chosen before.
        if (n < 0 || !tree_->FetchSelected())
            return;
        // Both identifiers are emptied first, so a hospital's row leaves no department or device
        // behind from the previous row. A department fills the first one, a device or a component
        // fills both.
        department_id_.clear();
        device_id_.clear();
        bool invoicesShown = false, consumablesShown = false;
        if (n == level::Subordinate) {
            // The subordinate hospital's AA10:ID goes into the AA1 buffer, so AA1:ID there agrees
            // with the chosen row.
            setBuffer("AA1", "AA1:ID", bufferText("AA10", "AA10:ID"));
        } else if (n == level::Department) {
            department_id_ = bufferText("AA11", "AA11:IDO");
            invoicesShown = true;
        } else if (n == level::Device || n == level::Component) {
            const char* table = n == level::Device ? "AA15" : "AAA15";
            const std::string prefix = n == level::Device ? "AA15:" : "AAA15:";
            device_id_ = bufferText(table, prefix + "IDMT");
            const std::string department = bufferText(table, prefix + "IDO");
            if (n == level::Component) {
                // The component stands for the device in the consumables lists.
                setBuffer("AA15", "AA15:IDMT", device_id_);
                setBuffer("AA15", "AA15:IDO", department);
            }
            // The department's record is read afresh by its IDO, because the device's own record
            // gives nothing but that identifier. The steps depend on each other: AA1:ID is taken
            // from the AA11 record that this read brings in, and the caption below needs its name.
            tableOf("AA11").record().clear();
            setBuffer("AA11", "AA11:IDO", department);
            readByKey("AA11", "AA11:KIDO");
            setBuffer("AA1", "AA1:ID", bufferText("AA11", "AA11:ID"));
            // A device's row sets the department as well: the department's consumables and the
            // remaining lines of its invoices are shown next to the device's own.
            department_id_ = department;
            consumablesShown = true;
        }
        invoicesShown ? w_.unhide(invoicesTab_) : w_.hide(invoicesTab_);
        consumablesShown ? w_.unhide(consumablesTab_) : w_.hide(consumablesTab_);
        w_.setText(department_.caption, bufferText("AA11", "AA11:NAME"));
        w_.setText(device_.caption, std::string(rt::clip(w_.cell(treeList_, w_.choice(treeList_), 1))));
        // The identifiers are final by now, so the lists can be read again. The invoices come
        // before invoiceChosen(), which fetches the row selected in the fresh list and then resets
        // its lines.
        invoices_->ResetToStart();
        invoiceChosen();
        departmentItems_->ResetToStart();
        deviceItems_->ResetToStart();
        remaining_->ResetToStart();
    }

    // The selected invoice of the department: its lines from their start.
    void invoiceChosen()
    {
        // Emptied first, so that a department without invoices, or a failed fetch, leaves the
        // lines list ranged on a blank identifier and not on the previous invoice.
        invoice_.clear();
        if (!invoices_->rows().empty() && invoices_->FetchSelected())
            invoice_ = bufferText("AN0", "AN0:ID");
        lines_->ResetToStart();
        // Column 4 of allInvoices() is AN0:ID. The search is made just with the box ticked, since
        // otherwise that list keeps the invoices with a blank AN0:IDO, and one that belongs to the
        // department would not be among them.
        if (checked(all_control_) && !invoice_.empty())
            showIn(*all_, 4, invoice_);
    }

    // A consumable chosen in the department's or the device's list: the remaining lines show its
    // line, unless they show only the lines with a remainder.
    void consumableChosen(lib::ViewBrowse& list)
    {
        if (checked(onlyLeft_) || list.rows().empty() || !list.FetchSelected())
            return;
        const std::string invoice = bufferText("AA155", "AA155:IDN");
        const std::string line = bufferText("AA155", "AA155:PS");
        // Columns 11 and 12 are AN1:ID and AN1:PS in remainingLines(); together they identify the
        // line. The two numbers have to change with the column order there. When no row matches,
        // the selection stays where it is.
        const auto& rows = remaining_->rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (shown(rows[i], 11) == invoice && shown(rows[i], 12) == line) {
                w_.select(remaining_->description().list, int(i) + 1);
                return;
            }
    }

    // The text of the row's column (from 1) without the blanks around it.
    static std::string shown(const lib::BrowseRow& row, int column)
    {
        // Columns count from 1 and cells from 0, so column 11 reads cell 10. A column past the
        // row's cells gives an empty text. The trimming matters because the cells are compared
        // with plain field texts.
        return std::size_t(column) <= row.cells.size()
                   ? std::string(rt::trimBlanksAndTabs(row.cells[std::size_t(column - 1)]))
                   : std::string();
    }

    // Selects the row of the loaded list whose column (from 1) shows the text.
    void showIn(lib::ViewBrowse& list, int column, const std::string& text)
    {
        const auto& rows = list.rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (shown(rows[i], column) == text) {
                // Controls count their rows from 1, so the match at index 0 selects row 1. Just
                // the rows loaded so far are searched.
                w_.select(list.description().list, int(i) + 1);
                return;
            }
    }

    // Attaches the selected invoice of every department's list to the department.
    void attach()
    {
        // Nothing happens without a department, with an empty list or when the row cannot be
        // fetched. The fetch also puts the invoice into the AN0 buffer, from which its identifier
        // is taken next.
        if (department_id_.empty() || all_->rows().empty() || !all_->FetchSelected())
            return;
        if (consumables::attach(bufferText("AN0", "AN0:ID"), department_id_) != consumables::Outcome::Done)
            return;
        // Reached only after Done, so a refused attachment leaves the lists alone. The common list
        // is reset too: with its box unticked, the invoice now has a department and drops out of
        // it.
        invoices_->ResetToCurrent();
        invoiceChosen();
        all_->ResetToCurrent();
    }

    // Takes the selected invoice of the department back from it, when nothing of it is issued.
    void detach()
    {
        if (invoices_->rows().empty() || !invoices_->FetchSelected())
            return;
        if (consumables::detach(bufferText("AN0", "AN0:ID")) != consumables::Outcome::Done)
            return;
        // Both invoice lists read through the AN0 buffer. invoiceChosen() comes last because it
        // fetches the row now selected among the department's invoices, the detached one having
        // left them.
        all_->ResetToCurrent();
        invoices_->ResetToCurrent();
        invoiceChosen();
    }

    lib::ViewBrowse& receiverList(bool department) { return department ? *departmentItems_ : *deviceItems_; }

    // Issues from the selected remaining line to the department or to the device.
    void issue(bool department)
    {
        // The flag travels with the identifier, because a department and a device are both
        // receivers and the identifier alone does not tell which one is meant.
        const consumables::Receiver receiver{department ? department_id_ : device_id_, department};
        if (remaining_->rows().empty()) {
            // With no line to issue from, the AN1 buffer is emptied so that it does not keep a
            // line from an earlier read.
            tableOf("AN1").record().clear();
            return;
        }
        if (receiver.id.empty() || !remaining_->FetchSelected())
            return;
        // The invoice and the line number are copied out of the buffer before the call. The line
        // number is text there, and atol turns a blank one into 0.
        const std::string invoice = bufferText("AN1", "AN1:ID");
        const long line = std::atol(bufferText("AN1", "AN1:PS").c_str());
        if (consumables::issue(receiver, invoice, line, consumables::askHowMuch) !=
            consumables::Outcome::Done)
            return;
        // An issue touches two lists: the receiver gets a record and the line's used quantity
        // grows. Both are read again around their current rows, so the user keeps the place.
        receiverList(department).ResetToCurrent();
        remaining_->ResetToCurrent();
    }

    // Takes the selected consumable of the department or the device back into its line.
    void takeBack(bool department)
    {
        lib::ViewBrowse& list = receiverList(department);
        if (list.rows().empty() || !list.FetchSelected())
            return;
        // The record itself is handed over from the AA155 buffer, which the fetch above has just
        // filled; no other read of AA155 may come between the two.
        if (consumables::takeBack(tableOf("AA155").record()) != consumables::Outcome::Done)
            return;
        remaining_->ResetToCurrent();
        list.ResetToCurrent();
    }

    lib::UpdateForm& form_;
    rt::Window w_;
    // Declared before the lists, and so destroyed after them: remaining_ holds references to this
    // copy in its join and filter. The same goes for w_, on which the tree and the lists are
    // built.
    std::unique_ptr<rt::TableCopy> invoicesOfLines_;
    int treeList_ = 0, noos_ = 0, pru_ = 0, prs_ = 0, close_ = 0, invoicesTab_ = 0, consumablesTab_ = 0;
    int select_ = 0; // the tree's pick, never shown
    int attach_ = 0, detach_ = 0, load_ = 0, all_control_ = 0, onlyLeft_ = 0;
    ConsumableControls department_, device_;
    std::unique_ptr<HospitalTree> tree_;
    std::unique_ptr<FormList> invoices_, lines_, all_, departmentItems_, deviceItems_, remaining_;
    // Blank means that nothing is chosen. The lists' range functions read these members at the
    // time of reading, so they need no new description when a value changes.
    std::string department_id_, device_id_, invoice_;
    // Written by the invoice list's lookup and read by its row style, so it speaks of the invoice
    // being filled and not of the selected one.
    consumables::InvoiceUse use_ = consumables::InvoiceUse::Nothing;
    std::string used_; // the used total of the invoice read last, two decimals
};

lib::BrowseDescription ConsumablesWindow::invoiceList(int list)
{
    rt::TableCopy& invoices = tableOf("AN0");
    lib::BrowseDescription d;
    d.list = list;
    d.columns = {column(invoices, "AN0:DT", "@d6.b"),   column(invoices, "AN0:NS", "@n9b"),
                 column(invoices, "AN0:NAME", "@s255"), computed([this] { return used_; }),
                 column(invoices, "AN0:IDO", "@s40"),   column(invoices, "AN0:ID", "@s32")};
    lib::BrowseOrder byDepartment(keyOf(invoices, "AN0:KIDO"));
    // The range takes a function and not a value, so one description serves whichever department
    // is chosen later.
    byDepartment.range = {{fieldOf(invoices, "AN0:IDO"), [this] { return department_id_; }}};
    d.orders = {byDepartment};
    d.child = true;
    // Each invoice's lines summed: what was issued of it, and whether it all was.
    d.lookup = [this] {
        const auto totals = consumables::invoiceTotals(bufferText("AN0", "AN0:ID"));
        use_ = consumables::invoiceUse(totals);
        used_ = totals.used.toFixed(2);
    };
    // A new invoice belongs to the department, which the form finds in the AA11 buffer.
    d.form = [this] {
        tableOf("AA11").record().clear();
        setBuffer("AA11", "AA11:IDO", department_id_);
        readByKey("AA11", "AA11:KIDO");
        lib::callProcedure("UPAN0");
    };
    return d;
}

lib::BrowseDescription ConsumablesWindow::lineList(int list)
{
    rt::TableCopy& lines = tableOf("AN1");
    lib::BrowseDescription d;
    d.list = list;
    d.columns = {column(lines, "AN1:PS", "@n9b"),
                 computed([] { return consumables::remainderText(tableOf("AN1").record()); }),
                 column(lines, "AN1:NAME", "@s255"),
                 column(lines, "AN1:MARK", "@s255"),
                 column(lines, "AN1:ED", "@s3"),
                 column(lines, "AN1:CENA", "@n-17.2b"),
                 column(lines, "AN1:KOL", "@s20"),
                 column(lines, "AN1:KOLI", "@s20"),
                 column(lines, "AN1:ID", "@s32"),
                 column(lines, "AN1:VID", "@s255")};
    lib::BrowseOrder byNumber(keyOf(lines, "AN1:KIDPS"), fieldOf(lines, "AN1:PS"));
    // The key is narrowed to the selected invoice, and the lines inside it are ordered by AN1:PS.
    byNumber.range = {{fieldOf(lines, "AN1:ID"), [this] { return invoice_; }}};
    d.orders = {byNumber};
    d.child = true;
    // A new line belongs to the selected invoice, which the form finds in the AN0 buffer.
    d.form = [this] {
        // Changing or deleting works on a line that already has its invoice. An insert needs one
        // to belong to, so without it the form is not opened and the answer is 2, the number run()
        // gives when nothing was picked.
        if (glo::thread().REQUEST == glo::request::Insert) {
            if (invoices_->rows().empty() || !invoices_->FetchSelected()) {
                glo::thread().RESPONSE = 2;
                return;
            }
        }
        lib::callProcedure("UPAN1");
    };
    return d;
}

lib::BrowseDescription ConsumablesWindow::allInvoices(int list)
{
    rt::TableCopy& invoices = tableOf("AN0");
    lib::BrowseDescription d;
    d.list = list;
    // invoiceChosen() looks for the invoice in column 4 by its position, so AN0:ID has to stay
    // fourth.
    d.columns = {column(invoices, "AN0:DT", "@d6.b"), column(invoices, "AN0:NS", "@n9b"),
                 column(invoices, "AN0:NAME", "@s255"), column(invoices, "AN0:ID", "@s32"),
                 column(invoices, "AN0:IDO", "@s40")};
    d.orders = {lib::BrowseOrder(keyOf(invoices, "AN0:KDTNS"))};
    d.noUpdate = 1;
    d.popupUpdates = false;
    // Normally the list offers just the invoices that belong to no department yet; the ticked box
    // lets those already attached through as well.
    d.filter = [this] { return checked(all_control_) || bufferText("AN0", "AN0:IDO").empty(); };
    return d;
}

lib::BrowseDescription ConsumablesWindow::consumableList(int list, bool device)
{
    rt::TableCopy& issued = tableOf("AA155");
    lib::BrowseDescription d;
    d.list = list;
    // In this table the field named ID is a date, the one shown as the date of use; the invoice's
    // identifier is IDN and the receiver's is IDMTO.
    const auto name = column(issued, "AA155:NAME", "@s255"), model = column(issued, "AA155:MODEL", "@s50"),
               bought = column(issued, "AA155:DP", "@d6.b"), used = column(issued, "AA155:ID", "@d6.b"),
               unit = column(issued, "AA155:ED", "@s20"), quantity = column(issued, "AA155:KOL", "@s20"),
               cost = column(issued, "AA155:CENA", "@n-17.2b"),
               maker = column(issued, "AA155:NAMEPR", "@s125"), country = column(issued, "AA155:OKCM", "@s3"),
               receiver = column(issued, "AA155:IDMTO", "@s40"), kind = column(issued, "AA155:PR", "@s1"),
               invoice = column(issued, "AA155:IDN", "@s32"), line = column(issued, "AA155:PS", "@n9b");
    // The device's list leaves out the maker and the kind. The order of the columns must match the
    // headings given in build(), 11 for the device and 13 for the department.
    if (device)
        d.columns = {name, model, bought, used, unit, quantity, cost, country, receiver, invoice, line};
    else
        d.columns = {name,  model,   bought,   used, unit,    quantity, cost,
                     maker, country, receiver, kind, invoice, line};
    lib::BrowseOrder byName(keyOf(issued, "AA155:KIDNAM"), fieldOf(issued, "AA155:NAME"));
    // One field, AA155:IDMTO, holds either a device's or a department's identifier, so the two
    // lists differ just in the value they ask for.
    byName.range = {
        {fieldOf(issued, "AA155:IDMTO"), [this, device] { return device ? device_id_ : department_id_; }}};
    d.orders = {byName};
    d.child = true;
    d.form = [] { lib::callProcedure("UPAA155"); };
    return d;
}

lib::BrowseDescription ConsumablesWindow::remainingLines(int list)
{
    rt::TableCopy& lines = tableOf("AN1");
    rt::TableCopy& invoices = *invoicesOfLines_;
    lib::BrowseDescription d;
    d.list = list;
    d.columns = {computed([] { return consumables::remainderText(tableOf("AN1").record()); }),
                 column(lines, "AN1:NAME", "@s255"),
                 column(lines, "AN1:MARK", "@s255"),
                 column(lines, "AN1:ED", "@s3"),
                 column(lines, "AN1:KOL", "@s20"),
                 column(lines, "AN1:CENA", "@n-17.2b"),
                 column(lines, "AN1:KOLI", "@s20"),
                 column(lines, "AN1:VID", "@s255"),
                 column(lines, "AN1:IZGOT", "@s255"),
                 column(lines, "AN1:STRANA", "@s3"),
                 column(lines, "AN1:ID", "@s32"),
                 column(lines, "AN1:PS", "@n9b")};
    lib::BrowseOrder byName(keyOf(lines, "AN1:KIDPS"));
    byName.viewOrder = "+AN1:NAME,+AN1:ID,+AN1:PS";
    d.orders = {byName};
    // The line does not know its department; its invoice does. The join brings the invoice of each
    // line into the separate copy, where the filter below reads AN0:IDO.
    d.joins = {{&invoices,
                0,
                {{fieldOf(invoices, "AN0:ID"), fieldOf(lines, "AN1:ID")}},
                keyOf(invoices, "AN0:KID"),
                true}};
    d.child = true;
    // consumableChosen() searches the rows in memory, so the whole list has to be loaded for it to
    // find any line.
    d.loadAll = true;
    d.noUpdate = 1;
    d.popupUpdates = false;
    d.filter = [this, &invoices] {
        // The check for a blank department comes first: without it an invoice attached to nobody,
        // whose AN0:IDO is blank too, would match and its lines would be offered. With the box
        // ticked, a line with 5 received and 5 used is left out, one with 3 used stays.
        return !department_id_.empty() && textOf(invoices.record(), "AN0:IDO") == department_id_ &&
               (!checked(onlyLeft_) || notAllIssued(tableOf("AN1").record()));
    };
    return d;
}

ConsumableControls ConsumablesWindow::consumableControls(const std::vector<std::string>& headers,
                                                         const char* suffix)
{
    // The suffix keeps the two sets of controls apart: ":4" gives "?Q:BR:4" and "?BISS:4", ":5"
    // the same names for the device.
    const std::string s = suffix;
    ConsumableControls c;
    c.caption = w_.addLabel("", "?STR" + s);
    c.list = w_.addList(headers, "?Q:BR" + s);
    c.change = w_.addButton("Изменить", "?BCHAN" + s);
    w_.sameLine();
    c.issue = w_.addButton("", "?BISS" + s);
    w_.setIcon(c.issue, "LARROW.ICO");
    w_.setTip(c.issue, "Выдать");
    w_.sameLine();
    c.takeBack = w_.addButton("", "?BRET" + s);
    w_.setIcon(c.takeBack, "RARROW.ICO");
    w_.setTip(c.takeBack, "Вернуть");
    return c;
}

void ConsumablesWindow::build()
{
    rt::Window& w = w_;
    // The tree control has to exist before HospitalTree, which is given its number and sets its
    // icons at once.
    treeList_ = w.addTree({""}, "?Q:BR");
    tree_ = std::make_unique<HospitalTree>(w, treeList_);
    noos_ = w.addCheck("Только изделия, не подлежащие инв. учету", "?NOOS");
    w.setTip(noos_, "До 1000 рублей");
    w.sameLine();
    pru_ = w.addCheck("Только изделия, подлежащие индивидуальному учету", "?PRU");
    w.setTip(pru_, "Основные средства");
    w.sameLine();
    prs_ = w.addCheck("Только средства измерения", "?PRS");
    w.sameLine();
    close_ = w.addButton("Закрыть", "?CANCELBUTTON");
    select_ = w.addButton("Выбрать", "?BSEL");
    w.hide(select_);

    const int sheet = w.addSheet("?SHEET1");
    invoicesTab_ = w.addTab(sheet, "Накладные в отделении", "?TAB1");
    w.into(invoicesTab_);
    lib::BrowseDescription invoices =
        invoiceList(w.addList({"Дата накл.", "Номер накл.", "Наименование", "Использовано",
                               "Унакальный индекс отделения", "Накладные в отделении"},
                              "?Q:BR:1"));
    invoices.insertButton = w.addButton("Добавить", "?BINS:1");
    w.sameLine();
    invoices.changeButton = w.addButton("Изменить", "?BCHAN:1");
    w.sameLine();
    invoices.deleteButton = w.addButton("Удалить", "?BDEL:1");
    // An invoice of which nothing is issued keeps the usual colours; green marks one issued in
    // full and light yellow one issued in part. The lookup must have run for the same record
    // before this.
    invoices_ = std::make_unique<FormList>(w, tableOf("AN0"), std::move(invoices), FormList::Allow{},
                                           [this](lib::BrowseRow& row) {
                                               if (use_ == consumables::InvoiceUse::Everything)
                                                   row.style(1) = {Black, Green, Black, Green};
                                               else if (use_ == consumables::InvoiceUse::Part)
                                                   row.style(1) = {Black, LightYellow, Black, LightYellow};
                                           });
    const int inner = w.addSheet("?SHEET2");
    const int linesTab = w.addTab(inner, "Сдержание накладной", "?TAB3");
    w.into(linesTab);
    lib::BrowseDescription lines = lineList(w.addList(
        {"п/п  Номер строки в накладной", "Остаток", "Наименование", "Марка модель", "Единицы", "Сумма",
         "Кол-во", "Кол-во использовано", "Номер накладной (Дата, номер накл.)", "Вид расходного материала"},
        "?Q:BR:2"));
    lines.insertButton = w.addButton("Добавить", "?BINS:2");
    w.sameLine();
    lines.changeButton = w.addButton("Изменить", "?BCHAN:2");
    w.sameLine();
    lines.deleteButton = w.addButton("Удалить", "?BDEL:2");
    lines_ = std::make_unique<FormList>(w, tableOf("AN1"), std::move(lines));
    w.into(invoicesTab_);
    const int allTab = w.addTab(inner, "Накладные из 1с", "?TAB4");
    w.into(allTab);
    const int allList = w.addList({"Дата накл.", "Номер накл.", "Наименование отделения", "Накладные из XLS",
                                   "Унакальный индекс отделения"},
                                  "?Q:BR:3");
    attach_ = w.addButton("", "?BLEFT");
    w.setIcon(attach_, "LARROW.ICO");
    w.setTip(attach_, "Передать накладную в отделение");
    w.sameLine();
    detach_ = w.addButton("", "?BRIGHT");
    w.setIcon(detach_, "RARROW.ICO");
    w.setTip(detach_, "Вернуть накладную из отделения");
    load_ = w.addButton("Пополнить из XLS файла 1C", "?BXLS");
    all_control_ = w.addCheck("Показать все накладные", "?PALL");
    all_ = std::make_unique<FormList>(w, tableOf("AN0"), allInvoices(allList), FormList::Allow{},
                                      [](lib::BrowseRow& row) {
                                          if (!bufferText("AN0", "AN0:IDO").empty())
                                              row.style(1) = {Black, Silver, Black, Silver};
                                      });

    // Steps out of the nested tabs, so that the second tab of the outer sheet is not built inside
    // the first one's contents.
    w.into(0);
    consumablesTab_ = w.addTab(sheet, "Расходные материалы", "?TAB2");
    w.into(consumablesTab_);
    department_ = consumableControls({"Расходный материал по отделению", "Марка, модель", "Дата приобретения",
                                      "Дата использования", "Единица", "Кол-во", "Стоимость",
                                      "Наименование предприятия изготовителя", "Страна",
                                      "Унакальный индекс MT или отделения", "Признак ''-MT, '1'-отделение",
                                      "Номер накладной (Дата, номер накл.)", "Номер строки в накладной"},
                                     ":4");
    device_ = consumableControls({"Расходный материал по МИ", "Марка, модель", "Дата приобретения",
                                  "Дата использования", "Единица", "Кол-во", "Стоимость",
                                  "Страна происхождения", "Унакальный индекс MT или отделения",
                                  "Номер накладной (Дата, номер накл.)", "Номер строки в накладной"},
                                 ":5");
    // Records come into these lists and leave them through the arrows, which keep the line's
    // quantities in step, so the form may be called for a change and nothing else.
    const auto onlyChange = [](int action) { return action == glo::request::Change; };
    // The two lists differ in their controls and in the device flag, so one loop builds both. The
    // pointers in the pairs refer to the members filled just above, which must be done first.
    for (auto [controls, device] : {std::pair{&department_, false}, std::pair{&device_, true}}) {
        lib::BrowseDescription d = consumableList(controls->list, device);
        d.changeButton = controls->change;
        d.popupUpdates = false;
        auto& list = device ? deviceItems_ : departmentItems_;
        list = std::make_unique<FormList>(w, tableOf("AA155"), std::move(d), onlyChange);
    }
    const int remaining =
        w.addList({"Остаток", "Наименование", "Марка модель", "Единицы", "Кол-во", "Сумма",
                   "Кол-во использовано", "Вид расходного материала", "Изготовитель", "Страна",
                   "Номер накладной (Дата, номер накл.)", "Номер строки в накладной"},
                  "?Q:BR:6");
    onlyLeft_ = w.addCheck("Только где есть остаток", "?PO");
    remaining_ = std::make_unique<FormList>(
        w, tableOf("AN1"), remainingLines(remaining), FormList::Allow{}, [](lib::BrowseRow& row) {
            // A remainder that cannot be worked out comes back empty and leaves the row as it is;
            // the test for it has to precede the test for zero.
            const auto left = consumables::remainder(tableOf("AN1").record());
            if (left && left->isZero())
                row.style(2) = {Black, Silver, Black, Silver};
        });
    w.into(0);
}

} // namespace

void TRLPU155()
{
    lib::UpdateForm form;
    form.Init();
    // Declared before the tables and the window, so it is destroyed after them: form.Kill() runs
    // when both are gone, and also when an exception leaves the procedure.
    struct End {
        lib::UpdateForm& form;
        ~End() { form.Kill(); }
    } end{form};
    data::OpenTables tables{"AN0",   "AN1",  "AA155", "AA1", "AA10", "AA11", "AA15",   "AAA15", "BB5",
                            "AA150", "AA12", "AA156", "BB3", "BB4",  "DS1",  "R1PROD", "S7ED",  "SMU3"};
    // The tables must be open by now, because the constructor already looks up their fields and
    // keys for the lists.
    ConsumablesWindow window(form);
    window.run();
}

} // namespace operations
