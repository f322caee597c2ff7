// The region's window "Оснащение" (TRREG): the equipment of the region's hospitals as a tree by
// regions and a tree by governing agencies, each with its searches of a hospital and a device and
// its inventory filter, and the list of the hospitals subordinate to each healthcare organisation.
#include "region/equipment_trees.h"
#include "region/region_procedures.h"
#include "region/subordination.h"
#include "region/window_tables.h"

#include "library/browse/window_resizer.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <string>
#include <vector>

namespace region {

namespace {

// Each part is clipped before joining, so the parts stand one blank apart whatever the field
// widths. An empty part still leaves its separator: a name "A", no model, maker "B" and number "7"
// give "A  B 7" with two blanks after the A.
constexpr const char* DeviceExpression =
    "clip(AA15:NAMEMT) & ' ' & clip(AA15:MODEL) & ' ' & clip(AA15:NAMEPR) & ' ' & clip(AA15:INVN)";

// Both trees hear the same event loop and share one highlight level, while each has its own
// inventory flag. Button presses pass through handle first, which either finishes them or prepares
// the records and lets the tree go on with them.
class EquipmentWindow {
public:
    explicit EquipmentWindow(lib::UpdateForm& form) : form_(form), w_("Оснащение")
    {
        w_.setIcon(0, "pick.ico");
        sheet_ = w_.addSheet("?SHEET1");
        w_.into(w_.addTab(sheet_, "По регионам", "?TAB1"));
        regionList_ = w_.addTree({""}, "?Q:BR");
        pru_ = w_.addCheck("Только изделия, подлежащие инвентарному учету", "?PRU");
        insert_ = w_.addButton("Добавить", "?BINS");
        change_ = w_.addButton("Изменить", "?BCHAN");
        delete_ = w_.addButton("Удалить", "?BDEL");
        w_.addLabel("ЛПУ", "?STRING1");
        findHospital_ = w_.addButton("Найти", "?BFIND1");
        w_.addLabel("МИ", "?STRING2");
        findDevice_ = w_.addButton("Найти", "?BFIND2");
        const int legend = w_.addLabel("Снят с баланса", "?STRING3");
        w_.setColours(legend, 0xFF);
        w_.into(0);
        w_.into(w_.addTab(sheet_, "По ведомствам", "?TAB2"));
        agencyList_ = w_.addTree({""}, "?Q:BR1");
        change1_ = w_.addButton("Изменить", "?BCHAN1");
        w_.addLabel("ЛПУ", "?STRING4");
        findHospital1_ = w_.addButton("Найти", "?BFIND3");
        w_.addLabel("МИ", "?STRING5");
        findDevice1_ = w_.addButton("Найти", "?BFIND4");
        pru1_ = w_.addCheck("Только изделия, подлежащие инвентарному учету", "?PRU1");
        w_.into(0);
        w_.into(w_.addTab(sheet_, "Подчиненность", "?TAB3"));
        subordination_ = w_.addTree({"", ""}, "?Q:SUB");
        w_.into(0);
        close_ = w_.addButton("Закрыть", "?CLOSE");
        w_.setTreeIcons(regionList_,
                        {"~BUL_B.BMP", "~Do3.ico", "~fold.bmp", "~foldop.bmp", "~pick.ico", "~Pick.ico"});
        w_.setTreeIcons(agencyList_,
                        {"~BUL_B.BMP", "~Do3.ico", "~fold.bmp", "~fold.ico", "~foldop.bmp", "~pick.ico"});

        // The trees keep references to the flag and to highlight_, so a later change of these
        // members reaches them without a call. The members must outlive the trees, which holds
        // because the tree pointers are declared last and destroyed first.
        regions_ =
            std::make_unique<EquipmentTree>(w_, regionList_, regionTreeShape(), onlyInventory_, highlight_);
        agencies_ =
            std::make_unique<EquipmentTree>(w_, agencyList_, agencyTreeShape(), onlyInventory1_, highlight_);
        // The tree by agencies gets no insert or delete button below, in line with its shape,
        // which opens cards only for a change.
        regions_->INS = insert_;
        regions_->CHA = change_;
        regions_->DEL = delete_;
        regions_->YESEXP = true;
        agencies_->CHA = change1_;
        agencies_->YESEXP = true;
        rt::currentBindings().bindVariable("PRU", pruText_);
        rt::currentBindings().bindVariable("PRU1", pru1Text_);
    }

    void run()
    {
        lib::WindowResizer resizer;
        resizer.Init(w_, 0, false);
        form_.Open(w_, regionList_);

        rt::Event ev;
        while (w_.next(ev)) {
            // The order matters: the form sees the event before the window's own handling, and the
            // trees come last, so a press that handle finishes never reaches them.
            resizer.TakeEvent(ev.number);
            form_.TakeEvent(ev);
            if (handle(ev))
                continue;
            regions_->TakeEvent(ev);
            // The refresh waits until the tree has finished with the event in which the device was
            // deleted. Only this tree deletes, so the other needs no such step.
            if (regions_->takeDetached())
                regions_->RefreshCurrent();
            agencies_->TakeEvent(ev);
        }
        regions_->Kill();
        agencies_->Kill();
        resizer.Kill();
    }

private:
    // The window's own events; true when the event ends here.
    bool handle(const rt::Event& ev)
    {
        if (ev.number == rt::event::NewSelection && ev.control == sheet_) {
            tabChosen();
            // False lets the event go on to the trees after the tab has been loaded.
            return false;
        }
        if (ev.number != rt::event::Accepted)
            return false;
        const int c = ev.control;
        if (c == close_) {
            form_.RS = 2;
            w_.close();
            return true;
        }
        if (c == insert_)
            regions_->beforeInsert();
        else if (c == delete_)
            regions_->beforeDelete();
        else if (c == pru_ || c == pru1_)
            filterChanged(c);
        else if (c == findHospital_)
            search(*regions_, *agencies_, c, regionLevel::Hospital, "AA1:NAME", 3);
        else if (c == findDevice_)
            search(*regions_, *agencies_, c, regionLevel::Device, DeviceExpression, 5);
        else if (c == findHospital1_)
            search(*agencies_, *regions_, c, agencyLevel::Hospital, "AA1:NAME", 4);
        else if (c == findDevice1_)
            search(*agencies_, *regions_, c, agencyLevel::Device, DeviceExpression, 7);
        else
            return false;
        // Insert and delete were only prepared above. Returning false passes the press to the
        // tree, which then works on the record and template just set; for the other buttons
        // handled here the work is done.
        return c != insert_ && c != delete_;
    }

    void tabChosen()
    {
        // A tab is read again at each selection, so changes made on another tab show up. The third
        // tab is no TreeBrowse and is filled directly, under the wait pointer.
        switch (w_.choice(sheet_)) {
        case 1:
            regions_->Reload();
            break;
        case 2:
            agencies_->Reload();
            break;
        case 3:
            w_.setPointer(rt::Window::Pointer::Wait);
            fillSubordination(w_, subordination_);
            w_.setPointer(rt::Window::Pointer::Arrow);
            break;
        default:
            break;
        }
    }

    void filterChanged(int c)
    {
        const bool on = w_.value(c) == "1";
        // The flag and its text for expressions are set together and before the refresh, because
        // the refresh reads the rows through them. Each check box affects its own tree only.
        if (c == pru_) {
            onlyInventory_ = on;
            pruText_ = on ? "1" : "0";
            regions_->RefreshCurrent();
        } else {
            onlyInventory1_ = on;
            pru1Text_ = on ? "1" : "0";
            agencies_->RefreshCurrent();
        }
    }

    // The search of one tree over a level; it clears the other tree's search.
    void search(lib::TreeBrowse& tree, lib::TreeBrowse& other, int button, int level,
                const std::string& expression, int highlight)
    {
        // One highlight level serves both trees, so only one search can be in force at a time. Its
        // number also tells the tree: 4 and 7 belong to the agencies, 5 to the devices of the
        // regions, although these stand on tree level 6.
        other.DFLT.clear();
        other.SFND.clear();
        other.LVLFND = 0;
        // The pressed button is left out because it is handed to the search dialog along with the
        // level and expression.
        for (int b : {findHospital_, findDevice_, findHospital1_, findDevice1_})
            if (b != button)
                w_.setColours(b, 0);
        // The rows are coloured as the search loads them.
        highlight_.level = highlight;
        tree.SearchDialog(button, level, expression);
        // An empty DFLT after the dialog means that no search is in force, so rows loaded later
        // must not be coloured.
        if (tree.DFLT.empty())
            highlight_.level = 0;
    }

    lib::UpdateForm& form_;
    rt::Window w_;
    int sheet_ = 0, regionList_ = 0, agencyList_ = 0, subordination_ = 0;
    int pru_ = 0, pru1_ = 0, insert_ = 0, change_ = 0, delete_ = 0, change1_ = 0;
    int findHospital_ = 0, findDevice_ = 0, findHospital1_ = 0, findDevice1_ = 0, close_ = 0;
    bool onlyInventory_ = false, onlyInventory1_ = false;
    std::string pruText_ = "0", pru1Text_ = "0"; // PRU and PRU1 for expressions
    EquipmentHighlight highlight_;
    std::unique_ptr<EquipmentTree> regions_, agencies_;
};

} // namespace

void TRREG()
{
    // The declaration order is needed: the window keeps a reference to the protocol's form, and
    // locals are destroyed in reverse, so the window goes first, then the tables, then the
    // protocol.
    lib::WindowProtocol protocol;
    WindowTables tables{"AA_R1", "AA_RO1", "AA1", "AA10", "AA11",     "AA15",      "AAA1",
                        "AAA15", "BB3",    "BB4", "DS1",  "S11OKOGU", "S23OKATOR", "S2OKATO"};
    EquipmentWindow window(protocol.form());
    window.run();
}

} // namespace region
