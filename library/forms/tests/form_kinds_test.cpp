// The kinds of form fields over a record: spin boxes, check boxes, read-only values, buttons among
// the fields, groups and what the view rule hides with them.
#include "library/forms/record_form.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/testing/data_folder.h"
#include "library/testing/shown_texts.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QAbstractSpinBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using lib::FieldKind;
using lib::WindowDriver;
using Values = std::map<std::string, std::string>;

// The activity kinds' table S4VIDD: a code (LONG), a name, an order (SHORT), a note, a deletion
// mark (STRING(1)), a level (LONG) and a not-selectable switch (SHORT), in a data folder of its own.
class FormKinds : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        // The lower-case setUp belongs to the data folder base, not to GoogleTest, so it has to be
        // called by hand before a test touches a table.
        setUp();
        // The current group is shared state that outlives a test; resetting it keeps rights set by
        // one test out of the next.
        glo::currentGroup() = {};
    }
    void TearDown() override { tearDown(); }

    // The copy belongs to the thread that asks for it. That is why the fixture calls this inside
    // the functions it hands to driver.start and not from the test's own body.
    static rt::TableCopy& s4() { return data::threadTable(data::tableNumber("S4VIDD")); }

    // Writes one record through a program of its own: open the table, clear the buffer, set the
    // named fields, add, close. Fields missing from the map keep what clear() left. The map is
    // captured by value, so the program does not depend on the caller's copy.
    static void seed(WindowDriver& driver, const Values& values)
    {
        driver.start([values] {
            data::TableDirectory("", "S4VIDD", 1, 0);
            s4().record().clear();
            for (const auto& [field, value] : values)
                ASSERT_TRUE(s4().record().setText(field, value)) << field;
            ASSERT_EQ(s4().add(), 0);
            data::TableDirectory("", "S4VIDD", 0, 0);
        });
    }

    // The stored record of code 5, its fields clipped.
    static Values stored(WindowDriver& driver)
    {
        // The map is shared between the test and the program that fills it. It is read once start
        // has returned, so the reading program has to be through by then; it opens no window that
        // could hold it up.
        auto out = std::make_shared<Values>();
        driver.start([out] {
            data::TableDirectory("", "S4VIDD", 1, 0);
            s4().record().clear();
            // The code is fixed, so a test that wants to use this helper has to seed its record
            // under code 5.
            s4().record().setText("S4:KOD", "5");
            ASSERT_EQ(s4().get(s4().description().keyIndex("S4:KKOD")), 0);
            // A field left out of this list is absent from the result, and looking it up with []
            // then gives an empty string instead of an error. A new case over another field needs
            // that field added here.
            for (const char* f : {"S4:KOD", "S4:NAME", "S4:PP", "S4:COMM", "S4:DEL", "S4:LVL", "S4:NS"}) {
                std::string v;
                s4().record().text(f, v);
                (*out)[f] = std::string(rt::clip(v));
            }
            data::TableDirectory("", "S4VIDD", 0, 0);
        });
        return *out;
    }
};

// The table's update routine, here a plain write of the thread's copy.
int s4Put()
{
    // put() answers 0 when the write succeeded; the form's routine passes that on as 0 and turns
    // other answers into 1.
    return data::threadTable(data::tableNumber("S4VIDD")).put() == 0 ? 0 : 1;
}

// Builds the smallest description the tests need: table, title, the given fields and an update
// routine. No rights area and no erase routine are set, so a test that deletes or checks rights
// has to add them to the result.
lib::FormDescription kindsForm(std::vector<lib::FormField> fields)
{
    lib::FormDescription d;
    d.table = "S4VIDD";
    d.title = "Виды деятельности";
    d.fields = std::move(fields);
    d.update = [] { return s4Put(); };
    return d;
}

// Runs the form as its browse calls it: the record of code 5 in the buffer, the request given.
template <class Form = lib::RecordForm>
void callForm(lib::FormDescription d, long request = lib::request::Change)
{
    // The order matters: the table is opened first, the record is fetched by its key into the
    // buffer, and the form then works on that same buffer. The table is closed after run() has
    // returned, which is when the window is gone.
    data::TableDirectory("", "S4VIDD", 1, 0);
    auto& t = data::threadTable(data::tableNumber("S4VIDD"));
    t.record().clear();
    t.record().setText("S4:KOD", "5");
    ASSERT_EQ(t.get(t.description().keyIndex("S4:KKOD")), 0);
    // The request reaches the form through the thread's globals, not as an argument, so it must be
    // set before the form runs.
    glo::thread().REQUEST = request;
    Form form(std::move(d));
    form.run();
    data::TableDirectory("", "S4VIDD", 0, 0);
}

// What the user does with the field's control.
enum class Act { None, Type, Erase, Tick, Clear, Choose };

// One row of the table of cases. In SpinBlankZeroTyped the record holds "0", the control opens
// blank, "7" is typed and the record holds "7" after OK. The typed text matters for Type and
// Choose; the other acts ignore it.
struct KindCase {
    const char* name;
    lib::FormField field;
    const char* stored; // the field's value in the record before the form
    const char* shown;  // the control's text when the form opens
    Act act;
    const char* typed;
    const char* after; // the field's value in the record after OK
};

// GoogleTest uses this to print a parameter in its messages; without it a failing case would be
// shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const KindCase& c)
{
    return out << c.name;
}

class Kinds : public FormKinds, public ::testing::WithParamInterface<KindCase> {};

// Follows one field through its whole life: seeded in the file, loaded into its control, edited as
// the case says, accepted with OK and read back from the file by a separate program.
TEST_P(Kinds, LoadEditOkStore)
{
    const KindCase& c = GetParam();
    WindowDriver driver;
    Values record{{"S4:KOD", "5"}, {"S4:NAME", "Ремонт"}, {"S4:PP", "1"}};
    // This assignment comes after the base values, so a case over S4:NAME, S4:PP or S4:KOD
    // replaces the default. ReadOnlyShown sets the code to "5" again, which keeps stored() able to
    // find the record.
    record[c.field.field] = c.stored;
    seed(driver, record);
    driver.start([field = c.field] { callForm(kindsForm({field})); });
    auto w = driver.window("Редактирование записи");
    // A field's control is named by a question mark and the field's label, so "S4:PP" gives
    // "?S4:PP".
    const std::string name = "?" + c.field.field;
    // For a check box the text is its caption, not its state, which is why the check cases expect
    // the prompt here whatever the record holds.
    EXPECT_EQ(w.text(name), c.shown);
    switch (c.act) {
    case Act::Type:
        w.type(name, c.typed);
        break;
    case Act::Erase: { // select all, delete, Enter
        // The cast is unchecked, so Erase may be used with spin box cases alone. The keys go
        // straight to the Qt widget instead of through the window helper, hence the explicit
        // driver.run() after them.
        auto* box = static_cast<QAbstractSpinBox*>(w.widget(name));
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Return);
        driver.run();
        break;
    }
    case Act::Tick:
        w.check(name, true);
        break;
    case Act::Clear:
        w.check(name, false);
        break;
    case Act::Choose:
        w.choose(name, std::string(c.typed));
        break;
    case Act::None:
        break;
    }
    w.press("?OK");
    // A window still open here would mean that OK had been refused, and the comparison of the
    // stored value below would then say nothing about the edit.
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    EXPECT_EQ(stored(driver)[c.field.field], c.after);
}

// With the defaults the upper bound lies below the lower one, so no range is given and the picture
// limits what shows: under "@n1b" a stored 15 is expected to show as 9. Left untouched, it is
// still stored as 15.
lib::FormField spin(const char* field, const char* picture, int low = 0, int high = -1)
{
    return {.field = field, .picture = picture, .kind = FieldKind::Spin, .low = low, .high = high};
}

// Leaving out the off value differs from giving one. Without it a cleared box stores a blank in
// the text field S4:DEL and 0 in the number field S4:NS; with "N" given it stores "N".
lib::FormField check(const char* field, const char* on = "1", std::optional<std::string> off = {})
{
    return {.prompt = "Флажок", .field = field, .kind = FieldKind::Check, .on = on, .off = off};
}

// The record holds the item's position counted from one, so "2" shows "Два" and choosing "Три"
// stores "3". A caption in noChoice stands for the blank value: choosing "Нет" stores an empty
// text.
lib::FormField choice(const char* field, std::string noChoice = {})
{
    return {.prompt = "Выбор:",
            .field = field,
            .kind = FieldKind::Choice,
            .choices = {"Один", "Два", "Три"},
            .noChoice = std::move(noChoice)};
}

// The cases named Untouched use Act::None on a value the control cannot represent: 15 in a
// one-digit spin box, 2 in a check box, 7 among three items. OK must write back the old value, not
// what the control happens to show. The names become parts of the test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, Kinds,
    ::testing::Values(
        KindCase{"SpinBlankZeroTyped", spin("S4:PP", "@n4b"), "0", "", Act::Type, "7", "7"},
        KindCase{"SpinClearedIsZero", spin("S4:PP", "@n4b"), "12", "12", Act::Erase, "", "0"},
        KindCase{"SpinLeadingZeros", spin("S4:LVL", "@n02", 0, 99), "5", "05", Act::Type, "42", "42"},
        KindCase{"SpinAboveItsRangeIsKeptUntouched", spin("S4:LVL", "@n1b"), "15", "9", Act::None, "", "15"},
        KindCase{"TextCheckTicked", check("S4:DEL"), "", "Флажок", Act::Tick, "", "1"},
        KindCase{"TextCheckClearedIsBlank", check("S4:DEL"), "1", "Флажок", Act::Clear, "", ""},
        KindCase{"NumberCheckClearedIsZero", check("S4:NS"), "1", "Флажок", Act::Clear, "", "0"},
        KindCase{"NumberCheckTicked", check("S4:NS"), "0", "Флажок", Act::Tick, "", "1"},
        KindCase{"CheckOwnValuesTicked", check("S4:DEL", "Y", "N"), "N", "Флажок", Act::Tick, "", "Y"},
        KindCase{"CheckOwnValuesCleared", check("S4:DEL", "Y", "N"), "Y", "Флажок", Act::Clear, "", "N"},
        KindCase{"CheckThirdValueKeptUntouched", check("S4:NS"), "2", "Флажок", Act::None, "", "2"},
        KindCase{"ChoiceShowsTheItemOfItsNumber", choice("S4:LVL"), "2", "Два", Act::Choose, "Три", "3"},
        KindCase{"ChoiceOfNoneIsBlank", choice("S4:DEL", "Нет"), "3", "Три", Act::Choose, "Нет", ""},
        KindCase{"BlankChoiceShowsNone", choice("S4:DEL", "Нет"), "", "Нет", Act::Choose, "Один", "1"},
        KindCase{"ChoiceOfNoItemKeptUntouched", choice("S4:DEL"), "7", "", Act::None, "", "7"},
        KindCase{"ReadOnlyShown",
                 {.prompt = "Код:", .field = "S4:KOD", .picture = "@n4", .readOnly = true},
                 "5",
                 "   5",
                 Act::None,
                 "",
                 "5"},
        KindCase{"Entry",
                 {.prompt = "Имя:", .field = "S4:NAME", .picture = "@s120"},
                 "Ремонт",
                 "Ремонт",
                 Act::Type,
                 "Поверка",
                 "Поверка"},
        KindCase{"Text",
                 {.prompt = "Примечание:", .field = "S4:COMM", .kind = FieldKind::Text},
                 "а",
                 "а",
                 Act::Type,
                 "б в",
                 "б в"}),
    [](const auto& info) { return std::string(info.param.name); });

// A read-only field may show a field of a lookup table, from that table's buffer (a parent's name).
TEST_F(FormKinds, AReadOnlyFieldShowsALookupTablesField)
{
    WindowDriver driver;
    seed(driver, {{"S4:KOD", "5"}, {"S4:NAME", "Ремонт"}});
    driver.start([] {
        data::TableDirectory("", "S5RISK", 1, 0);
        // The value is set in the buffer and no S5RISK record is added. The form can therefore
        // show it only by reading this thread's buffer, not by fetching from the file.
        data::threadTable(data::tableNumber("S5RISK")).record().setText("S5:NAME", "Высокая");
        lib::FormDescription d = kindsForm({{.prompt = "Риск:", .field = "S5:NAME", .readOnly = true},
                                            {.prompt = "Имя:", .field = "S4:NAME"}});
        // Names the other table whose fields may appear on the form; the caller opens it before
        // the form runs and closes it afterwards.
        d.lookupTables = {"S5RISK"};
        callForm(d);
        data::TableDirectory("", "S5RISK", 0, 0);
    });
    auto w = driver.window("Редактирование записи");
    EXPECT_EQ(w.value("?S5:NAME"), "Высокая");
    // The value is shown but cannot be edited, while S4:NAME on the same form is still changed and
    // stored.
    EXPECT_TRUE(lib::readOnly(w, "?S5:NAME"));
    w.type("?S4:NAME", "Поверка").press("?OK");
    EXPECT_EQ(stored(driver).at("S4:NAME"), "Поверка");
}

TEST_F(FormKinds, ACheckStartsTickedByItsFieldAndAReadOnlyFieldCannotBeTypedInto)
{
    WindowDriver driver;
    // One mark is set and the other is not, so both starting states are covered by a single
    // opening of the form.
    seed(driver, {{"S4:KOD", "5"}, {"S4:DEL", "1"}, {"S4:NS", "0"}});
    driver.start([] {
        callForm(kindsForm({check("S4:DEL"),
                            {.prompt = "не выбирать", .field = "S4:NS", .kind = FieldKind::Check},
                            {.prompt = "Код:", .field = "S4:KOD", .picture = "@n4", .readOnly = true}}));
    });
    auto w = driver.window("Редактирование записи");
    EXPECT_EQ(w.value("?S4:DEL"), "1");
    EXPECT_EQ(w.value("?S4:NS"), "0");
    EXPECT_EQ(w.text("?S4:NS"), "не выбирать");
    EXPECT_TRUE(lib::readOnly(w, "?S4:KOD"));
    // The driver refuses to type into a read-only control by throwing, so the attempt changes
    // nothing and the form can still be cancelled below.
    EXPECT_THROW(w.type("?S4:KOD", "7"), std::runtime_error);
    // A prompt is a control in its own right, named after its field with ":PROMPT" added.
    EXPECT_EQ(w.text("?S4:KOD:PROMPT"), "Код:");
    w.press("?Cancel");
}

// The controls stand in the description's order, groups and a button among them; a tip shows; a
// field disabled at open is enabled by the form's hook when its button is pressed.
class ReplaceForm : public lib::RecordForm {
public:
    using lib::RecordForm::RecordForm;

protected:
    bool takeEvent(const rt::Event& ev) override
    {
        // Events other than the acceptance of the "?Dot" button are answered with false, which
        // leaves them to the form's ordinary handling.
        if (ev.number != rt::event::Accepted || ev.control != window().controlNumber("?Dot"))
            return false;
        window().enable(fieldControl("S4:COMM"));
        return true;
    }
};

lib::FormDescription groupedForm()
{
    // The order of this list is what the next test checks as control numbers. Fields marked beside
    // share the line of the one before, and those naming a group go inside it.
    lib::FormDescription d = kindsForm({
        {.prompt = "П/П:", .field = "S4:PP", .picture = "@n4b", .kind = FieldKind::Spin},
        {.field = "S4:NAME", .picture = "@s120", .tip = "Вид\r\nработ", .beside = true},
        {.prompt = ".", .kind = FieldKind::Button, .name = "?Dot"},
        {.prompt = "Примечание:", .field = "S4:COMM", .picture = "@s40", .disabled = true},
        {.prompt = "до 40 знаков", .kind = FieldKind::Label, .name = "?Hint", .beside = true},
        {.prompt = "Уровень:",
         .field = "S4:LVL",
         .picture = "@n1b",
         .kind = FieldKind::Spin,
         .high = 9,
         .group = "?Hierarchy"},
        {.prompt = "не выбирать", .field = "S4:NS", .kind = FieldKind::Check, .group = "?Hierarchy"},
        {.prompt = "Скрыто:", .field = "S4:DEL", .hidden = true},
    });
    d.groups = {{"?Hierarchy", "Иерархия"}};
    // OK is placed inside the group while Cancel stays outside, so hiding the group takes OK away
    // with it and leaves a way to close the form.
    d.okGroup = "?Hierarchy";
    // The list mixes field labels and group names: a label hides the field with its prompt, a
    // group hides what stands in it.
    d.viewHides = {"S4:PP", "?Hierarchy"};
    return d;
}

TEST_F(FormKinds, ControlsStandInTheDescriptionsOrder)
{
    WindowDriver driver;
    seed(driver, {{"S4:KOD", "5"}, {"S4:LVL", "2"}});
    driver.start([] { callForm<ReplaceForm>(groupedForm()); });
    auto w = driver.window("Редактирование записи");
    // Numbers run from 1 without gaps over the 15 controls. The group takes number 8, just before
    // its first member's prompt, and the hidden S4:DEL and its prompt still take 12 and 13.
    // Controls without a separate prompt, such as "?S4:NAME" or a check box, use one number.
    std::vector<int> order;
    for (const char* name :
         {"?S4:PP:PROMPT", "?S4:PP", "?S4:NAME", "?Dot", "?S4:COMM:PROMPT", "?S4:COMM", "?Hint", "?Hierarchy",
          "?S4:LVL:PROMPT", "?S4:LVL", "?S4:NS", "?S4:DEL:PROMPT", "?S4:DEL", "?OK", "?Cancel"})
        order.push_back(w.number(name));
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], int(i) + 1) << i;
    EXPECT_EQ(w.window().kind(w.number("?Hierarchy")), rt::ControlKind::Group);
    EXPECT_EQ(w.text("?Hierarchy"), "Иерархия");
    QWidget* group = w.widget("?Hierarchy");
    for (const char* inside : {"?S4:LVL", "?S4:NS", "?OK"})
        EXPECT_TRUE(group->isAncestorOf(w.widget(inside))) << inside;
    EXPECT_FALSE(group->isAncestorOf(w.widget("?Cancel")));
    // The name stands beside the order, on the line of its prompt; the note has a line of its own.
    EXPECT_EQ(w.widget("?S4:NAME")->parentWidget(), w.widget("?S4:PP")->parentWidget());
    // Two controls share a line when their vertical spans overlap: 10 to 30 and 25 to 45 do, 10 to
    // 30 and 35 to 55 do not. geometry() is relative to the parent, so the comparison has meaning
    // only for widgets with the same parent.
    auto sameLine = [&w](const char* a, const char* b) {
        const QRect ra = w.widget(a)->geometry(), rb = w.widget(b)->geometry();
        return ra.top() < rb.bottom() && rb.top() < ra.bottom();
    };
    EXPECT_TRUE(sameLine("?S4:NAME", "?S4:PP"));
    EXPECT_TRUE(sameLine("?S4:NAME", "?S4:PP:PROMPT"));
    EXPECT_FALSE(sameLine("?S4:NAME", "?S4:COMM"));
    EXPECT_TRUE(sameLine("?Hint", "?S4:COMM"));
    EXPECT_EQ(w.text("?Hint"), "до 40 знаков");
    // The window gives back the tip as described, with its carriage return, while the Qt tool tip
    // has a plain line feed.
    EXPECT_EQ(w.window().tip(w.number("?S4:NAME")), "Вид\r\nработ");
    EXPECT_EQ(w.widget("?S4:NAME")->toolTip().toStdString(), "Вид\nработ");
    EXPECT_TRUE(w.hidden("?S4:DEL"));
    EXPECT_TRUE(w.hidden("?S4:DEL:PROMPT"));

    // The note starts disabled; pressing the button runs ReplaceForm's hook, and only then is text
    // typed into it. Storing that text shows that the enabled control takes part in OK like the
    // others.
    EXPECT_FALSE(w.enabled("?S4:COMM"));
    w.press("?Dot");
    w.type("?S4:COMM", "после кнопки").type("?S4:LVL", "4").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    const Values after = stored(driver);
    EXPECT_EQ(after.at("S4:COMM"), "после кнопки");
    EXPECT_EQ(after.at("S4:LVL"), "4");
}

TEST_F(FormKinds, AGroupStandsInsideTheTabItNames)
{
    WindowDriver driver;
    seed(driver, {{"S4:KOD", "5"}});
    lib::FormDescription d = kindsForm({
        {.prompt = "Наименование:", .field = "S4:NAME", .picture = "@s40", .group = "?Tab"},
        {.prompt = "Уровень:", .field = "S4:LVL", .picture = "@n1b", .group = "?Inner"},
    });
    // S4:LVL names the inner group alone; it lands inside the tab because that group says it
    // stands within "?Tab".
    d.groups = {{"?Tab", "Вкладка", "?Sheet"}, {.name = "?Inner", .caption = "Внутри", .within = "?Tab"}};
    driver.start([d] { callForm(d); });
    auto w = driver.window("Редактирование записи");
    EXPECT_TRUE(w.widget("?Tab")->isAncestorOf(w.widget("?Inner")));
    EXPECT_TRUE(w.widget("?Inner")->isAncestorOf(w.widget("?S4:LVL")));
    EXPECT_FALSE(w.widget("?Inner")->isAncestorOf(w.widget("?S4:NAME")));
    w.press("?Cancel");
}

TEST_F(FormKinds, TheViewRuleHidesTheNamedGroupAndFieldsBesidesOk)
{
    // The request is still a change. The level alone makes the form open as a view, under the
    // title "Просмотр", so it has to be set before the form starts.
    glo::process().LEVEL = "REGION";
    WindowDriver driver;
    seed(driver, {{"S4:KOD", "5"}});
    driver.start([] { callForm<ReplaceForm>(groupedForm()); });
    auto w = driver.window("Просмотр");
    // isVisibleTo asks whether a widget would show if the body did, so the answer does not depend
    // on the window being on screen. It also counts hidden parents: "?S4:LVL" and "?OK" are gone
    // because their group is.
    QWidget* body = w.window().widget();
    for (const char* gone : {"?OK", "?Hierarchy", "?S4:LVL", "?S4:NS", "?S4:PP", "?S4:PP:PROMPT"})
        EXPECT_FALSE(w.widget(gone)->isVisibleTo(body)) << gone;
    for (const char* stays : {"?S4:NAME", "?Dot", "?S4:COMM", "?Cancel"})
        EXPECT_TRUE(w.widget(stays)->isVisibleTo(body)) << stays;
    w.press("?Cancel");
}

// A form that notes the fields whose controls it was told were accepted, as a form's rules see them.
class AcceptWatchingForm final : public lib::RecordForm {
public:
    explicit AcceptWatchingForm(lib::FormDescription d) : RecordForm(std::move(d)) {}
    // The form object lives inside callForm, out of the test's reach, so the notes are static.
    // They carry over from one case to the next unless cleared before the form starts.
    static inline std::vector<std::string> accepted;

private:
    bool takeEvent(const rt::Event& ev) override
    {
        if (ev.number != rt::event::Accepted)
            return false;
        for (const char* field : {"S4:NAME", "S4:PP"})
            if (ev.control != 0 && ev.control == fieldControl(field))
                accepted.push_back(std::string("?") + field + "=" + window().value(ev.control));
        // The answer is false even after a note is made, so the form handles the event as if
        // nobody had watched.
        return false;
    }
};

struct EnterCase {
    const char* name;
    const char* control;
    const char* typed;
    const char* accepted; // what the form was told, empty: nothing
};

class EnterCompletes : public FormKinds, public ::testing::WithParamInterface<EnterCase> {};

// Enter in an entry or a spin box completes it: the form hears of the new value at once, before
// the focus moves on, and hears nothing when the value stayed as it was.
TEST_P(EnterCompletes, TheTypedValueIsAcceptedAtOnce)
{
    const EnterCase& c = GetParam();
    WindowDriver driver;
    seed(driver, {{"S4:KOD", "5"}, {"S4:NAME", "Ремонт"}, {"S4:PP", "1"}});
    AcceptWatchingForm::accepted.clear();
    driver.start([] {
        callForm<AcceptWatchingForm>(
            kindsForm({{.prompt = "Имя:", .field = "S4:NAME", .picture = "@s120"}, spin("S4:PP", "@n4b")}));
    });
    auto w = driver.window("Редактирование записи");
    w.type(c.control, c.typed);
    // An empty text in the case becomes an empty list, not a list holding one empty text, so
    // "nothing accepted" is compared exactly.
    const std::vector<std::string> expected =
        *c.accepted ? std::vector<std::string>{c.accepted} : std::vector<std::string>{};
    // Checked before OK is pressed, so the acceptance cannot have come from OK. Comparing the
    // whole list also fails if the same value is reported twice.
    EXPECT_EQ(AcceptWatchingForm::accepted, expected);
    w.press("?OK");
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
}

// SpinUnchanged types the 1 that was seeded, so no acceptance is expected, while the 7 of the Spin
// case is reported once.
INSTANTIATE_TEST_SUITE_P(Forms, EnterCompletes,
                         ::testing::Values(EnterCase{"Entry", "?S4:NAME", "Поверка", "?S4:NAME=Поверка"},
                                           EnterCase{"Spin", "?S4:PP", "7", "?S4:PP=7"},
                                           EnterCase{"SpinUnchanged", "?S4:PP", "1", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
