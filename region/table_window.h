// The shape of the equipment tables' windows written as code: the table's rows (list "?Q:BR"), a
// dictionary to add from ("?Q:BR:1") and, where there is one, the details of the selected row
// ("?Q:BR:2"), with the window's own buttons. "Закрыть" puts the selected row into its table's
// buffer; however the window closes, its caller is told it completed (GLO:RESPONSE 1).
#pragma once

#include "data/table_handle.h"
#include "library/browse/view_browse.h"

#include <functional>
#include <memory>
#include <string>

namespace rt {
class Record;
struct Event;
class Window;
} // namespace rt

namespace region {

class TableWindow {
public:
    explicit TableWindow(rt::Window& w) : w_(w) {}
    virtual ~TableWindow();
    TableWindow(const TableWindow&) = delete;
    TableWindow& operator=(const TableWindow&) = delete;

    // Every event of the window; true when it is to close.
    bool take(const rt::Event& ev);
    bool chosen() const { return true; }

protected:
    // A button of the window's own: true when it was one.
    virtual bool pressed(int control) = 0;
    virtual void followRow() = 0;  // a new selected row of the table's rows
    virtual void followDetail() {} // a new selected row of the details

    // "Только подлежащие учету" (?PR, bound as PR for formulas): while it is ticked, the rows and
    // the dictionary show only device kinds subject to accounting.
    void addCountedCheck();
    bool onlyCounted() const;

    // The list's selected row read into its table's buffer: false when it has none.
    static bool selected(lib::ViewBrowse& list) { return !list.rows().empty() && list.FetchSelected(); }
    // Whether a record exists with the key values fill puts into its table's cleared buffer; the
    // buffer is kept as it was.
    static bool exists(data::KeyHandle key, const std::function<void(rt::Record&)>& fill);
    // The list moved to the record read by the key from the values fill puts into the cleared
    // buffer; the list stays where it is when there is none.
    static void locate(lib::ViewBrowse& list, data::KeyHandle key,
                       const std::function<void(rt::Record&)>& fill);
    // The selected row of the list deleted through its table's delete routine after the user agreed
    // to the question (captioned "Подтвердите"); false when nothing was deleted.
    static bool deleteAsked(lib::ViewBrowse& list, data::TableHandle table, const std::string& question);
    static void fixedList(lib::BrowseDescription& d);

    rt::Window& w_;
    int close_ = 0;
    std::unique_ptr<lib::ViewBrowse> rows_, dictionary_, details_;

private:
    int counted_ = 0;
    std::string countedText_ = "0";
};

} // namespace region
