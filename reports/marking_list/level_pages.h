// One page of the records of a BROWSE level, read as the run reads the level: each record is the
// level's next accepted record (its filters apply and its LOOKUP lines run), forward or with the
// level's backward-reading flag, from the row at the page's edge. A level with a key is read by key
// value, a level without one through its view in the view's order; neither counts nor skips rows.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rt {
class TableCopy;
}

namespace reports::jobs {
struct LineQueueEntry;
struct LevelQueueEntry;
} // namespace reports::jobs

namespace reports::executor {
struct LevelReader;
}

namespace reports::marking {

// A row of the list.
struct MarkRow {
    std::string MARKP;          // "V" when the record's position is listed
    int MICON = 0;              // 1 when the record counts as marked
    std::vector<std::string> P; // _P1 .. _P10
    std::string BRPOS;          // the record's position (its row of the table)
    std::string place;          // its position in the level's reading order
};

class LevelPages {
public:
    using FillRow = std::function<void(MarkRow&)>;
    LevelPages(jobs::LineQueueEntry& line, executor::LevelReader& reader, jobs::LevelQueueEntry& level,
               int pageRows, FillRow fill);

    bool keyed() const;
    rt::TableCopy& table() const;
    // Opens the level's reading again with the filter (blank: none): 0 or the runtime's error. A
    // level without a key counts its records here.
    int reopen(const std::string& filter);
    long count() const { return count_; }

    // A page at the start, at the end, from the key values in the record buffer, or from a place
    // in the reading order (the page filled forward, the missing rows read backward, the row of
    // the record the page started from current).
    void top();
    void bottom();
    void atBuffer();
    void atPlace(const std::string& place);

    void scrollDown();
    void scrollUp();
    void pageDown();
    void pageUp();

    // Reads the record at a position (BRPOS) into the table's record buffer: 0 or the error.
    int readRecord(const std::string& position);
    // Walks every accepted record of the level from its start (for the invert flag's OK).
    void forEachRecord(const std::function<void(const std::string& position)>& each);

    std::vector<MarkRow> rows;
    int current = 0; // from 1; 0 when the page is empty
    int pageRows() const { return page_; }

private:
    void keyStart(bool end);
    bool next(bool backward);
    // Reads up to count rows from the positioning just made (or from the edge row's place, which
    // is not taken again); appended forward, inserted at the top backward, the far rows dropping
    // out of a full page. The rows read.
    int fill(bool backward, int count, const std::string& edge);
    void around(const std::function<void()>& position);
    void clearRows(); // the page emptied, its rows kept as spares

    jobs::LineQueueEntry& line_;
    executor::LevelReader& reader_;
    jobs::LevelQueueEntry& level_;
    int page_;
    FillRow fill_;
    long count_ = -1;
    // Rows that left the page, and the rows of a fill: their texts' storage serves the next fill.
    std::vector<MarkRow> spare_, read_;
};

} // namespace reports::marking
