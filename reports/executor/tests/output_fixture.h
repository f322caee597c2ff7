// Tests of the run output on hand-made queues: a job's lines loaded as the preparation loads them,
// columns numbered, one SELECT level over records that the test puts into the _MEMORY_ buffer one
// after another (M_1, M_2, ...), and the output file read back line by line.
#pragma once

#include "library/stores/settings_store.h"
#include "library/testing/data_folder.h"
#include "reports/executor/groups.h"
#include "reports/executor/job_time_names.h"
#include "reports/executor/run_output.h"
#include "reports/formula_state.h"
#include "reports/jobs/executor_queues.h"
#include "reports/jobs/job_file.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/bindings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace reports::executor::testing {

// An output column: its formula, flags and picture.
inline jobs::JobLine column(std::string prog, std::string descr = {}, std::string tr = {}, std::string sr = {},
                            std::string nno = {}, std::string lfcol = {})
{
    jobs::JobLine l;
    l.PROG = std::move(prog);
    l.DESCR = std::move(descr);
    l.TR = std::move(tr);
    l.SR = std::move(sr);
    l.NNO = std::move(nno);
    l.LFCOL = std::move(lfcol);
    return l;
}

inline jobs::JobLine lineOfKind(std::string typ, std::string prog = {})
{
    jobs::JobLine l;
    l.TYP = std::move(typ);
    l.PROG = std::move(prog);
    return l;
}

// A group definition in its stored layout.
inline std::string groupText(std::string numcol, std::string itogo, std::string expitogo = {})
{
    return rt::fixedString(numcol, 2) + "  " + rt::fixedString(itogo, 100) + expitogo;
}

using Record = std::vector<std::string>; // M_1, M_2, ...

// The lines of a file written by the output, from Windows-1251.
inline std::vector<std::string> fileLines(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = rt::cp1251ToUtf8(bytes.str());
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    if (from < text.size())
        lines.push_back(text.substr(from));
    return lines;
}

// The job: top-level lines, then a SELECT over the records with the given key components
// (M_1, M_2, ...: KBRK is one less) and its group definitions, the block's lines and END.
struct OutputJob {
    std::vector<jobs::JobLine> top;
    int keys = 1;
    std::vector<std::string> groups; // whole SELECT, then per key component
    std::vector<jobs::JobLine> block;
    bool html = false;
    bool headerFirst = false; // as when headers are always written
    jobs::GrFuncBlock settings{};
    std::vector<jobs::HeadEntry> headers{}, footers{};
};


class RunOutputTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp();
        supplyRunFunctions(true);
        glo::process().PATHTEMP = folder;
        lib::setStoreBases(folder + "app", folder + "app");
    }
    void TearDown() override
    {
        supplyRunFunctions(false);
        glo::process().PATHTEMP.clear();
        lib::setStoreBases({}, {});
        tearDown();
    }

    // Runs body on a program thread with the vocabulary bound.
    static void withRun(const std::function<void()>& body)
    {
        onThread([&] {
            rt::Bindings scope;
            rt::CurrentBindingsScope installed{scope};
            BindJobNames();
            body();
            runOutput().clear();
            releaseFormulaBindings(formulaState());
        });
    }

    // Loads and prepares the job as the preparation pass does, opens its level and runs the
    // records through it: breaks, columns, rows, the level's totals, then the end of the output.
    // Returns the output file's name.
    static std::string run(const OutputJob& job, const std::vector<Record>& records)
    {
        prepare(job);
        jobs::ExecutorQueues& q = jobs::executorQueues();
        lib::JobState& state = lib::jobState();
        jobs::BlockQueueEntry& block = q.BlockQueue[1];
        jobs::LevelQueueEntry level;
        level.SEL = 2;
        q.LevelQueue.push_back(level);
        state.NS = 2;
        ClearBlockTexts(block);
        if (job.headerFirst)
            WriteHeader();
        if (!rt::clip(job.settings.HTMLONLY).empty())
            OpenOutput();
        for (const Record& r : records) {
            MemoryRecord& m = formulaState().memory[0];
            for (std::size_t i = 0; i < r.size(); ++i)
                m.text[i] = r[i];
            ++state.COUNTER[1];
            state.COUNT = state.COUNTER[1];
            DetectBreak(block);
            for (const int line : block.KDC.numbers()) {
                state.NC = line;
                const jobs::LineQueueEntry& l = q.LineQueue[std::size_t(line - 1)];
                if (rt::clip(l.TYP).empty())
                    EvalColumn(block, line);
                else if (rt::clip(l.TYP).starts_with("HTML"))
                    WriteHtmlLine(line);
            }
            WriteRecordRow();
            ++block.GCOUNT[std::size_t(block.KBRK)];
        }
        WriteTotals(block);
        q.LevelQueue.pop_back();
        state.NS = 1;
        if (!runOutput().GRPRN.empty())
            WriteRecordRow();
        CloseOutput();
        return runOutput().fileName;
    }

    static void prepare(const OutputJob& job)
    {
        std::vector<jobs::JobLine> lines = job.top;
        jobs::JobLine select = lineOfKind("SELECT", "SELECT(_MEMORY_)");
        lines.push_back(select);
        lines.insert(lines.end(), job.block.begin(), job.block.end());
        lines.push_back(lineOfKind("END"));
        jobs::ExecutorQueues& q = jobs::executorQueues();
        jobs::LoadJobLines(q, jobs::encodeJobLines(lines));
        RunOutput& out = runOutput();
        out.clear();
        out.settings = job.settings;
        out.headers = job.headers;
        out.footers = job.footers;
        lib::JobState& state = lib::jobState();
        state.clear();
        state.YESHTML = job.html ? 1 : 0;
        state.NFM = "9.1.1";
        state.NS = 1;
        state.COUNTER[0] = 1;
        state.COUNT = 1;
        int last = 0;
        for (std::size_t i = 0; i < q.LineQueue.size(); ++i) {
            jobs::LineQueueEntry& l = q.LineQueue[i];
            AddColumn(l);
            const std::string_view typ = rt::clip(l.TYP);
            if (typ == "SELECT") {
                for (int k = 1; k <= job.keys; ++k)
                    l.QC.push_back({" ", "+", "M_" + std::to_string(k), "", {}});
                continue;
            }
            if (typ == "END")
                continue;
            if (typ.starts_with("HTML")) {
                if (l.NNO.empty())
                    l.NNO = "n";
            } else if (!(l.NNO == "N" && l.TR.empty() && l.SR.empty())) {
                const long lfcol = lib::textNumber(l.LFCOL);
                l.NCOL = std::int16_t(lfcol < 1 ? last + lfcol + 1 : lfcol);
                state.COLUMNS = std::max(state.COLUMNS, l.NCOL);
                last = l.NCOL;
            }
            ParseColumnItems(int(i + 1), l.SVAL);
        }
        jobs::BlockQueueEntry& block = q.BlockQueue[1];
        block.SORTS = std::int16_t(job.keys);
        block.KBRK = std::int16_t(job.keys - 1);
        block.QIT = std::make_shared<jobs::GroupDefinitions>();
        for (int g = 0; g <= block.KBRK; ++g)
            block.QIT->entries.push_back(
                jobs::readGroupDefinition(std::size_t(g) < job.groups.size() ? job.groups[std::size_t(g)] : "", g == 0));
        q.LevelQueue.clear();
        jobs::LevelQueueEntry top;
        top.SEL = 1;
        q.LevelQueue.push_back(top);
    }
};

} // namespace reports::executor::testing
