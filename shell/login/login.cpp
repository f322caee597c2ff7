#include "shell/login/login.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStringList>
#include <QTreeWidget>

#include <set>
#include <string>
#include <vector>

#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "data/tables/ZGUSER.h"
#include "data/tables/ZUSER.h"
#include "library/browse/read_error.h"
#include "library/browse/view_browse.h"
#include "library/dialogs/date_dialogs.h"
#include "library/forms/record_form.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/stores/settings_store.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/program_end.h"
#include "runtime/windows/window.h"
#include "shell/login/passwords.h"

namespace shell {
namespace {

// Field indexes of the two tables.
namespace zus {
constexpr int NUM = ZUSER::NUM.index, PP = ZUSER::PP.index, USERID = ZUSER::USERID.index,
              PASS = ZUSER::PASS.index, KNUM = ZUSER::KNUM.index, KNAME = ZUSER::KNAME.index;
}
namespace zgu {
constexpr int NUM = ZGUSER::NUM.index, NAME = ZGUSER::NAME.index, CL = ZGUSER::CL.index,
              CR = ZGUSER::CR.index, PRED = ZGUSER::PRED.index, SERT = ZGUSER::SERT.index,
              PROD = ZGUSER::PROD.index, DICT = ZGUSER::DICT.index, KNUM = ZGUSER::KNUM.index;
}

std::function<std::string()>& commandLineParameter()
{
    static std::function<std::string()> parameter;
    return parameter;
}

std::function<void(const std::string&)>& loginStop()
{
    static std::function<void(const std::string&)> stop;
    return stop;
}

// The group highlighted in BRZGUSER: a new user there joins it.
long& browsedGroup()
{
    static long group = 0;
    return group;
}

rt::TableCopy& users()
{
    return data::threadTable(ZUSER::table.number);
}

// The users, ZUSER opened for the count; a count that failed has been told.
rt::DataResult<std::int64_t> countUsers()
{
    data::TableDirectory("", "ZUSER", 1);
    const rt::DataResult<std::int64_t> n = lib::countOrTell(users());
    data::TableDirectory("", "ZUSER", 0);
    return n;
}

rt::TableCopy& groups()
{
    return data::threadTable(ZGUSER::table.number);
}

std::string text(const rt::TableCopy& t, int field)
{
    return std::string(rt::clip(t.record().text(field)));
}

// The list gives ФИО the room the window has, at least the 20 characters of a name; the group's
// number takes what its header needs.
void showWholeNames(rt::Window& w, int list)
{
    auto* tree = qobject_cast<QTreeWidget*>(w.control(list));
    if (tree == nullptr) {
        return;
    }
    QHeaderView* header = tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    const QFontMetrics metrics = tree->fontMetrics();
    tree->setMinimumWidth(metrics.horizontalAdvance(QString(20, QChar(0x0416))) +
                          metrics.horizontalAdvance(tree->headerItem()->text(1)) +
                          4 * metrics.averageCharWidth());
}

void stopProgram(const std::string& message)
{
    rt::setExitStatus(rt::FatalEnd);
    if (loginStop()) {
        loginStop()(message);
        return;
    }
    rt::message(message, {}, rt::MessageIcon::Hand);
    if (const int frame = glo::frameThread(); frame != 0) {
        rt::post(rt::event::CloseDown, frame);
    }
}

struct UserRow {
    std::string position; // in the file order
    std::int64_t id = 0;
    long num = 0, pp = 0;
    std::string name, pass;
};

// Users in the key's order; with group >= 0 only that group's.
std::vector<UserRow> readUsers(int key, long group = -1)
{
    rt::TableCopy& t = users();
    std::vector<UserRow> rows;
    if (t.setStart(key) != 0) {
        return rows;
    }
    while (t.next() == 0) {
        UserRow r{t.position(-1),
                  t.recordId(),
                  static_cast<long>(t.record().integer(zus::NUM)),
                  static_cast<long>(t.record().integer(zus::PP)),
                  text(t, zus::USERID),
                  text(t, zus::PASS)};
        if (group < 0 || r.num == group) {
            rows.push_back(std::move(r));
        }
    }
    return rows;
}

// The user in ZUSER's record buffer.
UserRow bufferedUser()
{
    rt::TableCopy& t = users();
    return {t.position(-1),
            t.recordId(),
            static_cast<long>(t.record().integer(zus::NUM)),
            static_cast<long>(t.record().integer(zus::PP)),
            text(t, zus::USERID),
            text(t, zus::PASS)};
}

// The current user and group from the user in ZUSER's buffer; a group that does not exist gives a
// blank group (no rights).
void makeCurrent(const UserRow& user)
{
    glo::currentUser() = {user.num, user.pp, user.name};
    glo::currentGroup() = {};
    rt::TableCopy& g = groups();
    g.record().clear();
    g.record().setInteger(zgu::NUM, user.num);
    if (g.get(zgu::KNUM) == 0) {
        glo::CurrentGroup& c = glo::currentGroup();
        c.NUM = user.num;
        c.NAME = text(g, zgu::NAME);
        c.CL = text(g, zgu::CL);
        c.CR = text(g, zgu::CR);
        c.PRED = text(g, zgu::PRED);
        c.SERT = text(g, zgu::SERT);
        c.PROD = text(g, zgu::PROD);
        c.DICT = text(g, zgu::DICT);
    }
}

// Asks the user's own password. A password that an older user file kept in clear in ZUS:PASS is
// moved into its hash at the first right answer, and the field is blanked.
bool userPassword(const UserRow& user)
{
    if (!userHasPassword(user.id, user.pass)) {
        return true; // an empty password asks nothing
    }
    std::string accepted;
    const bool ok = askSecret(
        [&](const std::string& typed) {
            accepted = typed;
            return userPasswordMatches(user.id, user.pass, typed);
        },
        "Пароль пользователя " + std::string(rt::clip(user.name)));
    if (ok && !user.pass.empty() && storeUserPassword(user.id, accepted)) {
        rt::TableCopy& t = users();
        if (t.getAt(user.position) == 0) {
            t.record().setText(zus::PASS, "");
            t.put();
        }
    }
    return ok;
}

bool globalPassword()
{
    return lib::PassW(lib::Glo("PASSW"), {}, "Глобальный пароль") == "1";
}

void maskEntry(rt::Window& w, int entry)
{
    if (auto* e = qobject_cast<QLineEdit*>(w.control(entry))) {
        e->setEchoMode(QLineEdit::Password);
    }
}

} // namespace

void setCommandLineParameter(std::function<std::string()> parameter)
{
    commandLineParameter() = std::move(parameter);
}

void setLoginStop(std::function<void(const std::string&)> stop)
{
    loginStop() = std::move(stop);
}

void levelChange(glo::Level level)
{
    glo::setLevel(level);
    glo::currentUser() = {};
    glo::currentGroup() = {};
    lib::Prop("LOCSET", "LEVEL", glo::levelName(level), "Уровень организации", "1");
}

glo::Level firstRunLevel()
{
    rt::Window w("Первый запуск");
    w.addLabel("Системный уровень", "?STRING1");
    const int option = w.addOption("", {"Л П У", "Регион"}, "?OPTION");
    const int ok = w.addButton("Ok", "?OK");
    w.setChoice(option, 1);
    w.alert(rt::key::Esc);
    glo::Level level = glo::Level::None;
    // A modal prompt of the level at the first start: naturally a loop that waits for the choice.
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == rt::event::CloseWindow) {
            w.cycle(); // the level must be chosen
        } else if (ev.number == rt::event::Accepted && ev.control == ok) {
            level = w.choice(option) == 2 ? glo::Level::REGION : glo::Level::LPU;
            w.close();
        }
    }
    return level;
}

bool levelAndLogin()
{
    glo::ProcessGlobals& p = glo::process();
    std::string parameter, stored;
    {
        // The station's settings, read one after another with nothing to wait for between them.
        lib::SettingsReads reads;
        p.MAIL = rt::fixedString(lib::Loc("MAIL"), 80);
        p.MAIL1 = rt::fixedString(lib::Loc("MAIL1"), 80);
        p.MAIL2 = rt::fixedString(lib::Loc("MAIL2"), 80);

        if (commandLineParameter()) {
            parameter = commandLineParameter()();
        } else if (QCoreApplication::instance() != nullptr && QCoreApplication::arguments().size() > 1) {
            parameter = QCoreApplication::arguments().at(1).toStdString();
        }
        if (parameter != "demo")
            stored = lib::Loc("LEVEL");
    }

    if (parameter == "demo") {
        glo::setLevel(glo::Level::CENTER1);
    } else {
        p.LEVEL = rt::fixedString(stored, 10);
        if (rt::clip(stored).empty()) {
            const glo::Level chosen = firstRunLevel();
            if (chosen == glo::Level::None) {
                return false; // closing down
            }
            levelChange(chosen);
            p.LEVEL = rt::fixedString(lib::Loc("LEVEL"), 10);
        }
        if (glo::atCentre()) {
            // Users that cannot be counted (the failure told) let no one log in.
            const rt::DataResult<std::int64_t> known = countUsers();
            if (!known) {
                stopProgram("Пользователь");
                return false;
            }
            if (*known == 0) {
                const CodeAnswer code = askAccessCode(AdminCodeSetting, "Пароль администратора?");
                if (code != CodeAnswer::Accepted) {
                    stopProgram("Пароль администратора");
                    return false;
                }
                glo::thread().REQUEST = 0;
                BRZGUSER();
                const rt::DataResult<std::int64_t> entered = countUsers();
                if (!entered || *entered == 0) {
                    stopProgram("Пользователь");
                    return false;
                }
            }
        }
    }

    glo::thread().REQUEST = glo::request::Select;
    SELZUSER();
    if (glo::thread().RESPONSE != 1) {
        stopProgram("Пользователь");
        return false;
    }
    glo::thread().RESPONSE = 2;
    return true;
}

void SELZUSER()
{
    lib::UpdateForm form;
    form.Init();
    const bool selectMode = form.ORQ == lib::request::Select;
    data::TableDirectory("", "ZGUSER", 1);
    data::TableDirectory("", "ZUSER", 1);
    lib::removeUnfinishedInserts(users());
    {
        rt::Window w("Выбор пользователя");
        lib::BrowseDescription d;
        d.list = w.addList({"ФИО", "N группы"}, "?List");
        showWholeNames(w, d.list);
        const int select = w.addButton("Выбрать", "?Select");
        d.insertButton = w.addButton("Добавить", "?Insert");
        d.changeButton = w.addButton("Изменить", "?Change");
        d.deleteButton = w.addButton("Удалить", "?Delete");
        d.columns = {{zus::USERID, "@S20"}, {zus::NUM, ""}};
        d.orders = {{zus::KNAME, zus::USERID}};
        d.popup = false;
        d.readInOneTransaction = true; // the list reads the users alone
        if (selectMode) {
            d.selectButton = select;
        } else {
            w.disable(select);
        }
        if (glo::atCentre()) {
            w.hide(d.insertButton);
            w.hide(d.deleteButton);
        }
        // Every update asks a password first: the highlighted user's own for a change, the global
        // one for an insert or a delete.
        d.form = [] {
            glo::ThreadGlobals& g = glo::thread();
            const long action = g.REQUEST;
            const bool allowed =
                action == lib::request::Change ? userPassword(bufferedUser()) : globalPassword();
            if (!allowed) {
                g.REQUEST = 0;
                g.RESPONSE = 0;
                rt::message("Ош: Пароль");
                return;
            }
            UPZUSER();
        };
        lib::ViewBrowse list(w, users(), d);
        form.Open(w, d.list);
        // The login prompt, one list and one answer (the chosen user and the password): naturally a loop.
        rt::Event ev;
        while (w.next(ev)) {
            form.TakeEvent(ev);
            if (ev.number == rt::event::Accepted && ev.control == select && selectMode) {
                if (!list.FetchSelected()) {
                    continue;
                }
                const UserRow user = bufferedUser();
                if (!userPassword(user)) {
                    rt::message("Ош: Пароль");
                    w.close();
                    continue;
                }
                makeCurrent(user);
                form.RS = 1;
                w.close();
                continue;
            }
            list.TakeEvent(ev);
        }
        form.Kill();
    }
    data::TableDirectory("", "ZUSER", 0);
    data::TableDirectory("", "ZGUSER", 0);
}

void BRZGUSER()
{
    lib::UpdateForm form;
    form.Init();
    data::TableDirectory("", "ZGUSER", 1);
    data::TableDirectory("", "ZUSER", 1);
    lib::removeUnfinishedInserts(groups());
    lib::removeUnfinishedInserts(users());
    {
        rt::Window w("Определение доступа пользователя");
        lib::BrowseDescription gd;
        gd.list = w.addList({"N группы", "Название"}, "?GroupList");
        lib::BrowseDescription ud;
        ud.list = w.addList({"п/п", "ФИО"}, "?UserList");
        gd.insertButton = w.addButton("Добавить", "?GroupInsert");
        gd.changeButton = w.addButton("Изменить", "?GroupChange");
        gd.deleteButton = w.addButton("Удалить", "?GroupDelete");
        ud.insertButton = w.addButton("Добавить", "?UserInsert");
        ud.changeButton = w.addButton("Изменить", "?UserChange");
        ud.deleteButton = w.addButton("Удалить", "?UserDelete");
        const int close = w.addButton("Закрыть", "?Close");

        gd.columns = {{zgu::NUM, ""}, {zgu::NAME, "@S50"}};
        gd.orders = {{zgu::KNUM}};
        gd.popup = false;
        gd.form = [] { UPZGUSER(); };
        lib::ViewBrowse groupList(w, groups(), gd);

        // The users of the highlighted group; with no group the list is empty and its buttons do
        // nothing.
        constexpr long NoGroup = -1;
        browsedGroup() = NoGroup;
        ud.columns = {{zus::PP, ""}, {zus::USERID, "@S20"}};
        lib::BrowseOrder byNumber(zus::KNUM);
        byNumber.range = {{zus::NUM, [] { return std::to_string(browsedGroup()); }}};
        ud.orders = {byNumber};
        ud.child = true;
        ud.popup = false;
        ud.form = [] {
            glo::ThreadGlobals& g = glo::thread();
            if (browsedGroup() == NoGroup) {
                g.REQUEST = 0;
                g.RESPONSE = 0;
                return;
            }
            UPZUSER();
        };
        lib::ViewBrowse userList(w, users(), ud);
        auto showUsers = [&] {
            browsedGroup() = groupList.rows().empty() ? NoGroup : groups().record().integer(zgu::NUM);
            userList.ResetToStart();
        };

        form.Open(w, gd.list);
        // One handler ("Закрыть"); the rest is the two lists' own, the users following the group: the loop
        // stays as it is.
        rt::Event ev;
        while (w.next(ev)) {
            form.TakeEvent(ev);
            if (ev.number == rt::event::Accepted && ev.control == close) {
                form.RS = 2;
                w.close();
                continue;
            }
            const bool groupsShown = !groupList.rows().empty();
            if (groupList.TakeEvent(ev) == 1 || groupsShown != !groupList.rows().empty()) {
                showUsers();
            }
            userList.TakeEvent(ev);
        }
        form.Kill();
    }
    browsedGroup() = 0;
    data::TableDirectory("", "ZUSER", 0);
    data::TableDirectory("", "ZGUSER", 0);
}

void UPZGUSER()
{
    lib::FormDescription d;
    d.table = "ZGUSER";
    d.fields = {
        {.prompt = "N группы:", .field = "ZGU:NUM", .picture = "@n5", .readOnly = true},
        {.prompt = "Название:", .field = "ZGU:NAME", .picture = "@S50"},
        {.prompt = "Административные функции",
         .field = "ZGU:PROD",
         .kind = lib::FieldKind::Check,
         .group = "?GROUP1"},
        {.prompt = "Рекомендуемое оснащение",
         .field = "ZGU:CL",
         .kind = lib::FieldKind::Check,
         .group = "?GROUP1"},
        {.prompt = "Сертификаты", .field = "ZGU:SERT", .kind = lib::FieldKind::Check, .group = "?GROUP1"},
        {.prompt = "Справочники", .field = "ZGU:DICT", .kind = lib::FieldKind::Check, .group = "?GROUP1"},
    };
    d.groups = {{"?GROUP1", "Разрешить редактирование"}};
    d.deleteMode = 2; // the group is shown and deleted on OK
    d.viewRule = lib::ViewRule::None;
    d.numbering = {{"ZGU:KNUM", "ZGU:NUM"}};
    d.update = [] { return data::RIUpdate(ZGUSER::table, 1); };
    d.erase = [] {
        const int rc = data::RIDelete(ZGUSER::table);
        if (rc == 0) {
            // The group's users went with it: so do their password hashes.
            std::set<std::int64_t> live;
            data::TableDirectory("", "ZUSER", 1);
            for (const UserRow& r : readUsers(-1)) {
                live.insert(r.id);
            }
            data::TableDirectory("", "ZUSER", 0);
            pruneUserPasswords(live);
        }
        return rc;
    };
    d.snapshot = [] { data::RISnap("ZGUSER"); };
    lib::RecordForm(std::move(d)).run();
}

namespace {

// The user form: the password entry is no record field. What is typed there is kept only as its
// hash, and the record's own password field is left blank.
class UserForm final : public lib::RecordForm {
public:
    UserForm() : RecordForm(description()) {}

    int CallBack(int write, int action) override
    {
        const std::string typed =
            W != nullptr && password_ != 0 ? std::string(rt::clip(W->value(password_))) : "";
        if (write == 0) {
            return typed.empty() ? RecordForm::CallBack(write, action) : 1;
        }
        const std::int64_t id = table().recordId();
        if (action == 2) {
            record().setText(zus::PASS, "");
            const int rc = RecordForm::CallBack(write, action);
            if (rc == 0 && (ORQ == lib::request::Insert || !typed.empty())) {
                storeUserPassword(id, typed);
            }
            return rc;
        }
        const int rc = RecordForm::CallBack(write, action);
        if (rc == 0 && action == 3) {
            removeUserPassword(id);
        }
        return rc;
    }

protected:
    // The password is never shown: whenever the record is shown, the entry stands empty.
    void recordShown() override
    {
        if (password_ != 0) {
            W->setValue(password_, "");
        }
    }

    void build(rt::Window& w) override
    {
        w.addLabel("Пароль:");
        password_ = w.addEntry(PasswordPicture, "?ZUS:PASS");
        maskEntry(w, password_);
    }

private:
    static lib::FormDescription description()
    {
        lib::FormDescription d;
        d.table = "ZUSER";
        d.fields = {
            {.prompt = "п/п:", .field = "ZUS:PP", .picture = "@n5", .readOnly = true},
            {.prompt = "ФИО:", .field = "ZUS:USERID", .picture = "@S20"},
        };
        d.deleteMode = 2; // the user is shown and deleted on OK
        d.viewRule = lib::ViewRule::None;
        d.listKeys = {"ZUS:KNAME"}; // the login list's order: a user without a name is refused
        // A new user joins the group highlighted in the group editor at the centre, and no group
        // (no rights) elsewhere; the number counts within the group.
        d.numbering = {{"ZUS:KNUM", "ZUS:PP"}};
        d.setParent = [](rt::Record& r) { r.setInteger(zus::NUM, glo::atCentre() ? browsedGroup() : 0); };
        d.update = [] { return data::RIUpdate(ZUSER::table, 1); };
        d.erase = [] { return data::RIDelete(ZUSER::table); };
        d.snapshot = [] { data::RISnap("ZUSER"); };
        return d;
    }

    int password_ = 0;
};

} // namespace

void UPZUSER()
{
    UserForm().run();
}

} // namespace shell
