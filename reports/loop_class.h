// The loop that formulas keep across calls (the class "LOOP" of AnyCLS): "USE" names the tables
// (the loop walks the first), the settings give a stop condition, a row filter, the view's filter
// and order, and every "NEXT" reads the next row that passes, until "33".
//
//   AnyCLS('walk', 'INIT', 'LOOP')
//   AnyCLS('walk', 'EXE', 'USE AA15')
//   AnyCLS('walk', 'EXE', 'INIT STOP:=AA15:PR1=''9'';FILTER:=AA15:IDMTC=''''')
//   AnyCLS('walk', 'EXE', 'NEXT')   -- '' while a row was read, then "33"
//   AnyCLS('walk', 'KILL', '')
//
// While the loop runs, the job state's COUNT follows the rows that passed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/directory/current_table.h"
#include "reports/class_instances.h"

namespace rt {
class DataView;
}

namespace reports {

class LoopCLS : public ClassInstance {
public:
    LoopCLS();
    ~LoopCLS() override; // gives the opened table back
    LoopCLS(const LoopCLS&) = delete;
    LoopCLS& operator=(const LoopCLS&) = delete;

    // The word upper-cased and compared whole: NEXT, INIT, STOP, FILTER, VFILTER, ORDER, GROUP,
    // USE, CLOSE; any other word leaves its message in ERR and gives ''.
    std::string operate(std::string_view op, std::string_view parameter) override;

    std::uint8_t OP = 0;                  // 1 once the table is open and its view set up
    std::vector<data::CurrentTable> QSEL; // the tables named by USE; the loop walks the first
    std::int32_t ABSPOS = 0;              // rows that passed the row filter
    std::int32_t COUNT = 0;               // rows read
    std::string STOPFLT;                  // the loop ends at the first row for which it is true
    std::string NEXTFLT;                  // rows for which it is false are passed over
    std::string VIEWFLT;                  // the view's own filter
    std::string ORDERBY;                  // the view's order ("+AA15:IDMT,-AA15:DT")
    std::string GROUPBY;                  // kept and given back, read by nothing

private:
    std::string next();
    std::string settings(std::string_view text);
    std::string use(std::string_view table);
    bool start();
    std::string finish();

    std::unique_ptr<rt::DataView> view_;
    std::string opened_; // the label of the table opened for the loop
    bool ended_ = false; // the view was closed after it was open: every NEXT answers "33"
};

// Makes the class "LOOP" known to AnyCLS (false: takes it out again).
void registerLoopClass(bool known);

} // namespace reports
