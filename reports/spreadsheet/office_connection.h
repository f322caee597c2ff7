// The spreadsheet application that formulas drive: a bridge program (calc_bridge.py, beside the
// program) that runs a headless office process of its own and answers requests on the
// spreadsheet's objects, one line each way.
//
// A request is a property read, a property write or a method call, each named by its path as the
// formulas write it ("Application.Cells(2,3).Value"). A request that gets no answer within the
// time-out counts as failed and ends the bridge and its office process: the connection is then
// dead, and its owner starts a fresh one when it next opens a workbook. A connection ends with its
// object; every connection still running is ended at program end (endAllConnections), and the
// bridge ends its office process by itself when the program goes away.
//
// Waiting for an answer yields to the other program threads when called on one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reports::spreadsheet {

struct OfficeRequest {
    enum Kind { Get, Set, Call };
    Kind kind = Call;
    std::string path;
    std::string value; // Set only
};

class OfficeConnection {
public:
    OfficeConnection();
    ~OfficeConnection(); // ends the bridge and its office process
    OfficeConnection(const OfficeConnection&) = delete;
    OfficeConnection& operator=(const OfficeConnection&) = delete;

    // Starts the bridge and its office process; false when either cannot start (no office
    // program, no bridge, no answer within the start time-out).
    bool start();
    bool alive() const;

    // The property's value; nothing when the read failed.
    std::optional<std::string> get(std::string_view path);
    bool set(std::string_view path, std::string_view value);
    bool call(std::string_view path);
    // The requests run inside the bridge in one round trip: the number of those that failed, or
    // -1 when the batch got no answer.
    int batch(const std::vector<OfficeRequest>& requests);

    // Ends the bridge and its office process (the office closes its workbooks without saving).
    void end();

private:
    struct Process;
    std::optional<std::string> ask(const std::string& line, bool& ok);
    std::unique_ptr<Process> process_;
};

// A text inside a request's double quotes (a double quote in it doubled).
std::string requestQuoted(std::string_view text);

// The bridge program; empty: calc_bridge.py in the program's folder.
void setBridgeScript(std::string path);
// The time-outs in milliseconds of one request and of the office's start (tests shorten them).
void setRequestTimeout(int milliseconds);
void setStartTimeout(int milliseconds);
// The office program the bridge runs: soffice or libreoffice on PATH; empty when there is none.
std::string officeProgram();
// Ends every connection still running (at program end).
void endAllConnections();
// The number of connections whose bridge runs.
int runningConnections();

} // namespace reports::spreadsheet
