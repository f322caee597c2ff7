// The controls of a window: how each kind is built, laid out and wired to the window's events, and
// the operations a procedure applies to a control by its number.
#include "runtime/pictures/picture.h"
#include "runtime/threads/program_thread.h"
#include "runtime/windows/picture_spin.h"
#include "runtime/windows/window.h"
#include "runtime/windows/window_state.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace rt {

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// Keeps a control's own changes by the procedure from coming back to it as events.
class Quiet {
public:
    explicit Quiet(ControlData& data) : data_(data), was_(data.quiet) { data_.quiet = true; }
    ~Quiet() { data_.quiet = was_; }

private:
    ControlData& data_;
    bool was_;
};

bool numberPicture(const std::string& picture)
{
    for (char c : picture) {
        if (c == '@' || c == ' ')
            continue;
        return c == 'n' || c == 'N';
    }
    return false;
}

// Maximum characters of an S picture, 0 when it is not one.
int stringWidth(const std::string& picture)
{
    std::size_t i = picture.find_first_not_of(" @");
    if (i == std::string::npos || (picture[i] != 's' && picture[i] != 'S'))
        return 0;
    return std::atoi(picture.c_str() + i + 1);
}

QTreeWidget* tree(const ControlData& c)
{
    return static_cast<QTreeWidget*>(c.widget);
}

int rowOf(const ControlData& c, const QTreeWidgetItem* item)
{
    if (!item)
        return 0;
    return item->data(0, Qt::UserRole).toInt();
}

} // namespace

QColor qtColour(int colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int colourOf(const QColor& colour)
{
    return colourNumber(colour.red(), colour.green(), colour.blue());
}

void applyColours(ControlData& c)
{
    QWidget* w = c.widget;
    QPalette own = w->palette();
    const QPalette base = QPalette(); // defaults of the application's style
    auto set = [&](std::initializer_list<QPalette::ColorRole> roles, int colour) {
        for (auto role : roles)
            own.setColor(role, colour == DefaultColour ? base.color(role) : qtColour(colour));
    };
    set({QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, c.textColour);
    set({QPalette::Base, QPalette::Button}, c.background);
    if (c.kind == ControlKind::Label || c.kind == ControlKind::Check || c.kind == ControlKind::Option ||
        c.kind == ControlKind::Group || c.kind == ControlKind::Image) {
        set({QPalette::Window}, c.background);
        w->setAutoFillBackground(c.background != DefaultColour);
    }
    set({QPalette::HighlightedText}, c.selectedText);
    set({QPalette::Highlight}, c.selectedBackground);
    w->setPalette(own);
}

// ---- Building -----------------------------------------------------------------------------------

int Window::add(const ControlSpec& desc)
{
    int number = desc.number ? desc.number : d->nextNumber;
    if (d->controls.count(number))
        throw std::logic_error("control " + std::to_string(number) + " exists already");
    d->nextNumber = std::max(d->nextNumber, number + 1);
    ControlData& c = d->controls[number];
    c.number = number;
    c.kind = desc.kind;
    c.name = desc.name;
    c.picture = desc.picture;
    State* s = d.get();
    Container& box = d->containers.at(d->into);
    QWidget* parent = box.widget;
    const QString text = qs(desc.text);
    auto queue = [s, number](int eventNumber, int param = 0) {
        if (!s->data(number).quiet)
            s->queueEvent({eventNumber, number, 0, param});
    };

    switch (desc.kind) {
    case ControlKind::Label:
        c.widget = new QLabel(text, parent);
        break;
    case ControlKind::Entry: {
        auto* e = new QLineEdit(parent);
        c.widget = e;
        if (numberPicture(desc.picture))
            e->setAlignment(Qt::AlignRight);
        if (int width = stringWidth(desc.picture))
            e->setMaxLength(width);
        QObject::connect(e, &QLineEdit::editingFinished, e, [s, number, e, queue] {
            if (!e->isModified())
                return;
            e->setModified(false);
            ControlData& cd = s->data(number);
            cd.value = deformatValue(e->text().toStdString(), cd.picture);
            {
                Quiet q(cd);
                e->setText(qs(formatValue(cd.value, cd.picture)));
            }
            queue(event::Accepted);
        });
        break;
    }
    case ControlKind::Text:
        c.widget = new QPlainTextEdit(parent);
        break;
    case ControlKind::List:
    case ControlKind::Tree: {
        auto* t = new QTreeWidget(parent);
        c.widget = t;
        t->setRootIsDecorated(desc.kind == ControlKind::Tree);
        t->setColumnCount(std::max<int>(1, static_cast<int>(desc.choices.size())));
        if (desc.choices.empty()) {
            t->setHeaderHidden(true);
        } else {
            QStringList headers;
            for (const auto& h : desc.choices)
                headers << qs(h);
            t->setHeaderLabels(headers);
        }
        t->viewport()->setProperty("rtControl", number);
        QObject::connect(t, &QTreeWidget::currentItemChanged, t, [queue] { queue(event::NewSelection); });
        QObject::connect(t, &QTreeWidget::itemActivated, t, [queue] { queue(event::Accepted); });
        QObject::connect(t, &QTreeWidget::itemExpanded, t, [queue, s, number](QTreeWidgetItem* item) {
            queue(event::Expanded, rowOf(s->data(number), item));
        });
        QObject::connect(t, &QTreeWidget::itemCollapsed, t, [queue, s, number](QTreeWidgetItem* item) {
            queue(event::Contracted, rowOf(s->data(number), item));
        });
        break;
    }
    case ControlKind::Button: {
        auto* b = new QPushButton(text, parent);
        b->setAutoDefault(false);
        c.widget = b;
        QObject::connect(b, &QPushButton::clicked, b, [queue] { queue(event::Accepted); });
        break;
    }
    case ControlKind::Check: {
        auto* b = new QCheckBox(text, parent);
        c.widget = b;
        QObject::connect(b, &QCheckBox::clicked, b, [queue] { queue(event::Accepted); });
        break;
    }
    case ControlKind::Option: {
        auto* g = new QGroupBox(text, parent);
        new QVBoxLayout(g);
        c.widget = g;
        c.group = new QButtonGroup(g);
        QObject::connect(c.group, &QButtonGroup::idClicked, g, [queue] { queue(event::Accepted); });
        break;
    }
    case ControlKind::DropList: {
        auto* b = new QComboBox(parent);
        c.widget = b;
        QObject::connect(b, &QComboBox::activated, b, [queue] {
            queue(event::NewSelection);
            queue(event::Accepted);
        });
        break;
    }
    case ControlKind::Spin: {
        auto* b = new PictureSpin(desc.picture, parent);
        b->setKeyboardTracking(false); // one Accepted per completed entry, not per keystroke
        c.widget = b;
        QObject::connect(b, &QSpinBox::valueChanged, b, [queue] { queue(event::Accepted); });
        break;
    }
    case ControlKind::Sheet: {
        auto* t = new QTabWidget(parent);
        c.widget = t;
        QObject::connect(t, &QTabWidget::currentChanged, t, [queue] { queue(event::NewSelection); });
        break;
    }
    case ControlKind::Tab:
        throw std::logic_error("a tab is added with addTab()");
    case ControlKind::Image:
        c.widget = new QLabel(parent);
        break;
    case ControlKind::Progress:
        c.widget = new QProgressBar(parent);
        break;
    case ControlKind::Group: {
        auto* g = new QGroupBox(text, parent);
        c.widget = g;
        // A map's elements stay where they are, so `box` above is still good.
        d->containers[number] = Container{g, new QVBoxLayout(g), nullptr, false, false};
        break;
    }
    }

    const QString id = desc.name.empty() ? QString::number(number) : qs(desc.name);
    c.widget->setObjectName(id);
    c.widget->setAccessibleName(id);
    c.widget->setProperty("rtControl", number);
    c.widget->installEventFilter(d->filterObject());
    if (QTreeWidget* t = qobject_cast<QTreeWidget*>(c.widget))
        t->viewport()->installEventFilter(d->filterObject());
    if (auto* spin = qobject_cast<QSpinBox*>(c.widget)) {
        // Keys typed into the spin's own line edit reach the window's alerts too.
        for (QObject* child : spin->children())
            if (child->isWidgetType())
                child->installEventFilter(d->filterObject());
    }
    if (desc.kind == ControlKind::Option || desc.kind == ControlKind::DropList)
        setChoices(number, desc.choices);
    if (!desc.tip.empty())
        setTip(number, desc.tip);

    // Layout: a label and the field after it share a line, and so does a run of buttons; sameLine()
    // puts the next control on the line of the one before.
    if (box.joinRow && box.lastWidget) {
        if (!box.lastRow) {
            // The control before stands alone: it gets a line of its own at its place.
            const int at = box.rows->indexOf(box.lastWidget);
            box.rows->removeWidget(box.lastWidget);
            box.lastRow = new QHBoxLayout;
            box.lastRow->addWidget(box.lastWidget, 1);
            box.rows->insertLayout(at, box.lastRow);
        }
        box.lastRow->addWidget(c.widget,
                               desc.kind == ControlKind::Label || desc.kind == ControlKind::Button ? 0 : 1);
        box.openRow = box.lastRow;
        box.rowAfterLabel = desc.kind == ControlKind::Label;
        box.rowOfButtons = false;
    } else {
        switch (desc.kind) {
        case ControlKind::Button:
            if (!box.openRow || !box.rowOfButtons) {
                box.openRow = new QHBoxLayout;
                box.rows->addLayout(box.openRow);
                box.rowOfButtons = true;
            }
            box.openRow->addWidget(c.widget);
            box.rowAfterLabel = false;
            box.lastRow = box.openRow;
            break;
        case ControlKind::Label:
            box.openRow = new QHBoxLayout;
            box.rows->addLayout(box.openRow);
            box.openRow->addWidget(c.widget);
            box.rowAfterLabel = true;
            box.rowOfButtons = false;
            box.lastRow = box.openRow;
            break;
        case ControlKind::Entry:
        case ControlKind::DropList:
        case ControlKind::Spin:
        case ControlKind::Progress:
        case ControlKind::Check:
            if (box.rowAfterLabel && box.openRow) {
                box.openRow->addWidget(c.widget, 1);
                box.lastRow = box.openRow;
            } else {
                box.rows->addWidget(c.widget);
                box.lastRow = nullptr;
            }
            box.openRow = nullptr;
            box.rowAfterLabel = box.rowOfButtons = false;
            break;
        default:
            box.rows->addWidget(c.widget);
            box.openRow = nullptr;
            box.rowAfterLabel = box.rowOfButtons = false;
            box.lastRow = nullptr;
            break;
        }
    }
    box.joinRow = false;
    box.lastWidget = c.widget;
    if (desc.kind == ControlKind::Entry && !desc.picture.empty()) {
        Quiet q(c);
        static_cast<QLineEdit*>(c.widget)->setText(qs(formatValue("", desc.picture)));
    }
    return number;
}

int Window::addLabel(const std::string& text, const std::string& name)
{
    return add({ControlKind::Label, name, text, {}, {}, 0});
}

int Window::addEntry(const std::string& picture, const std::string& name)
{
    return add({ControlKind::Entry, name, {}, picture, {}, 0});
}

int Window::addText(const std::string& name)
{
    return add({ControlKind::Text, name, {}, {}, {}, 0});
}

int Window::addList(const std::vector<std::string>& headers, const std::string& name)
{
    return add({ControlKind::List, name, {}, {}, headers, 0});
}

int Window::addButton(const std::string& text, const std::string& name)
{
    return add({ControlKind::Button, name, text, {}, {}, 0});
}

int Window::addCheck(const std::string& text, const std::string& name)
{
    return add({ControlKind::Check, name, text, {}, {}, 0});
}

int Window::addOption(const std::string& text, const std::vector<std::string>& choices,
                      const std::string& name)
{
    return add({ControlKind::Option, name, text, {}, choices, 0});
}

int Window::addDropList(const std::vector<std::string>& choices, const std::string& name)
{
    return add({ControlKind::DropList, name, {}, {}, choices, 0});
}

int Window::addSpin(const std::string& picture, int low, int high, int step, const std::string& name)
{
    int n = add({ControlKind::Spin, name, {}, picture, {}, 0});
    auto* spin = static_cast<QSpinBox*>(d->data(n).widget);
    Quiet q(d->data(n));
    spin->setRange(low, high);
    spin->setSingleStep(step);
    return n;
}

int Window::addSheet(const std::string& name)
{
    return add({ControlKind::Sheet, name, {}, {}, {}, 0});
}

int Window::addTab(int sheet, const std::string& text, const std::string& name)
{
    ControlData& s = d->data(sheet);
    if (s.kind != ControlKind::Sheet)
        throw std::logic_error("control " + std::to_string(sheet) + " is not a tab sheet");
    int number = d->nextNumber++;
    ControlData& c = d->controls[number];
    c.number = number;
    c.kind = ControlKind::Tab;
    c.name = name;
    c.widget = s.widget;
    c.page = new QWidget;
    const QString id = name.empty() ? QString::number(number) : qs(name);
    c.page->setObjectName(id);
    c.page->setAccessibleName(id);
    c.page->setProperty("rtControl", number);
    {
        Quiet q(s);
        static_cast<QTabWidget*>(s.widget)->addTab(c.page, qs(text));
    }
    d->containers[number] = Container{c.page, new QVBoxLayout(c.page), nullptr, false, false};
    return number;
}

int Window::addImage(const std::string& file, const std::string& name)
{
    int n = add({ControlKind::Image, name, {}, {}, {}, 0});
    if (!file.empty())
        setIcon(n, file);
    return n;
}

int Window::addTree(const std::vector<std::string>& headers, const std::string& name)
{
    return add({ControlKind::Tree, name, {}, {}, headers, 0});
}

int Window::addProgress(int low, int high, const std::string& name)
{
    int n = add({ControlKind::Progress, name, {}, {}, {}, 0});
    setRange(n, low, high);
    return n;
}

int Window::addGroup(const std::string& text, const std::string& name)
{
    return add({ControlKind::Group, name, text, {}, {}, 0});
}

void Window::sameLine()
{
    d->containers.at(d->into).joinRow = true;
}

void Window::into(int container)
{
    ControlData* c = d->find(container);
    d->into = c && (c->kind == ControlKind::Tab || c->kind == ControlKind::Group) ? container : 0;
    d->containers.at(d->into).joinRow = false;
}

// ---- Operations ---------------------------------------------------------------------------------

void Window::select(int control)
{
    ControlData& c = d->data(control);
    if (c.kind == ControlKind::Tab) {
        Quiet q(d->data(d->numberOf(c.widget)));
        static_cast<QTabWidget*>(c.widget)->setCurrentWidget(c.page);
        return;
    }
    c.widget->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(c.widget))
        e->selectAll();
}

void Window::select(int control, int choice)
{
    setChoice(control, choice);
    select(control);
}

void Window::hide(int control)
{
    ControlData& c = d->data(control);
    if (c.kind == ControlKind::Tab) {
        auto* t = static_cast<QTabWidget*>(c.widget);
        t->setTabVisible(t->indexOf(c.page), false);
        return;
    }
    c.widget->hide();
}

void Window::unhide(int control)
{
    ControlData& c = d->data(control);
    if (c.kind == ControlKind::Tab) {
        auto* t = static_cast<QTabWidget*>(c.widget);
        t->setTabVisible(t->indexOf(c.page), true);
        return;
    }
    c.widget->show();
}

bool Window::hidden(int control) const
{
    const ControlData& c = d->data(control);
    if (c.kind == ControlKind::Tab) {
        auto* t = static_cast<QTabWidget*>(c.widget);
        return !t->isTabVisible(t->indexOf(c.page));
    }
    return c.widget->isHidden();
}

void Window::enable(int control)
{
    ControlData& c = d->data(control);
    if (c.kind == ControlKind::Tab)
        c.page->setEnabled(true);
    else
        c.widget->setEnabled(true);
}

void Window::disable(int control)
{
    ControlData& c = d->data(control);
    if (c.kind == ControlKind::Tab)
        c.page->setEnabled(false);
    else
        c.widget->setEnabled(false);
}

bool Window::enabled(int control) const
{
    const ControlData& c = d->data(control);
    QWidget* w = c.kind == ControlKind::Tab ? c.page : c.widget;
    return w->isEnabledTo(d->body);
}

void Window::setTip(int control, const std::string& tip)
{
    ControlData& c = d->data(control);
    c.tip = tip;
    QString t = qs(tip);
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (c.kind == ControlKind::Tab) {
        auto* tabs = static_cast<QTabWidget*>(c.widget);
        tabs->setTabToolTip(tabs->indexOf(c.page), t);
        return;
    }
    c.widget->setToolTip(t);
}

std::string Window::tip(int control) const
{
    return d->data(control).tip;
}

void Window::setText(int control, const std::string& text)
{
    ControlData& c = d->data(control);
    Quiet q(c);
    const QString t = qs(text);
    switch (c.kind) {
    case ControlKind::Label:
        static_cast<QLabel*>(c.widget)->setText(t);
        break;
    case ControlKind::Button:
        static_cast<QPushButton*>(c.widget)->setText(t);
        break;
    case ControlKind::Check:
        static_cast<QCheckBox*>(c.widget)->setText(t);
        break;
    case ControlKind::Option:
    case ControlKind::Group:
        static_cast<QGroupBox*>(c.widget)->setTitle(t);
        break;
    case ControlKind::Tab: {
        auto* tabs = static_cast<QTabWidget*>(c.widget);
        tabs->setTabText(tabs->indexOf(c.page), t);
        break;
    }
    case ControlKind::Entry:
        static_cast<QLineEdit*>(c.widget)->setText(t);
        break;
    case ControlKind::Text:
        static_cast<QPlainTextEdit*>(c.widget)->setPlainText(t);
        break;
    case ControlKind::Progress:
        static_cast<QProgressBar*>(c.widget)->setFormat(t);
        break;
    default:
        break;
    }
}

std::string Window::text(int control) const
{
    const ControlData& c = d->data(control);
    switch (c.kind) {
    case ControlKind::Label:
        return static_cast<QLabel*>(c.widget)->text().toStdString();
    case ControlKind::Button:
        return static_cast<QPushButton*>(c.widget)->text().toStdString();
    case ControlKind::Check:
        return static_cast<QCheckBox*>(c.widget)->text().toStdString();
    case ControlKind::Option:
    case ControlKind::Group:
        return static_cast<QGroupBox*>(c.widget)->title().toStdString();
    case ControlKind::Tab: {
        auto* tabs = static_cast<QTabWidget*>(c.widget);
        return tabs->tabText(tabs->indexOf(c.page)).toStdString();
    }
    case ControlKind::Entry:
        return static_cast<QLineEdit*>(c.widget)->text().toStdString();
    case ControlKind::Text:
        return static_cast<QPlainTextEdit*>(c.widget)->toPlainText().toStdString();
    case ControlKind::DropList:
        return static_cast<QComboBox*>(c.widget)->currentText().toStdString();
    case ControlKind::Spin:
        return static_cast<QSpinBox*>(c.widget)->text().toStdString();
    case ControlKind::Progress:
        return static_cast<QProgressBar*>(c.widget)->text().toStdString();
    case ControlKind::List:
    case ControlKind::Tree: {
        auto* item = tree(c)->currentItem();
        return item ? item->text(0).toStdString() : std::string();
    }
    case ControlKind::Sheet: {
        auto* tabs = static_cast<QTabWidget*>(c.widget);
        return tabs->tabText(tabs->currentIndex()).toStdString();
    }
    default:
        return {};
    }
}

void Window::setValue(int control, const std::string& value)
{
    ControlData& c = d->data(control);
    Quiet q(c);
    switch (c.kind) {
    case ControlKind::Entry: {
        auto* e = static_cast<QLineEdit*>(c.widget);
        c.value = value;
        e->setText(qs(formatValue(value, c.picture)));
        e->setModified(false);
        break;
    }
    case ControlKind::Text: {
        auto* e = static_cast<QPlainTextEdit*>(c.widget);
        e->setPlainText(qs(value));
        e->document()->setModified(false);
        break;
    }
    case ControlKind::Check:
        static_cast<QCheckBox*>(c.widget)->setChecked(!value.empty() && value != "0");
        break;
    case ControlKind::Spin:
        static_cast<QSpinBox*>(c.widget)->setValue(std::atoi(value.c_str()));
        break;
    case ControlKind::Progress:
        static_cast<QProgressBar*>(c.widget)->setValue(std::atoi(value.c_str()));
        break;
    case ControlKind::Option:
    case ControlKind::DropList:
    case ControlKind::List:
    case ControlKind::Tree:
    case ControlKind::Sheet:
        setChoice(control, std::atoi(value.c_str()));
        break;
    default:
        setText(control, value);
        break;
    }
}

std::string Window::value(int control) const
{
    const ControlData& c = d->data(control);
    switch (c.kind) {
    case ControlKind::Entry: {
        // What the entry shows now: typing not yet ended by Enter or by leaving the entry, and text
        // set through the accessibility interface, count as the entry's value.
        const std::string shown = static_cast<QLineEdit*>(c.widget)->text().toStdString();
        return shown == formatValue(c.value, c.picture) ? c.value : deformatValue(shown, c.picture);
    }
    case ControlKind::Text:
        return static_cast<QPlainTextEdit*>(c.widget)->toPlainText().toStdString();
    case ControlKind::Check:
        return static_cast<QCheckBox*>(c.widget)->isChecked() ? "1" : "0";
    case ControlKind::Spin:
        return std::to_string(static_cast<QSpinBox*>(c.widget)->value());
    case ControlKind::Progress:
        return std::to_string(static_cast<QProgressBar*>(c.widget)->value());
    case ControlKind::Option:
    case ControlKind::DropList:
    case ControlKind::List:
    case ControlKind::Tree:
    case ControlKind::Sheet:
        return std::to_string(choice(control));
    default:
        return text(control);
    }
}

void Window::setPicture(int control, const std::string& picture)
{
    ControlData& c = d->data(control);
    c.picture = picture;
    if (c.kind == ControlKind::Entry)
        setValue(control, c.value);
    if (c.kind == ControlKind::Spin) {
        Quiet q(c);
        static_cast<PictureSpin*>(c.widget)->setPicture(picture);
    }
}

void Window::setChoice(int control, int choice)
{
    ControlData& c = d->data(control);
    Quiet q(c);
    switch (c.kind) {
    case ControlKind::Option:
        if (QAbstractButton* b = c.group->button(choice))
            b->setChecked(true);
        else if (QAbstractButton* checked = c.group->checkedButton()) {
            c.group->setExclusive(false);
            checked->setChecked(false);
            c.group->setExclusive(true);
        }
        break;
    case ControlKind::DropList:
        static_cast<QComboBox*>(c.widget)->setCurrentIndex(choice - 1);
        break;
    case ControlKind::Sheet:
        static_cast<QTabWidget*>(c.widget)->setCurrentIndex(choice - 1);
        break;
    case ControlKind::List:
    case ControlKind::Tree:
        if (choice >= 1 && choice <= static_cast<int>(c.rows.size())) {
            QTreeWidgetItem* item = c.rows[choice - 1];
            for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
                p->setExpanded(true);
            tree(c)->setCurrentItem(item);
        } else {
            tree(c)->setCurrentItem(nullptr);
        }
        break;
    default:
        throw std::logic_error("control " + std::to_string(control) + " has no choices");
    }
}

int Window::choice(int control) const
{
    const ControlData& c = d->data(control);
    switch (c.kind) {
    case ControlKind::Option:
        return std::max(c.group->checkedId(), 0);
    case ControlKind::DropList:
        return static_cast<QComboBox*>(c.widget)->currentIndex() + 1;
    case ControlKind::Sheet:
        return static_cast<QTabWidget*>(c.widget)->currentIndex() + 1;
    case ControlKind::List:
    case ControlKind::Tree:
        return rowOf(c, tree(c)->currentItem());
    default:
        return 0;
    }
}

void Window::setRows(int control, const std::vector<std::vector<std::string>>& rows)
{
    std::vector<TreeRow> flat;
    flat.reserve(rows.size());
    for (const auto& r : rows)
        flat.push_back({1, r});
    setTreeRows(control, flat);
}

void Window::setTreeRows(int control, const std::vector<TreeRow>& rows)
{
    ControlData& c = d->data(control);
    if (c.kind != ControlKind::List && c.kind != ControlKind::Tree)
        throw std::logic_error("control " + std::to_string(control) + " is not a list");
    Quiet q(c);
    QTreeWidget* t = tree(c);
    t->clear();
    c.rows.clear();
    std::vector<QTreeWidgetItem*> parents; // parents[k]: the last row of level k + 1
    int columns = t->columnCount();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TreeRow& r = rows[i];
        const int level = std::max(1, std::abs(r.level));
        QTreeWidgetItem* item = nullptr;
        if (level == 1 || parents.size() < static_cast<std::size_t>(level - 1) || c.kind == ControlKind::List)
            item = new QTreeWidgetItem(t);
        else
            item = new QTreeWidgetItem(parents[level - 2]);
        parents.resize(level);
        parents[level - 1] = item;
        for (std::size_t col = 0; col < r.cells.size(); ++col)
            item->setText(static_cast<int>(col), qs(r.cells[col]));
        columns = std::max(columns, static_cast<int>(r.cells.size()));
        item->setData(0, Qt::UserRole, static_cast<int>(i + 1));
        if (r.level < 0)
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        c.rows.push_back(item);
    }
    if (columns > t->columnCount())
        t->setColumnCount(columns);
    // A positive level with rows below it is an open node; a negative one stays closed.
    for (std::size_t i = 0; i < rows.size(); ++i)
        c.rows[i]->setExpanded(rows[i].level > 0 && c.rows[i]->childCount() > 0);
}

void Window::setChoices(int control, const std::vector<std::string>& choices)
{
    ControlData& c = d->data(control);
    Quiet q(c);
    if (c.kind == ControlKind::DropList) {
        auto* box = static_cast<QComboBox*>(c.widget);
        box->clear();
        for (const auto& s : choices)
            box->addItem(qs(s));
        return;
    }
    if (c.kind != ControlKind::Option)
        throw std::logic_error("control " + std::to_string(control) + " has no choices");
    for (QAbstractButton* b : c.group->buttons())
        delete b;
    int id = 1;
    for (const auto& s : choices) {
        auto* radio = new QRadioButton(qs(s), c.widget);
        const QString name = c.widget->objectName() + "." + QString::number(id);
        radio->setObjectName(name);
        radio->setProperty("rtControl", control);
        radio->installEventFilter(d->filterObject());
        c.group->addButton(radio, id++);
        c.widget->layout()->addWidget(radio);
    }
}

int Window::rowCount(int control) const
{
    const ControlData& c = d->data(control);
    switch (c.kind) {
    case ControlKind::List:
    case ControlKind::Tree:
        return static_cast<int>(c.rows.size());
    case ControlKind::DropList:
        return static_cast<QComboBox*>(c.widget)->count();
    case ControlKind::Option:
        return static_cast<int>(c.group->buttons().size());
    case ControlKind::Sheet:
        return static_cast<QTabWidget*>(c.widget)->count();
    default:
        return 0;
    }
}

std::string Window::cell(int control, int row, int column) const
{
    const ControlData& c = d->data(control);
    switch (c.kind) {
    case ControlKind::List:
    case ControlKind::Tree:
        if (row < 1 || row > static_cast<int>(c.rows.size()) || column < 1)
            return {};
        return c.rows[row - 1]->text(column - 1).toStdString();
    case ControlKind::DropList:
        return static_cast<QComboBox*>(c.widget)->itemText(row - 1).toStdString();
    case ControlKind::Option:
        if (QAbstractButton* b = c.group->button(row))
            return b->text().toStdString();
        return {};
    default:
        return {};
    }
}

void Window::setRange(int control, int low, int high)
{
    ControlData& c = d->data(control);
    Quiet q(c);
    if (auto* spin = qobject_cast<QSpinBox*>(c.widget))
        spin->setRange(low, high);
    else if (auto* bar = qobject_cast<QProgressBar*>(c.widget))
        bar->setRange(low, high);
}

void Window::setColours(int control, int text, int background, int selectedText, int selectedBackground)
{
    ControlData& c = d->data(control);
    c.textColour = text;
    c.background = background;
    c.selectedText = selectedText;
    c.selectedBackground = selectedBackground;
    applyColours(c);
}

int Window::textColour(int control) const
{
    return d->data(control).textColour;
}

int Window::backgroundColour(int control) const
{
    return d->data(control).background;
}

void Window::setRowColours(int control, int row, int text, int background)
{
    ControlData& c = d->data(control);
    if (row < 1 || row > static_cast<int>(c.rows.size()))
        return;
    QTreeWidgetItem* item = c.rows[row - 1];
    for (int col = 0; col < tree(c)->columnCount(); ++col) {
        item->setForeground(col, text == DefaultColour ? QBrush() : QBrush(qtColour(text)));
        item->setBackground(col, background == DefaultColour ? QBrush() : QBrush(qtColour(background)));
    }
}

int Window::rowTextColour(int control, int row) const
{
    const ControlData& c = d->data(control);
    if (row < 1 || row > static_cast<int>(c.rows.size()))
        return DefaultColour;
    QBrush brush = c.rows[row - 1]->foreground(0);
    return brush.style() == Qt::NoBrush ? DefaultColour : colourOf(brush.color());
}

void Window::setFont(int control, const Font& font)
{
    ControlData& c = d->data(control);
    QFont f = c.widget->font();
    if (!font.name.empty())
        f.setFamily(qs(font.name));
    if (font.size > 0)
        f.setPointSize(font.size);
    if (font.style > 0) {
        const int weight = font.style & 0xFFF;
        if (weight > 0)
            f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
        f.setItalic(font.style & fontStyle::Italic);
        f.setUnderline(font.style & fontStyle::Underline);
        f.setStrikeOut(font.style & fontStyle::StrikeOut);
    }
    c.widget->setFont(f);
    if (font.colour != DefaultColour) {
        c.textColour = font.colour;
        applyColours(c);
    }
}

Font Window::font(int control) const
{
    const ControlData& c = d->data(control);
    const QFont f = c.widget->font();
    Font result;
    result.name = f.family().toStdString();
    result.size = f.pointSize();
    result.style = f.weight() + (f.italic() ? fontStyle::Italic : 0) +
                   (f.underline() ? fontStyle::Underline : 0) + (f.strikeOut() ? fontStyle::StrikeOut : 0);
    result.colour = c.textColour;
    return result;
}

void Window::setIcon(int control, const std::string& file)
{
    if (control == 0) {
        d->iconFile = file;
        d->frame()->setWindowIcon(QIcon(qs(file)));
        return;
    }
    ControlData& c = d->data(control);
    c.icon = file;
    if (auto* b = qobject_cast<QPushButton*>(c.widget))
        b->setIcon(QIcon(qs(file)));
    else if (c.kind == ControlKind::Image)
        static_cast<QLabel*>(c.widget)->setPixmap(QPixmap(qs(file)));
}

std::string Window::icon(int control) const
{
    return control == 0 ? d->iconFile : d->data(control).icon;
}

} // namespace rt
