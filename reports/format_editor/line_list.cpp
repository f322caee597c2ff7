/*
 * Carries out the editor's buttons on the list of job lines. A method takes the selected line
 * through currentLine, compares its clipped, upper-cased TYP, and either makes its change or
 * answers false with the list untouched. The selection counts from 1 and the vector from 0, so the
 * index of the selected line is current - 1. Additions all pass through insert, which holds the
 * limit, while duplicating, deleting and moving consult the opener and closer kinds to treat
 * blocks as pairs.
 */
#include "reports/format_editor/line_list.h"

#include "runtime/values/collation.h"
#include "runtime/values/text.h"

#include <algorithm>
#include <array>

namespace reports::format_editor {

namespace {

std::string typ(const JobLine& line)
{
    return rt::upperText(rt::clip(line.TYP));
}

bool opens(const JobLine& line, std::string_view block)
{
    return typ(line) == block;
}

// The kind that closes a block of that kind.
std::string_view closerOf(const JobLine& line)
{
    const std::string t = typ(line);
    return t == "SELECT" ? "END" : t == "IF" ? "ENDIF" : "";
}

std::string_view openerOf(const JobLine& line)
{
    const std::string t = typ(line);
    return t == "END" ? "SELECT" : t == "ENDIF" ? "IF" : "";
}

JobLine closing(std::string_view kind)
{
    JobLine end;
    end.TYP = std::string(kind);
    return end;
}

std::size_t countKind(const std::vector<JobLine>& lines, std::size_t from, std::size_t to,
                      std::string_view kind)
{
    return std::size_t(std::count_if(lines.begin() + std::ptrdiff_t(from), lines.begin() + std::ptrdiff_t(to),
                                     [&](const JobLine& l) { return opens(l, kind); }));
}

} // namespace

bool isKind(const JobLine& line, std::string_view kind)
{
    return typ(line) == kind;
}

std::string lineSel(const JobLine& line)
{
    const std::string t = typ(line);
    if (t == "END" || t == "IF" || t == "ENDIF" || t == "IFBREAK" || t == "IFCYCLE")
        return t;
    if (t == "SELECT")
        return rt::firstChars(line.PROG, 6);
    if (isHtmlLine(line))
        return "_" + rt::lowerText(t);
    return {};
}

bool isOperationLine(const JobLine& line)
{
    static constexpr std::array<std::string_view, 11> keywords = {"SEL", "BRO", "IF ", "IFB", "IFC", "END",
                                                                  "LOO", "GET", "FIL", "REC", "SQL"};
    // The head is padded to three characters, so a plain "IF" becomes "IF " and matches its
    // keyword, while "IFBREAK" matches "IFB" and "ENDIF" matches "END".
    const std::string head = rt::fixedString(typ(line), 3);
    return std::find(keywords.begin(), keywords.end(), head) != keywords.end();
}

bool isHtmlLine(const JobLine& line)
{
    return typ(line).starts_with("HTM");
}

std::string firstTextLine(std::string_view text)
{
    // Without a line break the search gives npos and substr returns the whole text.
    return std::string(text.substr(0, text.find_first_of("\r\n")));
}

bool LineList::insert(std::vector<JobLine> added)
{
    // The lines are taken together or not at all: a SELECT with its END fits at 253 lines (255),
    // but at 254 (256) both are refused.
    if (added.empty() || lines.size() + added.size() > jobs::MaxJobLines)
        return false;
    // Counted from 1, current is already the index just after the selected line; 0 gives the top.
    const std::size_t at = std::min(current, lines.size());
    lines.insert(lines.begin() + std::ptrdiff_t(at), added.begin(), added.end());
    current = at + 1;
    return true;
}

bool LineList::addField(const NameEntry& field)
{
    const std::string kind = rt::upperText(rt::clip(field.type));
    if (kind == "KEY" || kind == "KEYFIELD")
        return false;
    JobLine line;
    line.PROG = kind == "BLOB" ? "'" + field.call + "'" : field.call;
    line.DESCR = firstTextLine(field.description);
    line.TYP = field.type;
    line.FRM = field.picture;
    return insert({line});
}

bool LineList::addFormula(const std::string& formula)
{
    if (rt::clip(formula).empty())
        return false;
    JobLine line;
    line.TYP = "FORMULA";
    line.FRM = "@S20";
    line.DESCR = "?";
    line.PROG = formula;
    // An assignment starts out with the same "N" that switchNoView sets.
    if (formula.find(":=") != std::string::npos)
        line.NNO = "N";
    return insert({line});
}

bool LineList::duplicate()
{
    const JobLine* line = currentLine();
    if (!line || !openerOf(*line).empty())
        return false;
    // The line is copied before insert changes the vector it points into. A duplicated SELECT gets
    // a fresh END directly after it, so the new block is empty and lies inside the original one.
    std::vector<JobLine> added{*line};
    if (!closerOf(*line).empty())
        added.push_back(closing(closerOf(*line)));
    return insert(std::move(added));
}

std::size_t LineList::closingLine(std::size_t open) const
{
    const std::string opener = typ(lines[open]);
    const std::string_view closer = closerOf(lines[open]);
    // Counts nested blocks still open. For SELECT, SELECT, STRING, END, STRING, END and open = 0,
    // the inner SELECT raises it to 1, the first END lowers it to 0, and index 5 is the answer.
    std::size_t depth = 0;
    for (std::size_t i = open + 1; i < lines.size(); ++i) {
        if (opens(lines[i], opener)) {
            ++depth;
        } else if (opens(lines[i], closer)) {
            if (depth == 0)
                return i;
            --depth;
        }
    }
    return std::string::npos;
}

bool LineList::remove()
{
    const JobLine* line = currentLine();
    if (!line)
        return false;
    const std::size_t at = current - 1;
    if (!openerOf(*line).empty() && at != 0)
        return false;
    // The closing line lies below the opener, so erasing it first leaves the index at valid.
    if (!closerOf(*line).empty())
        if (const std::size_t end = closingLine(at); end != std::string::npos)
            lines.erase(lines.begin() + std::ptrdiff_t(end));
    lines.erase(lines.begin() + std::ptrdiff_t(at));
    // The selection keeps its place and so falls on the line that followed, or on the last line
    // when the end was removed.
    current = lines.empty() ? 0 : std::min(current, lines.size());
    return true;
}

bool LineList::moveUp()
{
    const JobLine* line = currentLine();
    if (!line || current == 1)
        return false;
    const std::size_t at = current - 1;
    // An end does not pass the only opener above it.
    if (const std::string_view opener = openerOf(*line);
        !opener.empty() && opens(lines[at - 1], opener) && countKind(lines, 0, at, opener) == 1)
        return false;
    std::swap(lines[at], lines[at - 1]);
    --current;
    return true;
}

bool LineList::moveDown()
{
    const JobLine* line = currentLine();
    if (!line || current == lines.size())
        return false;
    const std::size_t at = current - 1;
    // An opener does not pass the end below it when that end closes it.
    if (const std::string_view closer = closerOf(*line); !closer.empty() && opens(lines[at + 1], closer)) {
        // In SELECT, SELECT, END, END the second SELECT has two ends and no opener below it, so it
        // may pass and gives SELECT, END, SELECT, END. With a single END below, 1 equals 0 + 1 and
        // the move is refused.
        const std::size_t ends = countKind(lines, at + 1, lines.size(), closer);
        const std::size_t openers = countKind(lines, at + 1, lines.size(), typ(*line));
        if (ends == openers + 1)
            return false;
    }
    std::swap(lines[at], lines[at + 1]);
    ++current;
    return true;
}

bool LineList::switchNoView()
{
    JobLine* line = currentLine();
    if (!line || isKind(*line, "END"))
        return false;
    // NNO is shared with stepDistinct, so switching to "N" replaces a "D" or "d".
    line->NNO = line->NNO == "N" ? "" : "N";
    return true;
}

bool LineList::stepDistinct()
{
    JobLine* line = currentLine();
    if (!line || isKind(*line, "END") || isOperationLine(*line))
        return false;
    const std::string& n = line->NNO;
    // The cycle is blank or "N", then "D", "d" and blank again.
    line->NNO = n.empty() || n == "N" ? "D" : n == "D" ? "d" : "";
    return true;
}

bool LineList::setTotal(char rule, char letter)
{
    JobLine* line = currentLine();
    if (!line || isOperationLine(*line))
        return false;
    std::string& own = rule == 'T' ? line->TR : line->SR;
    std::string& other = rule == 'T' ? line->SR : line->TR;
    const std::string wanted(1, letter);
    if (own == wanted) {
        own.clear();
        return true;
    }
    own = wanted;
    // "A" and "B" may stand in one rule while the other holds either of them; any other letter
    // tolerates only the same letter. With TR = "A", pressing "B" for SR keeps TR, but pressing
    // "T" for SR clears it.
    const bool placement = letter == 'A' || letter == 'B';
    const bool otherKept = placement ? (other == "A" || other == "B") : other == wanted;
    if (!otherKept)
        other.clear();
    return true;
}

} // namespace reports::format_editor
