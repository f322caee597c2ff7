// The condition builder: one or two conditions per field, edited in place, joined with "and".
#include "library/search/search_dialogs.h"

#include "library/browse/queue_browse.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/text_window.h"
#include "library/functions/shared_functions.h"
#include "library/search/answer_buttons.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>

namespace lib {

namespace {

// A literal of both languages.
std::string quoted(std::string_view text)
{
    return textLiteral(text);
}

// Looks at the character after the "@": "@S20" is text and "@N8" is not. A missing or
// one-character picture counts as text, so its value will be quoted.
bool textPicture(const std::string& picture)
{
    return picture.size() < 2 || picture[1] == 'S' || picture[1] == 's';
}

// A value as the condition writes it.
std::string conditionValue(const std::vector<std::string>& row, const std::string& operation,
                           const std::string& typed, bool sql)
{
    const std::string& type = row[queryColumn::SqlType];
    const std::string picture(rt::clip(row[queryColumn::Picture]));
    const std::string value(rt::clip(typed));
    // The type is tested before the picture, so a date column never reaches the number or text
    // rules below. In a formula the date stays the quoted typed text.
    if (type == "7" || type == "135") {
        if (!sql)
            return quoted(value);
        // For SQL the typed text is read as a day and written anew, so only the day goes into the
        // condition: between "#" for type "7", between quotes for "135".
        const std::string day = rt::deformatValue(value, "@D6.b");
        if (type == "7")
            return "#" + rt::formatValue(day, "@D02-b") + "#";
        return "'" + rt::formatValue(day, "@D10-b") + "'";
    }
    if (!textPicture(picture)) {
        // Written as typed only when it is a plain number; anything else becomes a text literal,
        // so that typed text cannot become a part of the expression.
        const bool plain = rt::textToDouble(value).has_value() &&
                           value.find_first_not_of("0123456789.-+") == std::string::npos;
        return plain ? value : quoted(value);
    }
    // A formula's Like gets a closing star, so "Ив" becomes "Ив*" and matches beginnings; "Ив*"
    // stays as it is. The star is added before quoting, to stand inside the literal. For SQL
    // nothing is added.
    std::string text = value;
    if (!sql && rt::upperText(operation) == "LIKE" && (text.empty() || text.back() != '*'))
        text += '*';
    return quoted(text);
}

// Accepts either form of an operation, because the dialog puts the stored form back into the cell:
// "> больше" and ">" both give ">". The comparison is exact apart from clipping; a blank or
// unknown text gives nullptr. The pointer refers to a string literal and stays valid.
const char* storedOperation(const std::string& cell)
{
    const std::string c(rt::clip(cell));
    for (const QueryOperation& op : queryOperations())
        if (c == op.shown || c == op.stored)
            return op.stored;
    return nullptr;
}

} // namespace

const std::vector<QueryOperation>& queryOperations()
{
    static const std::vector<QueryOperation> ops = {
        {"= равно", "="},  {"<> не равно", "<>"}, {"> больше", ">"}, {">= больше =", ">="},
        {"< меньше", "<"}, {"<= меньше =", "<="}, {"Текст", "Like"},
    };
    return ops;
}

std::string QueryExpression(const QueryRows& rows, std::string_view sqlPrefixText)
{
    // Without a "|" find gives npos, and substr then takes the whole text.
    const std::string_view prefix = sqlPrefixText.substr(0, sqlPrefixText.find('|'));
    const bool sql = !rt::clip(prefix).empty();
    std::string expression;
    for (const auto& original : rows) {
        std::vector<std::string> row = original;
        // Pads a short row with empty texts, so that every column index below is valid; the
        // caller's row is untouched, as this is a copy.
        row.resize(queryColumn::Count);
        const std::string field(rt::clip(row[queryColumn::Field]));
        if (field.empty())
            continue;
        // The two pairs are independent: the second counts even when the first is empty.
        for (int pair = 0; pair < 2; ++pair) {
            const std::string& opCell =
                row[std::size_t(pair == 0 ? queryColumn::Operation1 : queryColumn::Operation2)];
            const std::string& value =
                row[std::size_t(pair == 0 ? queryColumn::Value1 : queryColumn::Value2)];
            const char* op = storedOperation(opCell);
            // A half-filled pair, an operation without a value or the reverse, adds nothing.
            if (!op || rt::clip(value).empty())
                continue;
            // For the field KOD with picture "@N8", "> больше" 5 and "<= меньше =" 9, the pairs
            // give "(KOD > 5) and (KOD <= 9)".
            const std::string condition =
                "(" + field + " " + op + " " + conditionValue(row, op, value, sql) + ")";
            expression += expression.empty() ? condition : " and " + condition;
        }
    }
    // An empty expression is returned without the prefix, so that a query with no conditions stays
    // an empty text.
    if (sql && !expression.empty()) {
        // Runs over the finished expression, values included, but before the prefix is joined, so
        // a "*" in the prefix survives.
        std::replace(expression.begin(), expression.end(), '*', '%');
        return std::string(rt::clip(prefix)) + " " + expression;
    }
    return expression;
}

namespace {

// The builder's list: columns 3 to 6 are edited in place, the operations from a drop list.
class ConditionList final : public QueueBrowse {
public:
    ConditionList(const QueryRows& rows) : rows_(rows) {}
    int CallBack(int column) override
    {
        // List columns count from 1, while queryColumn counts from 0: column 3 is Operation1 and
        // column 6 is Value2.
        if (column < 3 || column > 6)
            return 0;
        ED1.HE.clear();
        ED1.DRP.clear();
        if (column == 3 || column == 5) {
            // Builds "LIST(|= равно|<> не равно|...)", with a bar before each choice, the first
            // included.
            std::string kind = "LIST(";
            for (const QueryOperation& op : queryOperations())
                kind += std::string("|") + op.shown;
            ED1.FMU = kind + ")";
            ED1.FM = "@S20";
            return 1;
        }
        // The choice is raised to at least 1 before subtracting, as 0 - 1 would turn into a huge
        // unsigned index. The list must keep the order of rows_, since the picture is found by
        // position.
        const std::size_t row = std::size_t(std::max(1, ED1.window->choice(ED1.LBL)) - 1);
        const std::string picture =
            row < rows_.size() ? std::string(rt::clip(rows_[row][queryColumn::Picture])) : "";
        // Cleared so that the drop list of an operation cell is not carried over to a value cell.
        ED1.FMU.clear();
        ED1.FM = textPicture(picture) ? "@S20" : picture;
        return 1;
    }

private:
    const QueryRows& rows_;
};

} // namespace

std::string QueryBuilderDialog(std::string* result, const QueryRows& callerRows,
                               std::string_view sqlPrefixText)
{
    if (RuntimeOnly(3))
        return {};
    const std::string prefix(rt::clip(sqlPrefixText.substr(0, sqlPrefixText.find('|'))));
    QueryRows rows;
    for (auto row : callerRows) {
        // Padding to the full column count also makes the copy of the first six cells below valid.
        // Rows without a field are dropped here, before the shown list is made, so both lists have
        // the same indexes.
        row.resize(queryColumn::Count);
        if (!rt::clip(row[queryColumn::Field]).empty())
            rows.push_back(std::move(row));
    }
    QueueRows shown;
    for (const auto& row : rows)
        shown.emplace_back(row.begin(), row.begin() + 6);

    rt::Window w("Создание логического выражения (Запроса)");
    const int list =
        w.addList({"Поле", "Наименование", "Операция 1", "Значение1", "Операция 2", "Значение2"}, "?List");
    const int counter = w.addLabel("", "?Counter");
    w.addLabel(prefix.empty() ? "Текст *" : "Текст %,_,[а-д,я]", "?Hint");
    AnswerButtons buttons(w, result);
    w.alert(rt::key::Esc);

    ConditionList conditions(rows);
    conditions.Init(w, list, shown, {});
    auto showCounter = [&] {
        w.setText(counter, "Стр:" + std::to_string(std::max(0, w.choice(list))) + " из " +
                               std::to_string(shown.size()));
    };
    // The edited cells back into the rows; an operation is kept as the text it stores.
    auto collect = [&] {
        // Pairs the two lists by index, so neither may be reordered alone. An operation that is
        // not recognized becomes blank, and its pair then drops out of the expression.
        for (std::size_t r = 0; r < rows.size() && r < shown.size(); ++r)
            for (int c = queryColumn::Operation1; c <= queryColumn::Value2; ++c) {
                std::string cell = shown[r][std::size_t(c)];
                if (c == queryColumn::Operation1 || c == queryColumn::Operation2) {
                    const char* op = storedOperation(cell);
                    cell = op ? op : "";
                    shown[r][std::size_t(c)] = cell;
                }
                rows[r][std::size_t(c)] = cell;
            }
    };

    // A modal dialog that builds one expression: its loop stays hand-written, as it only waits for the
    // answer.
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == rt::event::OpenWindow) {
            if (!shown.empty())
                w.setChoice(list, 1);
            showCounter();
        }
        // Edits are collected before the buttons are handled, and the list is redrawn because
        // collect() may have shortened an operation, such as "> больше" to ">".
        if (conditions.TakeEvent(ev)) {
            collect();
            conditions.Display();
        }
        if (ev.control == list)
            showCounter();
        if (ev.number != rt::event::Accepted)
            continue;
        if (ev.control == buttons.test) {
            collect();
            MsgBX(QueryExpression(rows, prefix), "Поисковое выражение");
        } else if (ev.control == buttons.find) {
            collect();
            buttons.answer(QueryExpression(rows, prefix));
        } else {
            // Handles the two remaining buttons; for another control it returns false and the loop
            // simply goes on.
            buttons.ends(ev.control);
        }
    }
    return buttons.answered();
}

} // namespace lib
