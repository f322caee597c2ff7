// The SQL dialog "Ввод выражения": an SQL statement with its connection, cursor options and filter,
// inserts from the name lists, and its tests. While it is open the thread runs in test mode 1.
#include "reports/operation_dialogs/dialog_support.h"
#include "reports/operation_dialogs/operation_dialogs.h"
#include "reports/operation_dialogs/operation_text.h"

#include "data/application_tables.h"
#include "library/dialogs/date_dialogs.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/message_function.h"
#include "library/dialogs/text_window.h"
#include "library/forms/described_window.h"
#include "library/functions/shared_functions.h"
#include "library/sql/ado_recordset.h"
#include "library/sql/connection_string.h"
#include "library/startup/start_app.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

namespace reports {

namespace {

using lib::FieldKind;
using namespace opdlg;

// Has to match the statement limit in writeSqlText; a larger value here would let the window take
// text that is cut on OK.
constexpr std::size_t StatementChars = 6000;
constexpr const char* Crlf = "\r\n";

// The configured server as the dialog shows it: the elements of SERVER after the server itself,
// without the password (the fourth element).
std::string shownServer()
{
    const std::vector<std::string> e = splitParts(rt::clip(lib::startupGlobals().SERVER), ",");
    std::string shown;
    // Takes the second and third elements only: "a,b,c,d" shows "b,c". Raising the bound would put
    // the password on the screen.
    for (std::size_t i = 1; i < e.size() && i < 3; ++i)
        shown += (i > 1 ? "," : "") + std::string(rt::clip(e[i]));
    return shown;
}

// The names given here are the keys by which bind(), actions() and ctl() find the controls, so a
// renamed control has to be renamed there too.
lib::WindowDescription sqlWindow()
{
    const auto entry = [](const char* prompt, const char* name, const char* picture, bool beside = false) {
        return lib::FormField{.prompt = prompt, .picture = picture, .name = name, .beside = beside};
    };
    const auto button = [](const char* caption, const char* name, bool beside = true) {
        return lib::FormField{.prompt = caption, .kind = FieldKind::Button, .name = name, .beside = beside};
    };
    const auto label = [](const char* text, const char* name, bool beside = true) {
        return lib::FormField{.prompt = text, .kind = FieldKind::Label, .name = name, .beside = beside};
    };
    // The two columns match the name and description rows that fillLists() sets; selected() reads
    // the name from column 1.
    const auto list = [](const char* name, const char* group) {
        return lib::FormField{
            .kind = FieldKind::List, .name = name, .group = group, .columns = {"Имя", "Описание"}};
    };
    lib::WindowDescription d;
    d.title = "Ввод выражения";
    d.fields = {
        label("Сервер", "?SERVERPROMPT", false),
        label("", "?SERVER"),
        {.kind = FieldKind::Text, .name = "?STATEMENT"},
        label("", "?LENGTH", false),
        button("Zoom", "?ZOOM"),
        button("Clear", "?CLEAR"),
        // The name lists and what inserts from them.
        list("?FUNCS", "?Names"),
        {.prompt = "Функция", .kind = FieldKind::Button, .name = "?INSFUNC", .group = "?Names"},
        list("?OPERS", "?Names"),
        {.prompt = "Оператор SQL", .kind = FieldKind::Button, .name = "?INSOPER", .group = "?Names"},
        list("?SQLFUNS", "?Names"),
        {.prompt = "Функция SQL", .kind = FieldKind::Button, .name = "?INSSQLFUN", .group = "?Names"},
        list("?FILES", "?Names"),
        {.prompt = "Имя файла", .kind = FieldKind::Button, .name = "?INSFILE", .group = "?Names"},
        {.prompt = "Connect",
         .kind = FieldKind::Button,
         .name = "?BCONNECT",
         .beside = true,
         .group = "?Names"},
        list("?FIELDS", "?Names"),
        {.prompt = "Поле SQL", .kind = FieldKind::Button, .name = "?INSFIELD", .group = "?Names"},
        {.prompt = "Поле Vantric",
         .kind = FieldKind::Button,
         .name = "?INSTABLEFIELD",
         .beside = true,
         .group = "?Names"},
        button("Дата ODBC", "?DATEODBC", false),
        button("Дата OLEDB", "?DATEOLEDB"),
        button("Дата CL", "?DATECL"),
        button("chr(39)=", "?CHR39"),
        button("&", "?AMP"),
        button("' '", "?QUOTES"),
        button("Like", "?LIKE"),
        button("=", "?EQ", false),
        button("<>", "?NE"),
        button("<", "?LT"),
        button(">", "?GT"),
        button("<=", "?LE"),
        button(">=", "?GE"),
        button("and", "?AND"),
        button("or", "?OR"),
        button("not", "?NOT"),
        entry("Connect строка", "?CONNECT", "@S1000"),
        entry("CursorType", "?CURSORTYPE", "@n3"),
        label("0 adOpenForwardOnly, 1 adOpenKeyset, 2 adOpenDynamic, 3 adOpenStatic", "?CURSORTYPES"),
        entry("LockType", "?LOCKTYPE", "@n3"),
        label("1 adLockReadOnly, 2 adLockPessimistic, 3 adLockOptimistic, 4 adLockBatchOptimistic",
              "?LOCKTYPES"),
        entry("CommandType", "?COMMANDTYPE", "@n3"),
        label("1 adCmdText, 2 adCmdTable, 4 adCmdStoredProc, 256 adCmdFile, 512 adCmdTableDirect",
              "?COMMANDTYPES"),
        entry("CursorLocation", "?LOCATION", "@n3"),
        label("1 adUseNone, 2 adUseServe, 3 adUseClient", "?LOCATIONS"),
        button("Default Select", "?DEFSELECT", false),
        button("Default Update", "?DEFUPDATE"),
        {.prompt = "BeginTrans для Update", .kind = FieldKind::Check, .name = "?BT"},
        // "Тест SQL" rolls back whatever the statement did, whether the box is ticked or not.
        label("(Тест SQL - всегда с откатом)", "?BTTEST"),
        entry("Фильтр:", "?FILTER", "@S1000"),
        button("Тест SQL", "?TESTSQL", false),
        button("Тест выражения", "?TESTEXPR"),
        {.kind = FieldKind::Text, .name = "?RESULT", .readOnly = true},
        button("OK", "?OK", false),
        button("Отменить", "?CANCEL"),
    };
    d.groups = {{.name = "?Names"}};
    return d;
}

// Runs one SQL dialog. The controls are bound to the strings of sql_, bt_ and shownResult_; a
// handler changes those strings and calls display() to show them. Only the OK handler writes
// result_, which run() returns once the window has closed.
class SqlDialogWindow {
public:
    SqlDialogWindow(std::string_view operation, std::string_view handle, std::string_view text,
                    std::string_view caption)
        : operation_(lib::upperText(rt::clip(operation))), handle_(rt::clip(handle)), given_(text),
          sql_(readSqlText(text)), w_(sqlWindow())
    {
        // A blank caption leaves the title set in sqlWindow().
        if (!rt::clip(caption).empty())
            w_.window().setTitle(std::string(rt::clip(caption)));
        // Fills in the defaults only when all four options are empty, as in a new text. Stored
        // zeros stay visible as they are, and writeSqlText replaces them on OK.
        if (sql_.cursorType.empty() && sql_.lockType.empty() && sql_.commandType.empty() &&
            sql_.location.empty())
            defaultSelect(sql_);
        sizeAtOpen_ = rt::charCount(sql_.statement);
        fillLists();
        bind();
        actions();
    }

    std::string run()
    {
        lib::sql::callVocabulary("BindAll", {"ALL"});
        // Test mode spans just the window's run. Afterwards it is set to 0, whatever it was
        // before, so a caller that needs another mode has to set it again.
        lib::setTestMode(1);
        // The length label is empty in the description, so it needs a first count before the
        // window runs.
        showLength();
        w_.run();
        lib::setTestMode(0);
        return result_;
    }

private:
    rt::Window& win() { return w_.window(); }
    int ctl(const char* name) { return w_.control(name); }

    void fillLists()
    {
        // The lists are filled once, at construction. ?FIELDS depends on the handle, which does
        // not change while the dialog is open.
        const auto fill = [&](const char* list, const std::vector<HandleName>& names) {
            std::vector<std::vector<std::string>> rows;
            for (const HandleName& n : names)
                rows.push_back({n.name, n.description});
            win().setRows(ctl(list), rows);
        };
        win().setText(ctl("?SERVER"), shownServer());
        fill("?FUNCS", editorNameList("LIST", "FUNCVNT"));
        fill("?OPERS", sqlOperators());
        fill("?SQLFUNS", editorNameList("LIST", "FUNCSQL"));
        fill("?FILES", editorNameList("LIST", "ALLNEW"));
        fill("?FIELDS", handleNames(handle_));
    }

    // The SQL operators of the operation: a select's first, then an update's; the other way round
    // for any other operation.
    std::vector<HandleName> sqlOperators()
    {
        // The constructor stored the operation clipped and in upper case, so these tests ignore
        // case. "SQL" and any name beginning with "SQLSTART" count as selects; "BROWSE", for one,
        // gets the FUNCUPDATE names first.
        const bool select =
            operation_ == "SELECT" || operation_ == "SQL" || operation_.starts_with("SQLSTART");
        std::vector<HandleName> names = editorNameList("LIST", select ? "FUNCSELECT" : "FUNCUPDATE");
        for (HandleName& n : editorNameList("LIST", select ? "FUNCUPDATE" : "FUNCSELECT"))
            names.push_back(std::move(n));
        return names;
    }

    void bind()
    {
        // Apart from the result's 64000, each size is one more than the characters the field
        // takes: 6001 for a statement of 6000, 4 for the three digits of an option, 2 for the
        // one-character check box.
        w_.bind("?STATEMENT", sql_.statement, StatementChars + 1);
        w_.bind("?CONNECT", sql_.connect, 1001);
        w_.bind("?CURSORTYPE", sql_.cursorType, 4);
        w_.bind("?LOCKTYPE", sql_.lockType, 4);
        w_.bind("?COMMANDTYPE", sql_.commandType, 4);
        w_.bind("?LOCATION", sql_.location, 4);
        w_.bind("?FILTER", sql_.filter, 1001);
        w_.bind("?RESULT", shownResult_, 64000);
        // The check box works on the text "1" or "0", so the flag is copied into bt_ here and back
        // into sql_ by the OK handler.
        bt_ = sql_.beginTrans ? "1" : "0";
        w_.bind("?BT", bt_, 2);
    }

    std::string selected(const char* list, int column = 1)
    {
        // Rows count from 1, and no chosen row gives an empty string, which the callers take as
        // nothing to do.
        const int row = win().choice(ctl(list));
        return row > 0 ? win().cell(ctl(list), row, column) : std::string();
    }

    // Appends text to the end of the statement, whatever the cursor position. With name set, a
    // blank is put between a statement that isn't blank and the inserted text: "SELECT" and "MAX"
    // give "SELECT MAX", while "=" is joined directly.
    void insert(std::string_view text, bool name = false)
    {
        // Starts from what the control holds now and not from sql_.statement, which is overwritten
        // below.
        std::string at = win().value(ctl("?STATEMENT"));
        if (name && !rt::clip(at).empty())
            at += " ";
        // Past 6000 characters the end of the inserted text is dropped. The statement has to be
        // stored before display() and showLength(), as both work from it.
        sql_.statement = rt::firstChars(at + std::string(text), StatementChars);
        w_.display();
        showLength();
    }

    void insertName(const char* list)
    {
        const std::string name = selected(list);
        if (!name.empty())
            insert(name, true);
    }

    void showLength()
    {
        // Counts characters, the same unit in which firstChars applies the limit.
        win().setText(ctl("?LENGTH"), "Выражение: " + std::to_string(rt::charCount(sql_.statement)) + " из " +
                                          std::to_string(StatementChars) + " байт");
    }

    // A form is handed to SQLData, which writes the date; a null form gives a Date(month,day,year)
    // call instead. A blank answer from UserDate inserts nothing.
    void insertDate(const char* form)
    {
        const std::string day = lib::UserDate();
        if (rt::clip(day).empty())
            return;
        if (form)
            insert(lib::SQLData(day, form));
        else {
            // The day arrives as a number in text form and has to be split into its calendar
            // parts: 15 March 2024 is inserted as "Date(3,15,2024)".
            const rt::CivilDate d = rt::civilDate(std::int32_t(lib::textNumber(day)));
            insert("Date(" + std::to_string(d.month) + "," + std::to_string(d.day) + "," +
                   std::to_string(d.year) + ")");
        }
    }

    // Opens no connection and leaves the connect string alone; it only reports the driver of the
    // table chosen in ?FILES.
    void connect()
    {
        const std::string name = selected("?FILES");
        if (name.empty())
            return;
        const rt::TableDescription* t = data::tableByLabel(lib::upperText(name));
        // The null test has to come first, since the other branches read t->driver. An unknown
        // table gives an empty driver name in the message.
        const std::string driver = !t                                    ? std::string()
                                   : t->driver == rt::FileDriver::Text   ? "ASCII"
                                   : t->driver == rt::FileDriver::Binary ? "DOS"
                                                                         : "SQLite";
        // No table of the application lives on an SQL server: each answers with its driver.
        lib::Mes("Драйвер " + driver + ", а длжен быть ODBC,MSSQL,...");
    }

    void testSql()
    {
        lib::sql::AdoRecordset rs;
        // The options go in the stored order, cursor, lock, command, but as typed: the
        // zero-to-default step of writeSqlText does not apply here, so a test can run with other
        // options than OK would store.
        const std::string options = sql_.cursorType + "," + sql_.lockType + "," + sql_.commandType;
        rs.SetParameters(options, sql_.statement, sql_.filter, sql_.connect);
        // A blank location falls back to 3, the value both default sets use.
        rs.CURL = rt::clip(sql_.location).empty() ? std::string("3") : sql_.location;
        // The test changes nothing on the server: whatever it did is rolled back.
        rs.BT = "1";
        const long count = rs.Open("");
        // A negative count means that Open failed, and the error text is shown in its place; five
        // records give "Ok! (rec=5)". The command text follows in both cases, so the user sees
        // what was sent.
        shownResult_ =
            count < 0 ? "Error!" + std::string(Crlf) + lib::ERR() : "Ok! (rec=" + std::to_string(count) + ")";
        shownResult_ += std::string(Crlf) + "Source " + rs.commandText();
        rs.Close();
        w_.display();
    }

    void testExpression()
    {
        std::string expression = sql_.statement;
        // A statement without an apostrophe is taken as plain SQL and made a text literal before
        // it is calculated; one such as 'SELECT ' & X is calculated as an expression. The change
        // is made on a copy, so the statement in the window stays as typed.
        if (expression.find('\'') == std::string::npos)
            expression = lib::textLiteral(expression);
        // Success is judged below by an empty ERR, so an error left from an earlier call has to be
        // cleared first.
        lib::setERR("");
        const std::string value = lib::sql::callVocabulary("CALC", {expression, ""});
        shownResult_ = lib::ERR().empty() ? "Ok! " + value : lib::ERR();
        lib::ERR_("1");
        w_.display();
    }

    void actions()
    {
        // Keeps the count in step with typing; code that sets the statement itself calls
        // showLength() on its own.
        w_.on("?STATEMENT", [this] { showLength(); });
        w_.on("?INSFUNC", [this] { insertName("?FUNCS"); });
        w_.on("?INSOPER", [this] { insertName("?OPERS"); });
        w_.on("?INSSQLFUN", [this] { insertName("?SQLFUNS"); });
        w_.on("?INSFILE", [this] { insertName("?FILES"); });
        w_.on("?INSFIELD", [this] { insertName("?FIELDS"); });
        w_.on("?INSTABLEFIELD", [this] {
            const std::string field = selected("?FIELDS");
            // The part up to the first colon is replaced by the handle: with handle "H1", the
            // field "ORD:SUM" is inserted as "H1.SUM". A field without a colon is used whole.
            const std::size_t colon = field.find(':');
            if (!field.empty())
                insert(handle_ + "." + (colon == std::string::npos ? field : field.substr(colon + 1)), true);
        });
        w_.on("?BCONNECT", [this] { connect(); });
        w_.on("?DATEODBC", [this] { insertDate("4"); });
        w_.on("?DATEOLEDB", [this] { insertDate("1"); });
        w_.on("?DATECL", [this] { insertDate(nullptr); });
        // These texts are inserted without the name flag, so the words that need a blank in front
        // carry it themselves. The handlers keep only the pointer, which stays valid after the
        // loop because string literals last for the whole program.
        for (const auto& [name, text] :
             std::initializer_list<std::pair<const char*, const char*>>{{"?CHR39", "chr(39)"},
                                                                        {"?AMP", "&"},
                                                                        {"?QUOTES", "''"},
                                                                        {"?LIKE", " LIKE %_[^]"},
                                                                        {"?EQ", "="},
                                                                        {"?NE", "<>"},
                                                                        {"?LT", "<"},
                                                                        {"?GT", ">"},
                                                                        {"?LE", "<="},
                                                                        {"?GE", ">="},
                                                                        {"?AND", " and"},
                                                                        {"?OR", " or"},
                                                                        {"?NOT", " not"}})
            w_.on(name, [this, text] { insert(text); });
        // Both default buttons set just the four options; statement, connect string, filter and
        // check box keep their values.
        w_.on("?DEFSELECT", [this] {
            defaultSelect(sql_);
            w_.display();
        });
        w_.on("?DEFUPDATE", [this] {
            defaultUpdate(sql_);
            w_.display();
        });
        w_.on("?TESTSQL", [this] { testSql(); });
        w_.on("?TESTEXPR", [this] { testExpression(); });
        // Empties the test result, not the statement.
        w_.on("?CLEAR", [this] {
            shownResult_.clear();
            w_.display();
        });
        w_.on("?ZOOM", [this] {
            // The text that comes back from the zoom window is cut to the same limit as inserted
            // text.
            sql_.statement = rt::firstChars(lib::UserTx(sql_.statement, "SQL"), StatementChars);
            w_.display();
            showLength();
        });
        w_.on("?OK", [this] {
            // The flag has to be copied before writeSqlText, since ticking the box changes only
            // bt_. The result is set before the window closes because run() returns it right
            // after.
            sql_.beginTrans = bt_ == "1";
            result_ = writeSqlText(sql_);
            w_.close();
        });
        // Leaves result_ untouched, so edits made in sql_ are dropped.
        w_.on("?CANCEL", [this] { w_.close(); });
    }

    std::string operation_, handle_;
    std::string given_;
    SqlText sql_;
    lib::DescribedWindow w_;
    std::string bt_, shownResult_;
    std::size_t sizeAtOpen_ = 0;
    // Starts as the given text, so closing by any way other than OK returns it unchanged. It has
    // to stay declared after given_, because members are initialised in the order of declaration.
    std::string result_ = given_;
};

} // namespace

std::string SqlDialog(std::string_view operation, std::string_view handle, std::string_view text,
                      std::string_view caption)
{
    // The handlers hold a pointer to this object, so it has to stay in place until run() returns;
    // don't move or copy it.
    SqlDialogWindow dialog(operation, handle, text, caption);
    return dialog.run();
}

} // namespace reports
