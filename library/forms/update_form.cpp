#include "library/forms/update_form.h"

#include "library/dialogs/message_function.h"
#include "library/dialogs/text_window.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/program_thread.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

#include <string>

namespace lib {

void openFormBindingLevel();
void closeFormBindingLevel();

namespace {

// Posts the layout event 1023 to the form's thread whenever its window changes size after it has
// opened; one pending 1023 is enough.
class ResizeWatch : public QObject {
public:
    ResizeWatch(QObject* parent, int thread) : QObject(parent), thread_(thread) {}
    bool eventFilter(QObject* object, QEvent* e) override
    {
        if (e->type() == QEvent::Resize) {
            auto* r = static_cast<QResizeEvent*>(e);
            if (r->oldSize().isValid() && r->oldSize() != r->size()) {
                rt::ProgramThread* t = rt::findThread(thread_);
                if (t && !t->hasPostedEvent(rt::event::Resize))
                    rt::post(rt::event::Resize, thread_);
            }
        }
        return QObject::eventFilter(object, e);
    }

private:
    int thread_;
};

void refuse(const char* text)
{
    Mes(text, "Сообщение", "1", "4");
}

} // namespace

UpdateForm::~UpdateForm()
{
    if (resizeWatch_)
        delete resizeWatch_.data();
}

int UpdateForm::CallBack(int write, int)
{
    return write == 0 ? 0 : 1;
}

int UpdateForm::AddRecord(rt::TableCopy* table)
{
    return table && table->add() == 0 ? 0 : 1;
}

void UpdateForm::Init()
{
    glo::ThreadGlobals& g = glo::thread();
    RQ = ORQ = g.REQUEST;
    g.REQUEST = 0;
    g.RESPONSE = 0;
    RS = 0;
    openFormBindingLevel();
    YESPUSH = 1;
    // The pending right click that opened the procedure: the window layer delivers no key that
    // was pressed before the window existed, so there is nothing to clear.
}

void UpdateForm::SetRights(long vc, int yesi, int yesu, int yesd, int vidi, int vidd)
{
    VC = vc;
    YESI = static_cast<unsigned char>(yesi);
    YESU = static_cast<unsigned char>(yesu);
    YESD = static_cast<unsigned char>(yesd);
    VIDI = static_cast<unsigned char>(vidi);
    VIDD = static_cast<unsigned char>(vidd);
    glo::ThreadGlobals& g = glo::thread();
    DUP_REC = static_cast<unsigned char>(g.DUPREC);
    g.DUPREC = 0;
}

bool UpdateForm::TakeDelete(int mode)
{
    RS = 2;
    if (ORQ == request::Insert) {
        if (YESI == 0) {
            refuse("Добавление записи запрещено!");
            return true;
        }
        return false;
    }
    if (ORQ != request::Delete)
        return false;
    if (YESD == 0) {
        refuse("Удаление записи запрещено!");
        return true;
    }
    if (VIDD == 0) {
        // OK and No, No the default, the question icon.
        if (Mes("Вы потребовали удалить||текущую запись||Ok-Удалить?", "Подтвердите удаление", "5", "2",
                "4") != "1") {
            RS = 2;
            return true;
        }
    } else if (VIDD == 2 && mode == 1) {
        return false;
    }
    if (CallBack(1, int(RQ)) != 0)
        return true;
    RS = 1;
    if (VIDD == 2)
        AskClose();
    return true;
}

void UpdateForm::Open(rt::Window& window, int first)
{
    W = &window;
    W->alert(rt::key::Enter);
    FRST = first;
    if (QWidget* frame = W->frame()) {
        auto* watch = new ResizeWatch(frame, rt::threadNumber());
        frame->installEventFilter(watch);
        resizeWatch_ = watch;
    }
}

void UpdateForm::SetTitle(int ok)
{
    if (!W)
        return;
    bool hideOk = false;
    switch (ORQ) {
    case request::Insert:
        W->setTitle("Добавление записи");
        hideOk = YESI == 0;
        break;
    case request::Change:
        W->setTitle("Редактирование записи");
        hideOk = YESU == 0;
        break;
    case request::Delete:
        W->setTitle("Удаление записи");
        hideOk = YESD == 0;
        break;
    default:
        W->setTitle("Только просмотр");
        hideOk = true;
        break;
    }
    if (hideOk && ok && W->exists(ok))
        W->hide(ok);
}

void UpdateForm::SelectControl(long control)
{
    if (!W || control == 0 || !W->exists(int(control)))
        return;
    int c = int(control);
    if (W->kind(c) == rt::ControlKind::Label && W->exists(c + 1))
        ++c;
    // After a warning or message box the form is the thread's window again: the focus goes back
    // to it, so that what the user types lands in the selected control.
    if (QWidget* frame = W->frame(); frame && frame->isVisible() && !frame->isActiveWindow())
        frame->activateWindow();
    W->select(c);
}

int UpdateForm::focusedControl() const
{
    if (!W)
        return 0;
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return 0;
    for (int n : W->controlNumbers()) {
        QWidget* c = W->control(n);
        if (c && (c == focus || c->isAncestorOf(focus)))
            return n;
    }
    return 0;
}

bool UpdateForm::TakeEvent(const rt::Event& event)
{
    switch (event.number) {
    case rt::event::OpenWindow:
        opened_ = true;
        // Whatever state the window opens in (maximised with the area's other windows, too), its
        // lists take their first size now and read their rows.
        if (const rt::ProgramThread* t = rt::currentThread();
            W && !(t && t->hasPostedEvent(rt::event::Resize)))
            rt::post(rt::event::Resize);
        if (FRST != 0)
            SelectControl(FRST);
        return true;
    case rt::event::GainFocus:
        rt::setLastFocusedThread(rt::threadNumber());
        break;
    case rt::event::Resize:
        rt::post(rt::event::AfterResize);
        break;
    case rt::event::SpellCheck: {
        const int control = focusedControl();
        if (control) {
            ChSp(std::to_string(control));
            SelectControl(control);
        }
        break;
    }
    case formEvent::Rejected:
        QApplication::beep();
        SelectControl(event.control);
        break;
    case rt::event::AlertKey:
        if (event.keyCode == rt::key::Enter)
            pressEnter(event);
        break;
    default:
        break;
    }
    return false;
}

namespace {

// Enter completes what was typed into an entry, a spin box or an editable drop list before the
// focus moves on, as leaving it would: the entry's value is taken in and accepted when it changed. The Enter
// key itself never reaches the control (the form's alert takes it), and the focus change that follows
// completes nothing where the window is not the active one.
void completeEntry(QWidget* control)
{
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
        // The window's spin reads what was typed when its editing ends, as it does on leaving.
        spin->interpretText();
        Q_EMIT spin->editingFinished();
    } else if (auto* line = qobject_cast<QLineEdit*>(control); line && line->isModified())
        Q_EMIT line->editingFinished();
    else if (auto* box = qobject_cast<QComboBox*>(control);
             box && box->isEditable() && box->lineEdit()->isModified())
        Q_EMIT box->lineEdit()->editingFinished();
}

} // namespace

void UpdateForm::pressEnter(const rt::Event& event)
{
    if (!W)
        return;
    CTRL = event.control ? event.control : focusedControl();
    if (CTRL == 0 || !W->exists(int(CTRL)))
        return;
    const int control = int(CTRL);
    switch (W->kind(control)) {
    case rt::ControlKind::List:
    case rt::ControlKind::Tree:
        for (int n : W->controlNumbers()) {
            if (isDefaultButton(*W, n)) {
                W->post(rt::event::Accepted, n);
                break;
            }
        }
        break;
    case rt::ControlKind::Button:
        W->post(rt::event::Accepted, control);
        break;
    case rt::ControlKind::Text:
        if (auto* edit = qobject_cast<QPlainTextEdit*>(W->control(control)))
            edit->insertPlainText(QStringLiteral("\n"));
        break;
    default: {
        completeEntry(W->control(control));
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = W->control(control);
        if (target) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(target, &tab);
        }
        break;
    }
    }
}

bool UpdateForm::TakeCloseEvent(const rt::Event& event, int mode, rt::TableCopy* table)
{
    if (event.number == rt::event::CloseWindow || event.number == rt::event::CloseDown) {
        if (RS == 1)
            return true;
        if (ORQ == request::Insert && RQ == request::Change) {
            if (CallBack(1, 3) != 0) {
                // The user's close waits for the record to be removable; the program's closing
                // down must not wait: the window closes and the record stays, told in the log.
                if (event.number == rt::event::CloseDown) {
                    logRunMessage("Закрытие программы: запись, добавленная формой \"" +
                                  (W ? W->title() : std::string()) + "\", не удалена и осталась в таблице");
                    return true;
                }
                if (W)
                    W->cycle();
                return false;
            }
        }
        return true;
    }
    if (event.number != formEvent::Completed)
        return true;
    if (RQ == request::Insert) {
        if (mode == 1)
            return false;
        const int added = AddRecord(table);
        if (added == 0) {
            RS = 1;
            AskClose();
            return true;
        }
        if (added == 1)
            StandardWarning(14, "", "");
        SelectControl(FRST);
        return true;
    }
    if (RQ == request::Change) {
        if (mode == 1)
            return false;
        if (CallBack(0, 0) == 0 && ORQ == request::Change) {
            RS = 1;
            AskClose();
            return true;
        }
        if (CallBack(1, 2) != 0)
            return false;
        RS = 1;
        AskClose();
        return true;
    }
    return TakeDelete(0);
}

void UpdateForm::Kill()
{
    if (killed_)
        return;
    killed_ = true;
    glo::thread().RESPONSE = RS;
    if (resizeWatch_)
        delete resizeWatch_.data();
    if (W && !W->closing())
        W->close();
    if (YESPUSH) {
        closeFormBindingLevel();
        YESPUSH = 0;
    }
}

void UpdateForm::Accept()
{
    if (!W)
        return;
    if (ORQ == request::Insert || ORQ == request::Change) {
        if (long refused = RefusedEntry(); refused != 0) {
            W->post(formEvent::Rejected, int(refused));
            return;
        }
        if (long refused = ValidateControls(); refused != 0) {
            W->post(formEvent::Rejected, int(refused));
            return;
        }
    }
    W->post(formEvent::Completed);
}

long UpdateForm::RefusedEntry()
{
    for (int control : W->controlNumbers()) {
        const std::string why = W->refusal(control);
        if (why.empty())
            continue;
        if (!W->refusalTold(control))
            rt::message(why, "Сообщение", rt::MessageIcon::Information);
        return control;
    }
    return 0;
}

void UpdateForm::CancelForm()
{
    RS = 2;
    AskClose();
}

void UpdateForm::AskClose()
{
    if (W)
        W->post(rt::event::CloseWindow);
}

void setDefaultButton(rt::Window& window, int button)
{
    if (auto* b = qobject_cast<QPushButton*>(window.control(button)))
        b->setDefault(true);
}

bool isDefaultButton(const rt::Window& window, int button)
{
    auto* b = qobject_cast<QPushButton*>(window.control(button));
    // A hidden or disabled default button is not pressed by Enter, nor one in a hidden group.
    return b && b->isDefault() && b->isVisibleTo(window.widget()) && window.enabled(button);
}

} // namespace lib
