#include "reports/executor/run_output.h"

#include "reports/jobs/executor_queues.h"
#include "runtime/files/text_file.h"
#include "runtime/threads/program_thread.h"

namespace reports::executor {

RunOutput::RunOutput() = default;
RunOutput::~RunOutput() = default;

void RunOutput::clear()
{
    ColumnQueue.clear();
    HtmlColumns.clear();
    WritelnQueue.clear();
    settings = {};
    headers.clear();
    footers.clear();
    GRPRN.clear();
    GRP.clear();
    rowText.clear();
    rowKind.clear();
    rowFormats.clear();
    separator = "\t";
    excelFormats.clear();
    headerWritten = false;
    labelColumn = 0;
    label.clear();
    prnNO = 0;
    markingList = false;
    fileName.clear();
    file.reset();
}

RunOutput& runOutput()
{
    if (rt::currentThread())
        return rt::threadLocal<RunOutput>();
    thread_local RunOutput own;
    return own;
}

} // namespace reports::executor
