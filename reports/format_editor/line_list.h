// The format editor's list of job lines and what its buttons do to it: adding fields, formulas and
// operations, duplicating, deleting, moving, the column switches NNO and the total rules. Every
// operation keeps a job within 255 lines and every "SELECT" paired with a following "END", every
// "IF" with a following "ENDIF"; an operation that is not allowed for the current line does nothing
// and answers false.
#pragma once

#include "library/stores/settings_store.h"
#include "reports/jobs/job_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace reports::format_editor {

using jobs::JobLine;

// One entry of a name list: the name (`call`), description, type (a field's type or an operation's
// kind) and picture, as the formula editor's name lists hold them.
using NameEntry = lib::FormulaName;

// The kind shown in the list's first column: TYP for "END", "IF", "ENDIF", "IFBREAK", "IFCYCLE";
// the operation word ("SELECT" or "BROWSE") for a "SELECT" line; "_" and the kind in lower case for
// an HTML line; else blank.
std::string lineSel(const JobLine& line);
// Operation and condition lines, told from output columns by the first three characters of TYP.
bool isOperationLine(const JobLine& line);
bool isHtmlLine(const JobLine& line);
bool isKind(const JobLine& line, std::string_view typ);

// The first line of a text, up to its first carriage return or line feed.
std::string firstTextLine(std::string_view text);

class LineList {
public:
    std::vector<JobLine> lines;
    std::size_t current = 0; // the selected line from 1; 0 none

    JobLine* currentLine() { return current >= 1 && current <= lines.size() ? &lines[current - 1] : nullptr; }
    // Inserts the lines after the current one (at the top when there is none) and makes the first
    // of them current; nothing when the list would grow beyond 255 lines.
    bool insert(std::vector<JobLine> added);

    // "ADD  NEW  FIELD": keys are refused; a BLOB field is named in apostrophes.
    bool addField(const NameEntry& field);
    // "ADD  new  FORMULA" with the formula written: a blank one adds nothing.
    bool addFormula(const std::string& formula);
    bool duplicate();
    // A "SELECT" or "IF" line goes with the "END" or "ENDIF" that closes it (counting the blocks
    // nested inside); an "END" or "ENDIF" only as the first line; any other line alone.
    bool remove();
    bool moveUp();
    bool moveDown();
    // "NoView" and "Разные".
    bool switchNoView();
    bool stepDistinct();
    // The total buttons: rule 'T' (TR, the TOTAL row) or 'S' (SR, the SUBTOTAL rows), letter 'T',
    // 'R', 'A' or 'B'. A second press of the same button clears the letter.
    bool setTotal(char rule, char letter);

private:
    // The index of the line that closes the block opened at index `open`; npos when none.
    std::size_t closingLine(std::size_t open) const;
};

} // namespace reports::format_editor
