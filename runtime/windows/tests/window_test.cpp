#include "runtime/threads/program_thread.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using rt::Event;
namespace event = rt::event;

// Per-thread globals of the sample procedures below, as a higher layer would keep them.
struct Globals {
    int request = 0;
    int response = 0;
    std::string record;
    std::vector<std::string> log;
};

Globals& g()
{
    return rt::threadLocal<Globals>();
}

// A form called synchronously: reads the request, answers in the response.
void updateForm()
{
    rt::Window f("Form " + std::to_string(rt::threadNumber()));
    int name = f.addEntry("@S40", "?NAME");
    int ok = f.addButton("OK", "?OK");
    int cancel = f.addButton("Отменить", "?CANCEL");
    f.setValue(name, g().record);
    g().response = 2;
    Event ev;
    while (f.next(ev)) {
        if (ev.number == event::Accepted && ev.control == ok) {
            g().record = f.value(name);
            g().response = 1;
            f.close();
        } else if (ev.number == event::Accepted && ev.control == cancel) {
            f.close();
        } else if (ev.number == event::CloseDown) {
            rt::post(event::CloseDown); // the caller's window closes, too
        }
    }
}

void browse(int n)
{
    g().record = "record-of-thread-" + std::to_string(n);
    rt::Window w("Browse " + std::to_string(n));
    int insert = w.addButton("Добавить", "?INSERT");
    int change = w.addButton("Изменить", "?CHANGE");
    int ask = w.addButton("Спросить", "?ASK");
    int close = w.addButton("Закрыть", "?CLOSE");
    Event ev;
    while (w.next(ev)) {
        switch (ev.number) {
        case event::Accepted:
            if (ev.control == insert || ev.control == change) {
                g().request = ev.control == insert ? 1 : 2;
                updateForm();
                g().log.push_back("form:" + std::to_string(g().request) + "," + std::to_string(g().response) +
                                  "," + g().record);
            } else if (ev.control == ask) {
                int answer = rt::message("Удалить?", "Вопрос", rt::MessageIcon::Question,
                                         rt::button::Yes | rt::button::No);
                g().log.push_back("answer:" + std::to_string(answer));
            } else if (ev.control == close) {
                w.close();
            }
            break;
        case event::CloseWindow:
            g().log.push_back("closewindow");
            break;
        case event::CloseDown:
            g().log.push_back("closedown");
            break;
        default:
            break;
        }
    }
}

// Keeps each browse's globals after its thread ended.
std::vector<std::shared_ptr<Globals>> finished;
struct KeepGlobals {
    ~KeepGlobals()
    {
        if (Globals* gl = rt::currentThread()->findLocal<Globals>())
            finished.push_back(std::make_shared<Globals>(*gl));
    }
};

int startBrowse(int n)
{
    return rt::start([n] {
        KeepGlobals keep;
        browse(n);
    });
}

class WindowTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        stacksBefore = rt::allocatedStacks();
        finished.clear();
        if (GetParam()) { // inside a frame's MDI area
            frame = std::make_unique<QMainWindow>();
            area = new QMdiArea;
            frame->setCentralWidget(area);
            frame->show();
            rt::setWindowArea(area);
        }
    }
    void TearDown() override
    {
        rt::closeDownAll();
        EXPECT_EQ(rt::liveThreadCount(), 0);
        EXPECT_TRUE(rt::openWindows().empty());
        EXPECT_TRUE(rt::openDialogs().empty());
        EXPECT_EQ(rt::allocatedStacks(), stacksBefore);
        if (area) {
            EXPECT_TRUE(area->subWindowList().isEmpty());
        }
        rt::setWindowArea(nullptr);
        frame.reset();
    }

    static rt::Window& win(const std::string& title)
    {
        rt::Window* w = rt::findWindow(title);
        if (!w)
            throw std::runtime_error("no window " + title);
        return *w;
    }
    // A user's click: only an enabled, visible button in an enabled window takes it.
    static void click(const std::string& title, const std::string& name)
    {
        rt::Window& w = win(title);
        QTest::mouseClick(w.control(w.controlNumber(name)), Qt::LeftButton);
        rt::processUntilIdle();
    }
    // A window with the one button "Ok" (it closes the window) on a thread of its own, shown.
    static void startWithOk(const std::string& title, std::function<void(rt::Window&)> prepare = {})
    {
        rt::start([title, prepare] {
            rt::Window w(title);
            if (prepare)
                prepare(w);
            const int ok = w.addButton("Ok", "?OK");
            rt::Event ev;
            while (w.next(ev))
                if (ev.number == rt::event::Accepted && ev.control == ok)
                    w.close();
        });
        rt::processUntilIdle();
    }
    // The frame the user sees: the MDI child, or the top-level window.
    static QWidget* frameOf(const std::string& title) { return win(title).frame(); }
    static bool usable(const std::string& title) { return frameOf(title)->isEnabled(); }
    // The title bar's close box.
    static void closeBox(const std::string& title)
    {
        frameOf(title)->close();
        rt::processUntilIdle();
    }
    static QMessageBox* messageBoxOf(int thread)
    {
        for (QDialog* d : rt::openDialogs())
            if (rt::dialogThread(d) == thread)
                return qobject_cast<QMessageBox*>(d);
        return nullptr;
    }

    std::size_t stacksBefore = 0;
    std::unique_ptr<QMainWindow> frame;
    QMdiArea* area = nullptr;
};

// Three threads, forms open on two, closed out of order, then close-down to all.
TEST_P(WindowTest, ThreeThreadsWithFormsClosedOutOfOrder)
{
    int t1 = startBrowse(1), t2 = startBrowse(2), t3 = startBrowse(3);
    rt::processUntilIdle();
    EXPECT_EQ(rt::openWindows().size(), 3u);

    click("Browse 1", "?INSERT");
    ASSERT_NE(rt::findWindow("Form 1"), nullptr);
    EXPECT_FALSE(usable("Browse 1"));
    EXPECT_TRUE(usable("Browse 2"));
    EXPECT_TRUE(usable("Browse 3"));
    click("Browse 1", "?INSERT"); // disabled: the click must not reach the thread
    EXPECT_EQ(rt::threadWindows(t1).size(), 2u);

    click("Browse 2", "?CHANGE");
    ASSERT_NE(rt::findWindow("Form 2"), nullptr);
    EXPECT_FALSE(usable("Browse 2"));
    EXPECT_TRUE(usable("Form 1"));
    EXPECT_TRUE(usable("Browse 3"));

    QTest::keyClicks(win("Form 1").control(1), "-alpha");
    QTest::keyClick(win("Form 1").control(1), Qt::Key_Return);
    QTest::keyClicks(win("Form 2").control(1), "-beta");
    rt::processUntilIdle();

    click("Form 1", "?OK");
    EXPECT_EQ(rt::findWindow("Form 1"), nullptr);
    EXPECT_TRUE(usable("Browse 1"));
    EXPECT_EQ(rt::findThread(t1)->local<Globals>().record, "record-of-thread-1-alpha");
    closeBox("Browse 1");
    EXPECT_EQ(rt::findThread(t1), nullptr);

    // Thread 2 is still inside its form, untouched by thread 1's values.
    EXPECT_TRUE(usable("Form 2"));
    EXPECT_FALSE(usable("Browse 2"));
    EXPECT_EQ(win("Form 2").text(1), "record-of-thread-2-beta");
    EXPECT_EQ(rt::findThread(t2)->local<Globals>().request, 2);
    EXPECT_EQ(rt::findThread(t2)->local<Globals>().record, "record-of-thread-2");
    EXPECT_EQ(rt::findThread(t3)->local<Globals>().request, 0);

    rt::postToAll(event::CloseDown);
    rt::processUntilIdle();
    EXPECT_EQ(rt::liveThreadCount(), 0);
    EXPECT_TRUE(rt::openWindows().empty());
    ASSERT_EQ(finished.size(), 3u);
    EXPECT_EQ(finished[0]->log,
              (std::vector<std::string>{"form:1,1,record-of-thread-1-alpha", "closewindow"}));
    EXPECT_EQ(finished[1]->log, (std::vector<std::string>{"form:2,2,record-of-thread-2", "closedown"}));
    EXPECT_EQ(finished[2]->log, (std::vector<std::string>{"closedown"}));
}

TEST_P(WindowTest, AMessageBoxBlocksOnlyItsThread)
{
    int t1 = startBrowse(1);
    startBrowse(2);
    click("Browse 1", "?ASK");
    QMessageBox* box = messageBoxOf(t1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), "Удалить?");
    EXPECT_FALSE(usable("Browse 1"));
    click("Browse 2", "?INSERT"); // the other thread goes on meanwhile
    EXPECT_NE(rt::findWindow("Form 2"), nullptr);
    QTest::mouseClick(box->findChild<QPushButton*>("Нет"), Qt::LeftButton);
    rt::processUntilIdle();
    EXPECT_TRUE(usable("Browse 1"));
    EXPECT_EQ(rt::findThread(t1)->local<Globals>().log, std::vector<std::string>{"answer:4"});

    // A close-down while the box is open answers it as closed and ends the thread.
    click("Browse 1", "?ASK");
    ASSERT_NE(messageBoxOf(t1), nullptr);
    rt::postToAll(event::CloseDown);
    rt::processUntilIdle();
    EXPECT_EQ(rt::liveThreadCount(), 0);
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished[0]->log.size() + finished[1]->log.size(), 5u);
}

TEST_P(WindowTest, CancelAtAWindowWaitClosesTheThreadsWindows)
{
    int t1 = startBrowse(1);
    int t2 = startBrowse(2);
    click("Browse 1", "?INSERT");
    EXPECT_EQ(rt::threadWindows(t1).size(), 2u);
    rt::cancel(t1);
    rt::processUntilIdle();
    EXPECT_EQ(rt::findThread(t1), nullptr);
    EXPECT_TRUE(rt::threadWindows(t1).empty());
    EXPECT_TRUE(usable("Browse 2"));
    EXPECT_NE(rt::findThread(t2), nullptr);
}

TEST_P(WindowTest, EventsOfTheWindowReachItsLoop)
{
    std::vector<std::string> log;
    rt::start([&log] {
        rt::Window w("Events");
        int list = w.addList({"Имя"}, "?LIST");
        int entry = w.addEntry("@N5", "?NUM");
        w.setRows(list, {{"a"}, {"b"}});
        w.alert(rt::key::Insert, list);
        w.alert(rt::key::F1 + 1);
        Event ev;
        bool closeRefused = false;
        while (w.next(ev)) {
            if (ev.number == event::Selected || ev.number == event::GainFocus)
                continue;
            log.push_back(std::to_string(ev.number) + "/" + std::to_string(ev.control) + "/" +
                          std::to_string(ev.keyCode));
            if (ev.number == event::Accepted && ev.control == entry)
                log.push_back("value " + w.value(entry));
            if (ev.number == event::CloseWindow && !closeRefused) {
                closeRefused = true;
                w.cycle(); // the first close is refused
            }
        }
    });
    rt::Window& w = win("Events");
    QWidget* list = w.control(1);
    QTest::keyClick(list, Qt::Key_Insert);
    QTest::keyClick(list, Qt::Key_F2, Qt::NoModifier);
    w.select(1, 2);
    QWidget* entry = w.control(2);
    QTest::keyClicks(entry, "42");
    QTest::keyClick(entry, Qt::Key_Return);
    rt::processUntilIdle();
    EXPECT_EQ(w.text(2), "   42");
    QTest::keyClick(entry, Qt::Key_Escape);
    rt::processUntilIdle();
    ASSERT_NE(rt::findWindow("Events"), nullptr); // Esc asks to close; refused once
    closeBox("Events");
    EXPECT_EQ(rt::findWindow("Events"), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"515/0/0", "260/1/45", "260/1/113", "1/2/0", "value 42",
                                             "513/0/0", "513/0/0"}));
}

TEST_P(WindowTest, TheTimerAndPostedProgramEventsReachTheRightThread)
{
    std::vector<std::pair<int, int>> got; // (thread, event)
    auto receiver = [&got] {
        rt::Window w("Receiver " + std::to_string(rt::threadNumber()));
        Event ev;
        while (w.next(ev))
            if (ev.number >= event::FirstProgramEvent || ev.number == event::Timer) {
                got.emplace_back(rt::threadNumber(), ev.number);
                if (ev.number == event::Timer)
                    w.setTimer(0);
            }
    };
    int a = rt::start(receiver);
    int b = rt::start(receiver);
    for (int number :
         {event::Resize, event::MenuRefresh, event::SpellCheck, event::AfterResize, event::ListInit})
        rt::post(number, b);
    rt::processUntilIdle();
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{b, 1023}, {b, 1024}, {b, 1114}, {b, 1122}, {b, 1123}}));
    got.clear();
    rt::start([a] { rt::post(event::SpellCheck, a); }); // from another thread
    rt::processUntilIdle();
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{a, 1114}}));
    got.clear();
    win("Receiver " + std::to_string(a)).setTimer(1);
    ASSERT_TRUE(rt::processUntil([&] { return !got.empty(); }, 10'000));
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{a, event::Timer}}));
}

TEST_P(WindowTest, TheLastFocusedThreadFollowsTheActiveWindow)
{
    int a = startBrowse(1);
    int b = startBrowse(2);
    rt::processUntilIdle();
    EXPECT_EQ(rt::lastFocusedThread(), b);
    if (area)
        area->setActiveSubWindow(static_cast<QMdiSubWindow*>(frameOf("Browse 1")));
    else
        QApplication::setActiveWindow(win("Browse 1").widget());
    rt::processUntilIdle();
    EXPECT_EQ(rt::lastFocusedThread(), a);
}

// The frame's "close all": every window is asked to close at once. A thread inside its form handles
// the form's request first, then its browse's, queued meanwhile.
TEST_P(WindowTest, EveryWindowAskedToCloseAtOnce)
{
    startBrowse(1);
    startBrowse(2);
    click("Browse 1", "?INSERT");
    std::vector<QWidget*> frames;
    for (rt::Window* w : rt::openWindows())
        frames.push_back(w->frame());
    for (QWidget* f : frames)
        f->close();
    rt::processUntilIdle();
    EXPECT_EQ(rt::liveThreadCount(), 0);
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished[0]->log, (std::vector<std::string>{"form:1,2,record-of-thread-1", "closewindow"}));
    EXPECT_EQ(finished[1]->log, std::vector<std::string>{"closewindow"});
}

// Posts the event to the thread once, when the watched object's pending layout is done: while the
// window's first wait lays it out, that is on the thread itself (as a resize watch posts when the
// opening layout widens the window).
class PostAtLayout final : public QObject {
public:
    int thread = 0;
    int eventNumber = 0;
    bool eventFilter(QObject* object, QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest) {
            object->removeEventFilter(this);
            rt::post(eventNumber, thread);
        }
        return false;
    }
};

// An event posted to the thread by the layout its window's first wait does reaches the loop at once,
// not when something else next wakes the thread.
TEST_P(WindowTest, WhatTheOpeningLayoutPostsReachesTheLoop)
{
    std::vector<int> got;
    PostAtLayout watch;
    rt::start([&got, &watch] {
        rt::Window w("Layout");
        w.addList({"Имя"}, "?LIST");
        watch.thread = rt::threadNumber();
        watch.eventNumber = event::Resize;
        Event ev;
        while (w.next(ev)) {
            if (ev.number == event::OpenWindow) {
                // A wait of another kind first (a server call, say): the window is shown and takes
                // the focus meanwhile, so that no later event of its own wakes the thread.
                rt::sleep(100);
                w.frame()->installEventFilter(&watch);
                QCoreApplication::postEvent(w.frame(), new QEvent(QEvent::LayoutRequest));
            } else if (ev.number >= event::FirstProgramEvent) {
                got.push_back(ev.number);
            }
        }
    });
    EXPECT_TRUE(rt::processUntil([&] { return !got.empty(); }, 10'000));
    EXPECT_EQ(got, std::vector<int>{event::Resize});
    closeBox("Layout");
}

// A window with one small button and a long title is wide enough to show the title.
TEST_P(WindowTest, ASmallWindowIsAsWideAsItsTitle)
{
    const std::string title = "Окно с длинным заголовком, которое шире своих элементов";
    startWithOk(title);
    QWidget* f = frameOf(title);
    ASSERT_NE(f, nullptr);
    EXPECT_GT(f->width(), f->fontMetrics().horizontalAdvance(QString::fromStdString(title)));
    win(title).post(rt::event::Accepted, win(title).controlNumber("?OK"));
    rt::processUntilIdle();
}

// Buttons whose icon files the program draws without the files show the style's pictures; a name
// it does not know shows none.
TEST_P(WindowTest, IconFilesTheProgramDrawsItselfShowPictures)
{
    const std::string title = "Окно с картинками на кнопках";
    const char* const drawn[] = {"CANCEL.ICO", "undo1.ico", "DO3.ICO", "UP3.ICO", "CH1.ICO"};
    startWithOk(title, [&](rt::Window& w) {
        for (const char* file : drawn)
            w.setIcon(w.addButton("", std::string("?") + file), file);
        w.setIcon(w.addButton("", "?NONE"), "NOSUCH.ICO");
    });
    rt::Window& w = win(title);
    for (const char* file : drawn) {
        auto* b = qobject_cast<QPushButton*>(w.control(w.controlNumber(std::string("?") + file)));
        ASSERT_NE(b, nullptr) << file;
        EXPECT_FALSE(b->icon().isNull()) << file;
        EXPECT_EQ(w.icon(w.controlNumber(std::string("?") + file)), file);
    }
    EXPECT_TRUE(qobject_cast<QPushButton*>(w.control(w.controlNumber("?NONE")))->icon().isNull());
    w.post(rt::event::Accepted, w.controlNumber("?OK"));
    rt::processUntilIdle();
}

// The maximise box taken away and given back, and the window maximised, while it is open.
TEST_P(WindowTest, TheMaximizeBoxAndAMaximizedWindow)
{
    const std::string title = "Окно без кнопки развёртывания";
    startWithOk(title, [](rt::Window& w) { w.setMaximizeBox(false); });
    rt::Window& w = win(title);
    EXPECT_TRUE(frameOf(title)->isVisible());
    EXPECT_FALSE(w.maximizeBox());
    EXPECT_FALSE(frameOf(title)->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(frameOf(title)->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(w.maximized());
    w.setMaximizeBox(true);
    EXPECT_TRUE(w.maximizeBox());
    EXPECT_TRUE(frameOf(title)->isVisible());
    w.maximize();
    rt::processUntilIdle();
    EXPECT_TRUE(w.maximized());
    w.post(rt::event::Accepted, w.controlNumber("?OK"));
    rt::processUntilIdle();
}

// A list's header is as tall as the toolkit's own header with the same titles: after new rows,
// and after a title that takes two lines.
TEST_P(WindowTest, AListHeaderIsAsTallAsItsTitles)
{
    const std::string title = "Окно со списком";
    startWithOk(title, [](rt::Window& w) {
        const int list = w.addList({"Имя", "Дата", "Стоимость"}, "?LIST");
        w.setRows(list, {{"a", "1", "2"}, {"b", "3", "4"}});
    });
    rt::Window& w = win(title);
    auto* tree = static_cast<QTreeWidget*>(w.control(w.controlNumber("?LIST")));
    QTreeWidget plain;
    plain.setHeaderLabels({"Имя", "Дата", "Стоимость"});
    EXPECT_EQ(tree->header()->sizeHint().height(), plain.header()->sizeHint().height());
    w.setRows(w.controlNumber("?LIST"), {{"c", "5", "6"}});
    EXPECT_EQ(tree->header()->sizeHint().height(), plain.header()->sizeHint().height());
    tree->headerItem()->setText(1, "Дата\nначала");
    plain.headerItem()->setText(1, "Дата\nначала");
    EXPECT_GT(plain.header()->sizeHint().height(), QTreeWidget().header()->sizeHint().height());
    EXPECT_EQ(tree->header()->sizeHint().height(), plain.header()->sizeHint().height());
    w.post(rt::event::Accepted, w.controlNumber("?OK"));
    rt::processUntilIdle();
}

// The titles of a list measured by its header's style, and those of a sheet's tabs by its bar's, one
// count per title measured.
class CountingStyle final : public QProxyStyle {
public:
    mutable int titles = 0, tabs = 0;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        if (type == CT_HeaderSection)
            ++titles;
        if (type == CT_TabBarTab)
            ++tabs;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
};

// A list's titles are measured once: new pages of rows and a column's new width do not measure them
// again, a new title measures that title, and a new font measures them all (and the header follows
// the font).
TEST_P(WindowTest, AListMeasuresItsTitlesOnce)
{
    const std::string title = "Окно со списком";
    startWithOk(title, [](rt::Window& w) { w.addList({"Имя", "Дата", "Стоимость"}, "?LIST"); });
    rt::Window& w = win(title);
    const int list = w.controlNumber("?LIST");
    auto* tree = static_cast<QTreeWidget*>(w.control(list));
    QHeaderView* header = tree->header();
    CountingStyle style;
    header->setStyle(&style);
    header->sizeHint();
    rt::processUntilIdle();
    EXPECT_EQ(style.titles, 3);
    style.titles = 0;
    for (int page = 0; page < 3; ++page) {
        w.setRows(list, {{"a" + std::to_string(page), "1", "2"}, {"b", "3", "4"}});
        w.setChoice(list, 1);
        tree->setColumnWidth(1, 60 + 10 * page);
        rt::processUntilIdle();
        header->sizeHint();
    }
    EXPECT_EQ(style.titles, 0);
    tree->headerItem()->setText(2, "Цена");
    header->sizeHint();
    EXPECT_EQ(style.titles, 1);
    const int height = header->sizeHint().height();
    QFont larger = header->font();
    larger.setPointSize(larger.pointSize() * 2);
    header->setFont(larger);
    EXPECT_GT(header->sizeHint().height(), height);
    EXPECT_EQ(style.titles, 4);
    header->setStyle(nullptr);
    w.post(rt::event::Accepted, w.controlNumber("?OK"));
    rt::processUntilIdle();
}

// A sheet's bar laid out measures each tab's title a few times, not once for every other tab: each
// tab's hint weighs the other tabs' whole titles, which it keeps while they stay. Laid out narrower
// than its titles, it still shortens the longest and keeps every tab in view; wide, it shows them
// whole.
TEST_P(WindowTest, ASheetMeasuresItsTabsTitlesAFewTimesALayout)
{
    const std::string title = "Окно со многими закладками";
    constexpr int Tabs = 12;
    startWithOk(title, [](rt::Window& w) {
        const int sheet = w.addSheet("?SHEET");
        for (int i = 1; i <= Tabs; ++i)
            w.addTab(sheet, "Закладка с длинным названием " + std::to_string(i), "?TAB" + std::to_string(i));
    });
    rt::Window& w = win(title);
    auto* sheet = static_cast<QTabWidget*>(w.control(w.controlNumber("?SHEET")));
    QTabBar* bar = sheet->tabBar();
    const auto whole = [bar](int tab) {
        return bar->tabRect(tab).width() >= bar->fontMetrics().horizontalAdvance(bar->tabText(tab));
    };
    CountingStyle style;
    bar->setStyle(&style);
    for (const int width : {1000, 1100, 20000}) {
        style.tabs = 0;
        bar->resize(width, bar->height());
        EXPECT_GT(style.tabs, 0) << width;
        EXPECT_LE(style.tabs, 6 * Tabs) << width;
        EXPECT_LE(bar->tabRect(Tabs - 1).right(), width) << width;
        EXPECT_EQ(whole(Tabs - 1), width == 20000) << width;
    }
    bar->setStyle(nullptr);
    w.post(rt::event::Accepted, w.controlNumber("?OK"));
    rt::processUntilIdle();
}

// Paints of the widgets of one name.
class PaintsOf final : public QObject {
public:
    explicit PaintsOf(QString name) : name_(std::move(name)) {}
    int paints = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->objectName() == name_)
            ++paints;
        return false;
    }

private:
    QString name_;
};

// A window opened is painted once: what its opening made is polished and laid out before.
TEST_P(WindowTest, AWindowOpenedIsPaintedOnce)
{
    const std::string title = "Окно с закладками";
    PaintsOf sheet("?SHEET");
    qApp->installEventFilter(&sheet);
    startWithOk(title, [](rt::Window& w) {
        const int tabs = w.addSheet("?SHEET");
        w.into(w.addTab(tabs, "Первая", "?FIRST"));
        const int list = w.addList({"Имя", "Дата"}, "?LIST");
        w.setRows(list, {{"a", "1"}, {"b", "2"}});
        w.addButton("Найти", "?FIND");
        w.into(w.addTab(tabs, "Вторая", "?SECOND"));
        w.addLabel("Текст", "?TEXT");
        w.into(0);
    });
    qApp->removeEventFilter(&sheet);
    EXPECT_EQ(sheet.paints, 1);
    rt::Window& w = win(title);
    w.post(rt::event::Accepted, w.controlNumber("?OK"));
    rt::processUntilIdle();
}

// A list's rows are as tall as the toolkit's own rows with the same cells (texts, an icon, two
// lines), and its cells are as wide as the toolkit measures them when a column is sized to its
// contents.
TEST_P(WindowTest, AListsRowsAndColumnsMeasureAsTheToolkitsOwn)
{
    const std::string title = "Окно со списком";
    const QStringList titles{"Имя", "Дата", "Стоимость"};
    startWithOk(title, [](rt::Window& w) { w.addList({"Имя", "Дата", "Стоимость"}, "?LIST"); });
    rt::Window& w = win(title);
    const int list = w.controlNumber("?LIST");
    auto* tree = static_cast<QTreeWidget*>(w.control(list));
    QTreeWidget plain;
    plain.setHeaderLabels(titles);
    plain.setUniformRowHeights(true);
    plain.setRootIsDecorated(false);
    plain.setFont(tree->font());
    plain.resize(tree->size());
    plain.show();
    QPixmap picture(32, 32);
    picture.fill(Qt::red);
    const struct {
        std::vector<std::string> cells;
        bool icon;
    } cases[] = {{{"Иванов Иван Иванович", "01.02.2024", "1 234,50"}, false},
                 {{"", "", ""}, false},
                 {{"Предприятие", "", "7"}, true},
                 {{"Первая строка\nвторая строка", "", ""}, false}};
    for (const auto& c : cases) {
        w.setRows(list, {c.cells});
        plain.clear();
        QStringList texts;
        for (const auto& t : c.cells)
            texts << QString::fromStdString(t);
        plain.addTopLevelItem(new QTreeWidgetItem(texts));
        // An icon taller than a line of text makes the row taller.
        tree->setIconSize(QSize(32, 32));
        plain.setIconSize(QSize(32, 32));
        if (c.icon) {
            tree->topLevelItem(0)->setIcon(0, QIcon(picture));
            plain.topLevelItem(0)->setIcon(0, QIcon(picture));
        }
        rt::processUntilIdle();
        const int height = plain.visualItemRect(plain.topLevelItem(0)).height();
        EXPECT_EQ(tree->visualItemRect(tree->topLevelItem(0)).height(), height) << c.cells[0];
        EXPECT_EQ(height > 32, c.icon) << c.cells[0];
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column),
                      static_cast<QAbstractItemView*>(&plain)->sizeHintForColumn(column))
                << c.cells[0] << " " << column;
    }
    w.post(rt::event::Accepted, w.controlNumber("?OK"));
    rt::processUntilIdle();
}

// What a user types into a field is taken as its picture reads it, or refused with a message
// naming the field while the value stays as it was; a text takes no more than its picture's width.
TEST_P(WindowTest, FieldsTakeWhatTheyShowAndRefuseTheRest)
{
    struct Case {
        const char* picture;
        const char* typed;
        const char* value;   // the value afterwards
        const char* message; // the refusal; "" none
    };
    const Case cases[] = {
        {"@n-14.2", "1500,50", "1500.5", ""},
        {"n4.1b", "2,5", "2.5", ""},
        {"@n6b", "1,500", "1500", ""},
        {"@n6b", "99999999999999999999", "7", "Число 99999999999999999999 не помещается в поле \"Сумма\""},
        {"@n6b", "2,5", "7", "В поле \"Сумма\" допустимо только целое число: 2,5"},
        {"@n-14.2", "12abc", "7", "В поле \"Сумма\" введено не число: 12abc"},
        {"@D6.b", "31.02.2025", "7", "Неправильная дата в поле \"Сумма\": 31.02.2025"},
        {"@D6.b", "", "0", ""},
        {"@T04", "25:00", "7", "Неправильное время в поле \"Сумма\": 25:00"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        const int t = rt::start([&log, &c] {
            rt::Window w("Поля");
            w.addLabel("Сумма:");
            const int entry = w.addEntry(c.picture, "?SUM");
            w.addText("?NOTE", "@S5");
            w.setValue(entry, "7");
            Event ev;
            while (w.next(ev)) {
                if (ev.number == event::Rejected)
                    log.push_back("rejected " + std::to_string(ev.param) + " " + w.value(entry));
                if (ev.number == event::Accepted && ev.control == entry)
                    log.push_back("accepted " + w.value(entry));
            }
        });
        rt::processUntilIdle();
        rt::Window& w = win("Поля");
        QWidget* entry = w.control(w.controlNumber("?SUM"));
        entry->setFocus();
        QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(entry, Qt::Key_Backspace);
        QTest::keyClicks(entry, QString::fromUtf8(c.typed));
        QTest::keyClick(entry, Qt::Key_Return);
        rt::processUntilIdle();
        QMessageBox* box = messageBoxOf(t);
        EXPECT_EQ(box ? box->text().toStdString() : std::string(), c.message) << c.picture << " " << c.typed;
        if (box) {
            QTest::keyClick(box, Qt::Key_Return);
            rt::processUntilIdle();
            EXPECT_EQ(w.refusal(w.controlNumber("?SUM")), c.message); // still shown, still refused
            EXPECT_EQ(log, std::vector<std::string>{"rejected 1 7"});
        } else {
            EXPECT_EQ(w.refusal(w.controlNumber("?SUM")), "");
        }
        EXPECT_EQ(w.value(w.controlNumber("?SUM")), c.value) << c.picture << " " << c.typed;

        QWidget* note = w.control(w.controlNumber("?NOTE"));
        QTest::keyClicks(note, "remarkable");
        EXPECT_EQ(w.value(w.controlNumber("?NOTE")), "remar");
        w.post(event::CloseWindow);
        rt::processUntilIdle();
    }
}

// A spin takes a number as an entry of its picture reads it, within its range: "1,500" groups
// thousands, a decimal picture takes a point or a comma; what it cannot take is refused with the
// entry's message naming the field, and the value stays as it was.
TEST_P(WindowTest, ASpinTakesWhatItsPictureShowsAndRefusesTheRest)
{
    struct Case {
        const char* picture;
        int low;
        const char* typed;
        const char* value;   // the value afterwards
        const char* shown;   // the text afterwards
        const char* message; // the refusal; "" none
    };
    const Case cases[] = {
        {"@n6b", 0, "1,500", "1500", "1,500", ""},
        {"@n6b", 0, "12", "12", "12", ""},
        {"@n4b", 0, "2019", "2019", "2019", ""},
        {"@n6b", 0, "", "0", "", ""},
        {"N_5.2b", 0, "12.5", "12.5", "12.50", ""},
        {"N_5.2b", 0, "12,5", "12.5", "12.50", ""},
        {"@n6b", 0, "2,5", "7", "2,5", "В поле \"Количество\" допустимо только целое число: 2,5"},
        {"@n6b", 0, "12.5", "7", "12.5", "В поле \"Количество\" допустимо только целое число: 12.5"},
        {"@n6b", 0, "-7", "7", "-7", "Число -7 не помещается в поле \"Количество\": допустимо от 0 до 99999"},
        {"@n6b", 0, "99999999999999999999", "7", "99999999999999999999",
         "Число 99999999999999999999 не помещается в поле \"Количество\""},
        {"@n1b", 0, "12", "7", "12", "Число 12 не помещается в поле \"Количество\""},
        {"N_5.2b", 0, "12.555", "7", "12.555",
         "В поле \"Количество\" допустимо не больше 2 знаков после запятой: 12.555"},
        {"@n6b", 1, "", "7", "", "Число 0 не помещается в поле \"Количество\": допустимо от 1 до 99999"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        const int t = rt::start([&log, &c] {
            rt::Window w("Спин");
            w.addLabel("Количество:");
            const int spin = w.addSpin(c.picture, c.low, 99999, 1, "?N");
            w.setValue(spin, "7");
            Event ev;
            while (w.next(ev)) {
                if (ev.number == event::Rejected)
                    log.push_back("rejected " + std::to_string(ev.param) + " " + w.value(spin));
                if (ev.number == event::Accepted && ev.control == spin)
                    log.push_back("accepted " + w.value(spin));
            }
        });
        rt::processUntilIdle();
        rt::Window& w = win("Спин");
        const int n = w.controlNumber("?N");
        auto* spin = static_cast<QAbstractSpinBox*>(w.control(n));
        spin->setFocus();
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_Backspace);
        QTest::keyClicks(spin, QString::fromUtf8(c.typed));
        QTest::keyClick(spin, Qt::Key_Return);
        rt::processUntilIdle();
        SCOPED_TRACE(std::string(c.picture) + " " + c.typed);
        QMessageBox* box = messageBoxOf(t);
        EXPECT_EQ(box ? box->text().toStdString() : std::string(), c.message);
        if (box) {
            QTest::keyClick(box, Qt::Key_Return);
            rt::processUntilIdle();
            EXPECT_EQ(w.refusal(n), c.message); // still shown, still refused
            EXPECT_EQ(log, std::vector<std::string>{"rejected 1 7"});
        } else {
            EXPECT_EQ(w.refusal(n), "");
            EXPECT_EQ(log, std::vector<std::string>{"accepted " + std::string(c.value)});
        }
        EXPECT_EQ(w.value(n), c.value);
        EXPECT_EQ(w.text(n), c.shown);
        w.post(event::CloseWindow);
        rt::processUntilIdle();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "InFrame" : "TopLevel"; });

} // namespace

int main(int argc, char** argv)
{
    // Also when the test runner lists the tests, outside ctest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
