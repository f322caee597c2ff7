/*
 * Shows and edits what one product is linked to: a single device kind, areas of use with five
 * flags, and marked purposes. Window events enter through take, which sends button and box presses
 * to the editing methods and passes other events to the two lists. The current product is asked
 * for through a callback at the time of use, so the owner calls productChanged after moving to
 * another one. Data passes between the methods in the thread's shared record buffers: readBy fills
 * them, number reads them, and the list filters depend on what the lists' Read step left there.
 */
#include "catalogue/application_tab.h"
#include "catalogue/catalogue_records.h"

#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "data/tables/BB4.h"
#include "data/tables/BB6.h"
#include "data/tables/BB6P.h"
#include "data/tables/BB7.h"
#include "data/tables/BB7P.h"
#include "data/tables/DV.h"
#include "data/tables/DVHIST.h"
#include "data/tables/R1PROD.h"
#include "library/dictionary/mark_list.h"
#include "library/globals/globals.h"
#include "library/memtables/memory_table.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/list_icons.h"
#include "runtime/windows/window.h"

#include <array>
#include <string>

namespace catalogue {

namespace applicationTab {

// The position here is shared: Flags[i] belongs to list column i + 1, to the check box flags[i]
// and to the argument of toggleArea. Reordering one of them alone would show or write the wrong
// flag.
constexpr std::array<data::FieldHandle, 5> Flags = {BB6P::TYP1, BB6P::TYP2, BB6P::TYP3, BB6P::TYP4,
                                                    BB6P::TYP5};

// Reads by a key after setting its fields; a miss clears the buffer. True when found.
bool readBy(data::KeyHandle key, std::initializer_list<std::pair<data::FieldHandle, long>> values)
{
    rt::TableCopy& t = threadTableOf(data::TableHandle{key.table});
    // Clearing first keeps values of an earlier record out of key fields that the caller did not
    // name.
    t.record().clear();
    for (const auto& [field, value] : values)
        t.record().setInteger(field.index, value);
    if (t.get(key.index) == 0)
        return true;
    // The key values set above are still in the buffer after a failed read. Clearing them lets
    // callers treat a miss as a blank record, as toggleArea does when it adds one.
    t.record().clear();
    return false;
}

// The search results of the first memory table kept in the second while the kinds lookup runs
// its own searches, and put back afterwards.
class ParkedResults {
public:
    // Copies the rows aside before emptying the first table, so the lookup starts without the
    // results of the caller's search.
    ParkedResults()
    {
        lib::MemoryTable& first = lib::memoryTable(0);
        if (first.size() > 0) {
            lib::MemoryTable& second = lib::memoryTable(1);
            second.clear();
            for (std::size_t i = 0; i < first.size(); ++i)
                second.append(first.row(i));
        }
        first.clear();
    }
    // Runs on every way out of chooseKind, early returns included. Rows the lookup left in the
    // first table are dropped before the parked ones return.
    ~ParkedResults()
    {
        lib::MemoryTable& first = lib::memoryTable(0);
        lib::MemoryTable& second = lib::memoryTable(1);
        if (second.size() > 0) {
            first.clear();
            for (std::size_t i = 0; i < second.size(); ++i)
                first.append(second.row(i));
        }
        second.clear();
    }
    // A copy would put the rows back when it ended, possibly while the lookup was still using the
    // first table.
    ParkedResults(const ParkedResults&) = delete;
    ParkedResults& operator=(const ParkedResults&) = delete;
};

// The areas of use with the product's flags.
class AreaList final : public lib::ViewBrowse {
public:
    AreaList(rt::Window& w, lib::BrowseDescription d, std::function<long()> product)
        : ViewBrowse(w, threadTableOf(BB6::table), std::move(d)), product_(std::move(product))
    {
        // Registers the mark as icon 1 of the list, the number that CallBack gives to a set flag.
        rt::setListIcon(w, description().list, 1, lib::MarkIcon);
    }

    int CallBack(int code, int argument) override
    {
        if (code == lib::browseCode::Read) {
            // Joins the product's flag record to the area just read. An area without such a record
            // gets a blank BB6P buffer, so the flags of the previous row cannot show on this one.
            if (!readBy(BB6P::KSYS, {{BB6P::SYSMT, product_()}, {BB6P::NUM, number(BB6::NUM)}}))
                threadTableOf(BB6P::table).record().clear();
            return 2;
        }
        if (code == lib::browseCode::FillRow) {
            // Flags 1, 0, 1, 0, 0 put the mark into columns 1 and 3 and leave the other three
            // without an icon.
            for (std::size_t i = 0; i < Flags.size(); ++i)
                fillingRow().icon(int(i) + 1) = number(Flags[i]) != 0 ? 1 : 0;
            return 2;
        }
        return ViewBrowse::CallBack(code, argument);
    }

private:
    std::function<long()> product_;
};

// A purpose counts as marked through a BB7P record that pairs the product with the purpose's
// number; there are no separate flags as with the areas.
class PurposeList final : public lib::ViewBrowse {
public:
    PurposeList(rt::Window& w, lib::BrowseDescription d, std::function<long()> product)
        : ViewBrowse(w, threadTableOf(BB7::table), std::move(d)),
          marks(*this, {.linkTable = "BB7P",
                        .linkKey = "B7P:KSYS",
                        .setLink =
                            [product](rt::Record& link) {
                                // Both halves of the pair are read when the link is set, so the
                                // BB7 buffer must then hold the purpose being marked.
                                link.setInteger(BB7P::SYSMT.index, product());
                                link.setInteger(BB7P::NUM.index, number(BB7::NUM));
                            },
                        .erase = [] { return data::RIDelete(BB7P::table); }})
    {
        marks.showIcons(w, description().list, 1);
    }

    // Leaves the link lookup and the mark icon to marks, and other codes to the base class.
    int CallBack(int code, int argument) override
    {
        if (code == lib::browseCode::Read) {
            marks.read();
            return 2;
        }
        if (code == lib::browseCode::FillRow) {
            marks.fillRow();
            return 2;
        }
        return ViewBrowse::CallBack(code, argument);
    }

    // Public because the tab uses it directly: its filter asks marked(), and the mark button calls
    // toggle().
    lib::MarkList marks;
};

} // namespace applicationTab

using namespace applicationTab;

// The numbers are the window's control numbers, kept so that take can compare them with
// ev.control. The two lists are created last, since they need their controls to exist.
struct ApplicationTab::Lists {
    int kindName = 0, choose = 0, reset = 0, areas = 0, markLabel = 0, areasMarked = 0;
    std::array<int, 5> flags{};
    int purposes = 0, mark = 0, purposesMarked = 0;
    std::unique_ptr<AreaList> areaList;
    std::unique_ptr<PurposeList> purposeList;
};

ApplicationTab::ApplicationTab(rt::Window& w, int tab, std::function<long()> product,
                               std::function<void()> productsChanged)
    : w_(w), product_(std::move(product)), productsChanged_(std::move(productsChanged)),
      lists_(std::make_unique<Lists>())
{
    Lists& l = *lists_;
    // Controls added from here on go into the tab, until into(0) ends it.
    w.into(tab);
    w.addLabel("Вид:", "?KindLabel");
    w.sameLine();
    l.kindName = w.addLabel("", "?KindName");
    w.sameLine();
    l.choose = w.addButton("...", "?KindChoose");
    w.sameLine();
    l.reset = w.addButton("Сброс", "?KindReset");
    l.areas = w.addList({"Диагностика", "Лечение", "Профилактика", "Реабилитация", "Оборудование",
                         "Область применения", "Комментарий", "Код области применения"},
                        "?Areas");
    l.markLabel = w.addLabel("Отметить", "?AreaMarkLabel");
    const std::array<const char*, 5> captions = {"Диагностика", "Лечение", "Профилактика", "Реабилитация",
                                                 ""};
    for (std::size_t i = 0; i < captions.size(); ++i) {
        w.sameLine();
        // The boxes are named ?TYP1 to ?TYP5, in the same order as Flags.
        l.flags[i] = w.addCheck(captions[i], "?TYP" + std::to_string(i + 1));
    }
    l.areasMarked = w.addCheck("Только отмеченные", "?AreasMarked");
    l.purposes = w.addList({"Назначение", "Комментарий", "Код назначения"}, "?Purposes");
    l.mark = w.addButton("Отметить", "?PurposeMark");
    w.sameLine();
    l.purposesMarked = w.addCheck("Только отмеченные", "?PurposesMarked");
    w.into(0);

    lib::BrowseDescription a;
    a.list = l.areas;
    a.columns = {{BB6P::TYP1.index, "@s1", -1, [] { return std::string(); }, 0},
                 {BB6P::TYP2.index, "@s1", -1, [] { return std::string(); }, 0},
                 {BB6P::TYP3.index, "@s1", -1, [] { return std::string(); }, 0},
                 {BB6P::TYP4.index, "@s1", -1, [] { return std::string(); }, 0},
                 {BB6P::TYP5.index, "@s1", -1, [] { return std::string(); }, 0},
                 {BB6::NAME.index, "@s255"},
                 {BB6::COMM.index, "@s255"},
                 {BB6::NUM.index, "@n_6"}};
    // Replaces the field index of the five flag columns with -1, leaving them to their blank text
    // and the icon from FillRow instead of the stored number.
    for (int i = 0; i < 5; ++i)
        a.columns[std::size_t(i)].field = -1;
    a.orders = {{BB6::KNAME.index, BB6::NAME.index}};
    a.child = true;
    a.noUpdate = 1;
    a.popupUpdates = false;
    a.pageRows = 10;
    // With the box off, every area passes. With it on, the BB6P buffer must hold a record of this
    // product; a blank buffer after a miss has number 0 and fails. The lambda keeps this, one
    // reason why the tab cannot be copied.
    a.filter = [this] {
        return w_.value(lists_->areasMarked) != "1" ||
               (number(BB6P::NUM) != 0 && number(BB6P::SYSMT) == product_());
    };
    l.areaList = std::make_unique<AreaList>(w, a, product_);

    lib::BrowseDescription p;
    p.list = l.purposes;
    p.columns = {{BB7::NAME.index, "@s255"}, {BB7::COMM.index, "@s255"}, {BB7::NUM.index, "@n_6"}};
    p.orders = {{BB7::KNAME.index, BB7::NAME.index}};
    p.child = true;
    p.noUpdate = 1;
    p.popupUpdates = false;
    p.pageRows = 10;
    // Reaches the list through lists_, which is assigned after the list is built, so the filter
    // must not run from within PurposeList's constructor.
    p.filter = [this] {
        return w_.value(lists_->purposesMarked) != "1" || lists_->purposeList->marks.marked();
    };
    l.purposeList = std::make_unique<PurposeList>(w, p, product_);
}

ApplicationTab::~ApplicationTab() = default;

// The lists need no product passed in: they hold the callback and ask for the number again while
// refreshing.
void ApplicationTab::productChanged()
{
    showKind();
    lists_->areaList->Refresh();
    lists_->purposeList->Refresh();
}

void ApplicationTab::showKind()
{
    std::string name;
    // The order matters: the first read brings the product's DV record, whose kind number is then
    // the key of the second.
    if (readBy(DV::KSYSMT, {{DV::SYSMT, product_()}}) && readBy(BB4::KVID, {{BB4::V, number(DV::V)}}))
        name = std::string(rt::clip(threadTableOf(BB4::table).record().text(BB4::NAME.index)));
    // Set even when nothing was found, so the name of the previous product's kind does not stay on
    // screen.
    w_.setText(lists_->kindName, name);
}

bool ApplicationTab::take(const rt::Event& ev)
{
    Lists& l = *lists_;
    if (ev.number == rt::event::Accepted && ev.control != 0) {
        if (ev.control == l.choose) {
            chooseKind();
            return true;
        }
        if (ev.control == l.reset) {
            resetKind();
            return true;
        }
        for (std::size_t i = 0; i < l.flags.size(); ++i)
            if (ev.control == l.flags[i]) {
                toggleArea(int(i));
                return true;
            }
        // The box changes which rows pass the filter, so the list starts again from its beginning
        // instead of keeping its old position.
        if (ev.control == l.areasMarked) {
            l.areaList->ResetToStart();
            w_.select(l.areas);
            return true;
        }
        if (ev.control == l.purposesMarked) {
            l.purposeList->ResetToStart();
            w_.select(l.purposes);
            return true;
        }
        if (ev.control == l.mark) {
            // Away from the centre the press has no effect but still counts as handled.
            if (glo::atCentre())
                l.purposeList->marks.toggle();
            return true;
        }
    }
    // Both calls are made before the results are combined; written as one || expression, the
    // second list would miss events taken by the first.
    const bool areas = l.areaList->TakeEvent(ev) != 0;
    const bool purposes = l.purposeList->TakeEvent(ev) != 0;
    return areas || purposes;
}

// Changes the controls only. The methods that write check atCentre() themselves and do not depend
// on this having been called.
void ApplicationTab::levelRule()
{
    Lists& l = *lists_;
    w_.disable(l.choose);
    w_.disable(l.reset);
    for (int c : l.flags)
        w_.hide(c);
    w_.hide(l.markLabel);
    w_.hide(l.mark);
    for (int column = 1; column <= 4; ++column)
        w_.setColumnHidden(l.areas, column, true);
}

// The kind through the kinds lookup: a new kind sets the product's accounting mark from the kind,
// keeps the replaced kind in the history and replaces it, all of DV and DVHIST in one transaction.
void ApplicationTab::chooseKind()
{
    if (!glo::atCentre())
        return;
    // Declared before the first search, so the parked rows come back whichever return is taken.
    ParkedResults parked;
    const long product = product_();
    if (!readBy(R1PROD::KSYSMT, {{R1PROD::SYSMT, product}}))
        return;
    // 0 stands for a product without a kind, and later decides between adding a DV record and
    // changing the existing one.
    const long remembered = readBy(DV::KSYSMT, {{DV::SYSMT, product}}) ? number(DV::V) : 0;
    readBy(BB4::KVID, {{BB4::V, remembered}});
    // A miss has cleared the buffer, so the number is set again for the lookup to start from.
    threadTableOf(BB4::table).record().setInteger(BB4::V.index, remembered);
    auto& g = glo::thread();
    // The lookup gets its request and gives its answer through the thread's globals. RESPONSE is
    // reset first, so an old 1 cannot pass for a choice.
    g.REQUEST = glo::request::Select;
    g.RESPONSE = 0;
    lib::callProcedure("BRBB4Q1");
    if (g.RESPONSE != 1)
        return;
    // The lookup leaves the chosen kind in the BB4 buffer, from which both its number and its PRMI
    // mark are taken.
    const long chosen = number(BB4::V);
    if (chosen == remembered)
        return;
    const bool accounted = number(BB4::PRMI) != 0;
    rt::TableCopy& products = threadTableOf(R1PROD::table);
    // Read again because the lookup ran in between and the buffer may no longer hold this product.
    if (readBy(R1PROD::KSYSMT, {{R1PROD::SYSMT, product}})) {
        products.record().setInteger(R1PROD::PINV.index, accounted ? 1 : 0);
        products.put();
    }
    rt::TableCopy& kinds = threadTableOf(DV::table);
    rt::TableCopy& history = threadTableOf(DVHIST::table);
    rt::DataTransaction tx(kinds.session(), {&kinds, &history}, 1);
    if (tx.error() != 0)
        return;
    int error = 0;
    // If product 12 changes from kind 5 to 9, DVHIST gets 12 with kind 5 and the present day and
    // time, and the DV record (5, 12) becomes (9, 12). Without an earlier kind, (9, 12) is simply
    // added and no history is written.
    if (remembered != 0) {
        const long day = rt::today(), time = rt::clockNow();
        // The history key is product, day and time, so a second change at the same clock value
        // overwrites that entry instead of adding a duplicate.
        if (readBy(DVHIST::KSYSMT, {{DVHIST::SYSMT, product}, {DVHIST::D, day}, {DVHIST::T, time}})) {
            history.record().setInteger(DVHIST::V.index, remembered);
            history.put();
        } else {
            history.record().setInteger(DVHIST::SYSMT.index, product);
            history.record().setInteger(DVHIST::D.index, day);
            history.record().setInteger(DVHIST::T.index, time);
            history.record().setInteger(DVHIST::V.index, remembered);
            history.add();
        }
        // Looks up the exact pair of old kind and product. If it is gone, the error set below
        // prevents the commit.
        if (readBy(DV::KNUM, {{DV::V, remembered}, {DV::SYSMT, product}})) {
            kinds.record().setInteger(DV::V.index, chosen);
            error = kinds.put();
        } else {
            error = 1;
        }
    } else {
        kinds.record().clear();
        kinds.record().setInteger(DV::V.index, chosen);
        kinds.record().setInteger(DV::SYSMT.index, product);
        error = kinds.add();
    }
    if (error != 0 || tx.commit() != 0)
        return;
    // Reached only after a successful commit, so the product list is refilled from stored data.
    productsChanged_();
    showKind();
}

// "Сброс": the product's kind removed, without history; the accounting mark stays.
void ApplicationTab::resetKind()
{
    if (!glo::atCentre())
        return;
    const long product = product_();
    // The second read also places the DV record in the buffer, which is the one that erase deletes
    // below.
    if (!readBy(R1PROD::KSYSMT, {{R1PROD::SYSMT, product}}) || !readBy(DV::KSYSMT, {{DV::SYSMT, product}}))
        return;
    rt::TableCopy& kinds = threadTableOf(DV::table);
    rt::DataTransaction tx(kinds.session(), {&kinds}, 1);
    // The conditions run left to right: nothing is erased unless the transaction began, and
    // nothing is committed unless the erase succeeded.
    if (tx.error() != 0 || kinds.erase() != 0 || tx.commit() != 0)
        return;
    productsChanged_();
    showKind();
}

// A flag box: the flag of the selected area for the product set on a new record, else inverted and
// written, or the record deleted when no flag is left.
void ApplicationTab::toggleArea(int flag)
{
    AreaList& areas = *lists_->areaList;
    // FetchSelected must come before number(BB6::NUM), since it brings the selected area into the
    // buffer.
    if (!glo::atCentre() || areas.rows().empty() || !areas.FetchSelected())
        return;
    const long product = product_(), area = number(BB6::NUM);
    rt::TableCopy& marks = threadTableOf(BB6P::table);
    const int field = Flags[std::size_t(flag)].index;
    // A miss leaves a blank record, so the new one starts with the clicked flag alone.
    if (!readBy(BB6P::KSYS, {{BB6P::SYSMT, product}, {BB6P::NUM, area}})) {
        marks.record().setInteger(BB6P::SYSMT.index, product);
        marks.record().setInteger(BB6P::NUM.index, area);
        marks.record().setInteger(field, 1);
        marks.add();
    } else {
        marks.record().setInteger(field, marks.record().integer(field) != 0 ? 0 : 1);
        // Flags 1, 0, 1, 0, 0 with the first clicked become 0, 0, 1, 0, 0 and are written. Flags
        // 1, 0, 0, 0, 0 become all zero, so the record is erased and the area no longer counts as
        // marked.
        bool any = false;
        for (const data::FieldHandle f : Flags)
            any = any || marks.record().integer(f.index) != 0;
        rt::DataTransaction tx(marks.session(), {&marks}, 2);
        if (tx.error() == 0 && (any ? marks.put() : marks.erase()) == 0)
            tx.commit();
    }
    // Refreshed whatever the outcome, so the icons show what is stored and not the edited buffer.
    areas.Refresh();
}

} // namespace catalogue
