// The adapters of the kinds of control: each builds its kind's widget, wires it to the window's
// events and reads and sets its text, value and choices.
#include "runtime/windows/control_kinds.h"

#include "runtime/pictures/picture.h"
#include "runtime/windows/picture_spin.h"
#include "runtime/windows/rows_layout.h"
#include "runtime/windows/sheet_widget.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace rt {

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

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

// Queues an event of the control unless the procedure itself is changing it.
auto queuer(Window::State& s, int number)
{
    return [s = &s, number](int eventNumber, int param = 0) {
        if (!s->data(number).quiet)
            s->queueEvent({eventNumber, number, 0, param});
    };
}

template <class W> W* as(const ControlData& c)
{
    return static_cast<W*>(c.widget);
}

class LabelAdapter final : public ControlAdapter {
public:
    QWidget* build(Window::State&, ControlData&, const ControlSpec& desc, QWidget* parent) const override
    {
        return new QLabel(qs(desc.text), parent);
    }
    Placement placement() const override { return Placement::Label; }
    bool fillsBackground() const override { return true; }
    void setText(ControlData& c, const QString& t) const override { as<QLabel>(c)->setText(t); }
    std::string text(const ControlData& c) const override { return as<QLabel>(c)->text().toStdString(); }
};

// An entry the user cannot type in (a form's read-only field is a disabled one) shows the start of
// its text, a long name say, not the end where setting the text leaves the cursor.
void showStart(QLineEdit* e)
{
    if ((e->isReadOnly() || !e->isEnabled()) && !e->hasFocus())
        e->setCursorPosition(0);
}

// An entry's line. A read-only one asks for the width of its whole text beside its frame (the
// toolkit's line asks for a fixed number of characters whatever it holds), so that its window opens
// wide enough to show it where its room allows.
class EntryLine final : public QLineEdit {
public:
    explicit EntryLine(QWidget* parent) : QLineEdit(parent)
    {
        connect(this, &QLineEdit::textChanged, this, [this] {
            if (isReadOnly())
                updateGeometry();
        });
    }

    QSize sizeHint() const override
    {
        const QSize usual = QLineEdit::sizeHint();
        if (!isReadOnly())
            return usual;
        // The toolkit's hint is 17 characters "x" wide inside the frame and the margins.
        const QFontMetrics fm = fontMetrics();
        const int beside = usual.width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
        const QMargins m = textMargins();
        // One pixel more for the cursor standing after the last character.
        const int whole = fm.horizontalAdvance(text()) + m.left() + m.right() + beside + 1;
        return {std::max(usual.width(), whole), usual.height()};
    }

protected:
    // Made read-only (a form's read-only field), it shows the start of its text and asks for its
    // room again: on a line of fields it takes the width of its text, and the fields that can be
    // typed into share what is left (a field's share of a line would otherwise cut its text).
    void changeEvent(QEvent* e) override
    {
        QLineEdit::changeEvent(e);
        if (e->type() != QEvent::ReadOnlyChange)
            return;
        showStart(this);
        if (QBoxLayout* line = lineOf(this, parentWidget() ? parentWidget()->layout() : nullptr)) {
            const int at = line->indexOf(this);
            if (isReadOnly()) {
                stretch_ = line->stretch(at);
                line->setStretch(at, 0);
            } else if (stretch_ >= 0) {
                line->setStretch(at, stretch_);
            }
        }
        updateGeometry();
    }

private:
    // The line of boxes under the layout that holds the widget.
    static QBoxLayout* lineOf(const QWidget* w, QLayout* layout)
    {
        if (!layout)
            return nullptr;
        if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(w) >= 0)
            return box;
        for (int i = 0; i < layout->count(); ++i)
            if (QBoxLayout* found = lineOf(w, layout->itemAt(i)->layout()))
                return found;
        return nullptr;
    }

    int stretch_ = -1; // its share of its line before it was made read-only
};

class EntryAdapter final : public ControlAdapter {
public:
    QWidget* build(Window::State& s, ControlData&, const ControlSpec& desc, QWidget* parent) const override
    {
        auto* e = new EntryLine(parent);
        if (numberPicture(desc.picture))
            e->setAlignment(Qt::AlignRight);
        if (int width = stringWidth(desc.picture))
            e->setMaxLength(width);
        if (!desc.picture.empty())
            e->setText(qs(formatValue("", desc.picture)));
        const int number = desc.number;
        QObject::connect(e, &QLineEdit::editingFinished, e, [s = &s, number, e, queue = queuer(s, number)] {
            showStart(e);
            if (!e->isModified())
                return;
            e->setModified(false);
            ControlData& cd = s->data(number);
            TypedValue typed = readTyped(e->text().toStdString(), cd.picture, cd.limits);
            if (typed.fault != TypedFault::None) {
                // The value stays; the text stays to be mended; the window tells the user why.
                queue(event::Rejected, RefusedTyping);
                return;
            }
            cd.value = std::move(typed.value);
            {
                Quiet q(cd);
                e->setText(qs(formatValue(cd.value, cd.picture)));
                showStart(e);
            }
            queue(event::Accepted);
        });
        return e;
    }
    Placement placement() const override { return Placement::Field; }
    void setText(ControlData& c, const QString& t) const override
    {
        as<QLineEdit>(c)->setText(t);
        showStart(as<QLineEdit>(c));
    }
    std::string text(const ControlData& c) const override { return as<QLineEdit>(c)->text().toStdString(); }
    void setValue(ControlData& c, const std::string& value) const override
    {
        auto* e = as<QLineEdit>(c);
        c.value = value;
        e->setText(qs(formatValue(value, c.picture)));
        e->setModified(false);
        showStart(e);
    }
    // What the entry shows now: typing not yet ended by Enter or by leaving the entry, and text set
    // through the accessibility interface, count as the entry's value; a text the entry refuses
    // leaves the value as it was.
    std::string value(const ControlData& c) const override
    {
        const std::string shown = as<QLineEdit>(c)->text().toStdString();
        if (shown == formatValue(c.value, c.picture))
            return c.value;
        TypedValue typed = readTyped(shown, c.picture, c.limits);
        return typed.fault == TypedFault::None ? std::move(typed.value) : c.value;
    }
};

// A multi-line text takes no more than `limit` characters: what is typed or pasted beyond them is
// left out, in the same step of the undo history as the rest of it.
void limitText(QPlainTextEdit* edit, int limit)
{
    QTextDocument* doc = edit->document();
    QObject::connect(doc, &QTextDocument::contentsChange, edit, [doc, limit](int from, int, int added) {
        // The document counts the paragraph separator after its last line as a character.
        const int excess = doc->characterCount() - 1 - limit;
        if (excess <= 0 || added <= 0)
            return;
        const int cut = std::min(excess, added);
        QTextCursor cursor(doc);
        cursor.joinPreviousEditBlock();
        cursor.setPosition(from + added - cut);
        cursor.setPosition(from + added, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.endEditBlock();
    });
}

class TextAdapter final : public ControlAdapter {
public:
    QWidget* build(Window::State&, ControlData&, const ControlSpec& desc, QWidget* parent) const override
    {
        auto* t = new QPlainTextEdit(parent);
        if (int width = stringWidth(desc.picture))
            limitText(t, width);
        return t;
    }
    void setText(ControlData& c, const QString& t) const override { as<QPlainTextEdit>(c)->setPlainText(t); }

    std::string text(const ControlData& c) const override
    {
        return as<QPlainTextEdit>(c)->toPlainText().toStdString();
    }
    void setValue(ControlData& c, const std::string& value) const override
    {
        auto* e = as<QPlainTextEdit>(c);
        e->setPlainText(qs(value));
        e->document()->setModified(false);
    }
};

// A button in a grid's cell (a day of a calendar, say): as wide as its caption needs and no narrower
// than it is high, where the style would give any captioned button the width of a row's buttons.
class CellButton final : public QPushButton {
public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override
    {
        const QSize usual = QPushButton::sizeHint();
        const int margins = 2 * (style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this) +
                                 style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this));
        const int caption = fontMetrics().horizontalAdvance(text()) + margins;
        return {std::min(usual.width(), std::max(caption, usual.height())), usual.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

class ButtonAdapter final : public ControlAdapter {
public:
    QWidget* build(Window::State& s, ControlData&, const ControlSpec& desc, QWidget* parent) const override
    {
        auto* b = s.containers.at(s.into).grid ? new CellButton(qs(desc.text), parent)
                                               : new QPushButton(qs(desc.text), parent);
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, b,
                         [queue = queuer(s, desc.number)] { queue(event::Accepted); });
        return b;
    }
    Placement placement() const override { return Placement::Button; }
    void setText(ControlData& c, const QString& t) const override { as<QPushButton>(c)->setText(t); }
    std::string text(const ControlData& c) const override { return as<QPushButton>(c)->text().toStdString(); }
};

class CheckAdapter final : public ControlAdapter {
public:
    QWidget* build(Window::State& s, ControlData&, const ControlSpec& desc, QWidget* parent) const override
    {
        auto* b = new QCheckBox(qs(desc.text), parent);
        QObject::connect(b, &QCheckBox::clicked, b,
                         [queue = queuer(s, desc.number)] { queue(event::Accepted); });
        return b;
    }
    Placement placement() const override { return Placement::Field; }
    bool fillsBackground() const override { return true; }
    void setText(ControlData& c, const QString& t) const override { as<QCheckBox>(c)->setText(t); }
    std::string text(const ControlData& c) const override { return as<QCheckBox>(c)->text().toStdString(); }
    void setValue(ControlData& c, const std::string& value) const override
    {
        as<QCheckBox>(c)->setChecked(!value.empty() && value != "0");
    }
    std::string value(const ControlData& c) const override
    {
        return as<QCheckBox>(c)->isChecked() ? "1" : "0";
    }
};

// Kinds whose value is a whole number.
template <class W> class NumberAdapter : public ControlAdapter {
public:
    Placement placement() const override { return Placement::Field; }
    void setValue(ControlData& c, const std::string& value) const override
    {
        as<W>(c)->setValue(std::atoi(value.c_str()));
    }
    std::string value(const ControlData& c) const override { return std::to_string(as<W>(c)->value()); }
};

class SpinAdapter final : public ControlAdapter {
public:
    QWidget* build(Window::State& s, ControlData&, const ControlSpec& desc, QWidget* parent) const override
    {
        auto* b = new PictureSpin(desc.picture, parent);
        // One Accepted per completed entry, not per keystroke; a number the box cannot take is
        // refused as an entry refuses it.
        b->onChanged([queue = queuer(s, desc.number)] { queue(event::Accepted); });
        b->onRefused([queue = queuer(s, desc.number)] { queue(event::Rejected, RefusedTyping); });
        // Keys typed into the spin's own line edit reach the window's alerts too.
        for (QObject* child : b->children())
            if (child->isWidgetType())
                child->installEventFilter(s.filterObject());
        return b;
    }
    Placement placement() const override { return Placement::Field; }
    std::string text(const ControlData& c) const override { return as<PictureSpin>(c)->text().toStdString(); }
    void setValue(ControlData& c, const std::string& value) const override
    {
        as<PictureSpin>(c)->setValue(value);
    }
    // As an entry's: typing not yet ended counts when the box takes it.
    std::string value(const ControlData& c) const override
    {
        TypedValue typed = as<PictureSpin>(c)->typed();
        return typed.fault == TypedFault::None ? std::move(typed.value) : as<PictureSpin>(c)->value();
    }
};

class ProgressAdapter final : public NumberAdapter<QProgressBar> {
public:
    QWidget* build(Window::State&, ControlData&, const ControlSpec&, QWidget* parent) const override
    {
        return new QProgressBar(parent);
    }
    void setText(ControlData& c, const QString& t) const override { as<QProgressBar>(c)->setFormat(t); }
    std::string text(const ControlData& c) const override
    {
        return as<QProgressBar>(c)->text().toStdString();
    }
};

// A picture that takes a click: a press and a release of the left button on it, as a button's.
class PictureLabel final : public QLabel {
public:
    PictureLabel(std::function<void()> clicked, QWidget* parent)
        : QLabel(parent), clicked_(std::move(clicked))
    {
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return QLabel::mousePressEvent(e);
        pressed_ = true;
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return QLabel::mouseReleaseEvent(e);
        const bool click = pressed_ && rect().contains(e->position().toPoint());
        pressed_ = false;
        e->accept();
        if (click)
            clicked_();
    }

private:
    std::function<void()> clicked_;
    bool pressed_ = false;
};

class ImageAdapter final : public ControlAdapter {
public:
    QWidget* build(Window::State& s, ControlData&, const ControlSpec& desc, QWidget* parent) const override
    {
        return new PictureLabel([queue = queuer(s, desc.number)] { queue(event::Accepted); }, parent);
    }
    bool fillsBackground() const override { return true; }
};

class GroupAdapter final : public ControlAdapter {
public:
    QWidget* build(Window::State& s, ControlData&, const ControlSpec& desc, QWidget* parent) const override
    {
        if (desc.columns > 0) {
            auto* g = new QWidget(parent);
            auto* cells = new QGridLayout(g);
            cells->setContentsMargins(0, 0, 0, 0);
            // The columns share what the window gives the grid beyond their widths alike.
            for (int i = 0; i < desc.columns; ++i)
                cells->setColumnStretch(i, 1);
            Container grid{g, nullptr, nullptr, false, false};
            grid.grid = cells;
            grid.columns = desc.columns;
            s.containers[desc.number] = grid;
            return g;
        }
        auto* g = new QGroupBox(qs(desc.text), parent);
        s.containers[desc.number] = Container{g, new RowsLayout(g), nullptr, false, false};
        return g;
    }
    bool fillsBackground() const override { return true; }
    void setText(ControlData& c, const QString& t) const override
    {
        if (auto* g = qobject_cast<QGroupBox*>(c.widget))
            g->setTitle(t);
    }
    std::string text(const ControlData& c) const override
    {
        const auto* g = qobject_cast<const QGroupBox*>(c.widget);
        return g ? g->title().toStdString() : std::string();
    }
};

class TabAdapter final : public ControlAdapter {
public:
    QWidget* build(Window::State&, ControlData&, const ControlSpec&, QWidget*) const override
    {
        throw std::logic_error("a tab is added with addTab()");
    }
    QWidget* own(const ControlData& c) const override { return c.page; }
    void setHidden(ControlData& c, bool hidden) const override
    {
        as<SheetWidget>(c)->showTab(c.page, !hidden);
    }
    bool isHidden(const ControlData& c) const override
    {
        auto* t = as<QTabWidget>(c);
        return !t->isTabVisible(t->indexOf(c.page));
    }
    void setTip(ControlData& c, const QString& tip) const override
    {
        auto* t = as<QTabWidget>(c);
        t->setTabToolTip(t->indexOf(c.page), tip);
    }
    void setText(ControlData& c, const QString& text) const override
    {
        auto* t = as<QTabWidget>(c);
        t->setTabText(t->indexOf(c.page), text);
    }
    std::string text(const ControlData& c) const override
    {
        auto* t = as<QTabWidget>(c);
        return t->tabText(t->indexOf(c.page)).toStdString();
    }
};

// Kinds whose value is their current choice.
class ChoiceAdapter : public ControlAdapter {
public:
    bool hasChoices() const override { return true; }
    void setValue(ControlData& c, const std::string& value) const override
    {
        setChoice(c, std::atoi(value.c_str()));
    }
    std::string value(const ControlData& c) const override { return std::to_string(choice(c)); }
};

class OptionAdapter final : public ChoiceAdapter {
public:
    QWidget* build(Window::State& s, ControlData& c, const ControlSpec& desc, QWidget* parent) const override
    {
        auto* g = new QGroupBox(qs(desc.text), parent);
        new QVBoxLayout(g);
        c.group = new QButtonGroup(g);
        QObject::connect(c.group, &QButtonGroup::idClicked, g,
                         [queue = queuer(s, desc.number)] { queue(event::Accepted); });
        return g;
    }
    bool fillsBackground() const override { return true; }
    void setText(ControlData& c, const QString& t) const override { as<QGroupBox>(c)->setTitle(t); }
    std::string text(const ControlData& c) const override { return as<QGroupBox>(c)->title().toStdString(); }
    void setChoice(ControlData& c, int choice) const override
    {
        if (QAbstractButton* b = c.group->button(choice))
            b->setChecked(true);
        else if (QAbstractButton* checked = c.group->checkedButton()) {
            c.group->setExclusive(false);
            checked->setChecked(false);
            c.group->setExclusive(true);
        }
    }
    int choice(const ControlData& c) const override { return std::max(c.group->checkedId(), 0); }
    int rowCount(const ControlData& c) const override { return static_cast<int>(c.group->buttons().size()); }
    std::string cell(const ControlData& c, int row, int) const override
    {
        if (QAbstractButton* b = c.group->button(row))
            return b->text().toStdString();
        return {};
    }
};

// Drop lists, and combos: drop lists whose line also takes typing.
class DropListAdapter final : public ChoiceAdapter {
public:
    explicit DropListAdapter(bool editable) : editable_(editable) {}

    QWidget* build(Window::State& s, ControlData&, const ControlSpec& desc, QWidget* parent) const override
    {
        auto* b = new QComboBox(parent);
        auto queue = queuer(s, desc.number);
        if (!editable_) {
            QObject::connect(b, &QComboBox::activated, b, [queue] {
                queue(event::NewSelection);
                queue(event::Accepted);
            });
            return b;
        }
        b->setEditable(true);
        // What is typed stays the control's text: it neither becomes an item nor is completed to one.
        b->setInsertPolicy(QComboBox::NoInsert);
        b->setCompleter(nullptr);
        QLineEdit* line = b->lineEdit();
        if (int width = stringWidth(desc.picture))
            line->setMaxLength(width);
        // Keys typed into the line reach the window's alerts too.
        line->installEventFilter(s.filterObject());
        // A typed text that names an item picks it (the box itself reports that as activated, before
        // the line's own end is seen here); any other typed text is accepted as it stands.
        QObject::connect(b, &QComboBox::activated, b, [queue, line] {
            line->setModified(false);
            queue(event::NewSelection);
            queue(event::Accepted);
        });
        QObject::connect(line, &QLineEdit::editingFinished, b, [queue, line] {
            if (!line->isModified())
                return;
            line->setModified(false);
            queue(event::Accepted);
        });
        return b;
    }
    Placement placement() const override { return Placement::Field; }
    void setText(ControlData& c, const QString& t) const override
    {
        if (editable_)
            as<QComboBox>(c)->setEditText(t);
    }
    std::string text(const ControlData& c) const override
    {
        return as<QComboBox>(c)->currentText().toStdString();
    }
    void setValue(ControlData& c, const std::string& value) const override
    {
        if (editable_)
            setText(c, qs(value));
        else
            ChoiceAdapter::setValue(c, value);
    }
    std::string value(const ControlData& c) const override
    {
        return editable_ ? text(c) : ChoiceAdapter::value(c);
    }
    void setChoice(ControlData& c, int choice) const override
    {
        as<QComboBox>(c)->setCurrentIndex(choice - 1);
    }
    int choice(const ControlData& c) const override
    {
        auto* b = as<QComboBox>(c);
        if (!editable_ || b->currentIndex() < 0 || b->itemText(b->currentIndex()) == b->currentText())
            return b->currentIndex() + 1;
        return b->findText(b->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive) + 1;
    }
    int rowCount(const ControlData& c) const override { return as<QComboBox>(c)->count(); }
    std::string cell(const ControlData& c, int row, int) const override
    {
        return as<QComboBox>(c)->itemText(row - 1).toStdString();
    }

private:
    bool editable_;
};

class SheetAdapter final : public ChoiceAdapter {
public:
    QWidget* build(Window::State& s, ControlData&, const ControlSpec& desc, QWidget* parent) const override
    {
        auto* t = new SheetWidget(parent);
        QObject::connect(t, &QTabWidget::currentChanged, t,
                         [queue = queuer(s, desc.number)] { queue(event::NewSelection); });
        return t;
    }
    std::string text(const ControlData& c) const override
    {
        auto* t = as<QTabWidget>(c);
        return t->tabText(t->currentIndex()).toStdString();
    }
    void setChoice(ControlData& c, int choice) const override
    {
        as<QTabWidget>(c)->setCurrentIndex(choice - 1);
    }
    int choice(const ControlData& c) const override { return as<QTabWidget>(c)->currentIndex() + 1; }
    int rowCount(const ControlData& c) const override { return as<QTabWidget>(c)->count(); }
};

// A list's column titles, as the header item of its view. The view asks its header for its size at
// every layout of its rows, and the header measures every title again whenever its cached size was
// dropped, which a new page of rows or a column's new width does. The item answers the header's
// question for a title's size itself: each title is measured once, in the font it is drawn in, until
// the title, the font or the style change. (The toolkit measures titles in bold, the font of a
// highlighted title, which a list here never shows; that loads a second face of the font and its
// letters only to measure.) The view keeps the header it made for itself.
class ListHeaderItem final : public QTreeWidgetItem {
public:
    explicit ListHeaderItem(const QStringList& titles) : QTreeWidgetItem(titles) {}

    QVariant data(int column, int role) const override
    {
        if (role != Qt::SizeHintRole)
            return QTreeWidgetItem::data(column, role);
        const QVariant own = QTreeWidgetItem::data(column, role);
        const QTreeWidget* view = treeWidget();
        if (own.isValid() || !view || column < 0)
            return own;
        const QHeaderView* header = view->header();
        header->ensurePolished();
        const QString text = QTreeWidgetItem::data(column, Qt::DisplayRole).toString();
        if (header->style() != style_ || header->font() != font_ ||
            header->isSortIndicatorShown() != sortShown_) {
            sizes_.clear();
            style_ = header->style();
            font_ = header->font();
            sortShown_ = header->isSortIndicatorShown();
        }
        if (std::size_t(column) >= sizes_.size())
            sizes_.resize(std::size_t(column) + 1);
        Measured& m = sizes_[std::size_t(column)];
        if (!m.size.isValid() || m.text != text) {
            m.text = text;
            m.size = measure(header, column, text);
        }
        return m.size;
    }
    void setData(int column, int role, const QVariant& value) override
    {
        // Any role of a title may change its size (its font, its icon).
        if (std::size_t(column) < sizes_.size())
            sizes_[std::size_t(column)] = {};
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    QSize measure(const QHeaderView* header, int column, const QString& text) const
    {
        QStyleOptionHeader opt;
        opt.initFrom(header);
        opt.state = QStyle::State_Raised | QStyle::State_Horizontal;
        if (header->isEnabled())
            opt.state |= QStyle::State_Enabled;
        opt.orientation = Qt::Horizontal;
        opt.section = column;
        const QVariant font = QTreeWidgetItem::data(column, Qt::FontRole);
        opt.fontMetrics =
            font.canConvert<QFont>() ? QFontMetrics(qvariant_cast<QFont>(font)) : header->fontMetrics();
        opt.text = text;
        const QVariant decoration = QTreeWidgetItem::data(column, Qt::DecorationRole);
        opt.icon = qvariant_cast<QIcon>(decoration);
        if (opt.icon.isNull())
            opt.icon = qvariant_cast<QPixmap>(decoration);
        if (header->isSortIndicatorShown())
            opt.sortIndicator = QStyleOptionHeader::SortDown;
        return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header);
    }

    struct Measured {
        QString text;
        QSize size;
    };
    mutable std::vector<Measured> sizes_;
    mutable const QStyle* style_ = nullptr;
    mutable QFont font_;
    mutable bool sortShown_ = false;
};

// Lists and trees: rows of columns in a tree widget; a list's rows all stand at the top level.
class TreeAdapter final : public ChoiceAdapter {
public:
    explicit TreeAdapter(bool levels) : levels_(levels) {}

    QWidget* build(Window::State& s, ControlData&, const ControlSpec& desc, QWidget* parent) const override
    {
        QTreeWidget* t = makeListWidget(parent);
        t->setRootIsDecorated(levels_);
        // Every row is one line of text (with at most a small icon): with uniform heights the view
        // measures one row instead of every cell of every row each time it lays the rows out, as it
        // does whenever the current row is set.
        t->setUniformRowHeights(true);
        if (desc.choices.empty()) {
            t->setHeaderHidden(true);
        } else {
            QStringList headers;
            for (const auto& h : desc.choices)
                headers << qs(h);
            t->setHeaderItem(new ListHeaderItem(headers));
            // Each column opens at least as wide as its title.
            QHeaderView* h = t->header();
            for (int i = 0; i < h->count(); ++i)
                if (const int title = h->sectionSizeHint(i); title > h->sectionSize(i))
                    h->resizeSection(i, title);
        }
        t->viewport()->setProperty("rtControl", desc.number);
        t->viewport()->installEventFilter(s.filterObject());
        // A double click on a header reaches the list's alert as one on its rows does.
        t->header()->viewport()->installEventFilter(s.filterObject());
        auto queue = queuer(s, desc.number);
        QObject::connect(t, &QTreeWidget::currentItemChanged, t, [queue] { queue(event::NewSelection); });
        QObject::connect(t, &QTreeWidget::itemActivated, t, [queue] { queue(event::Accepted); });
        QObject::connect(t, &QTreeWidget::itemExpanded, t,
                         [queue](QTreeWidgetItem* item) { queue(event::Expanded, rowOf(item)); });
        QObject::connect(t, &QTreeWidget::itemCollapsed, t,
                         [queue](QTreeWidgetItem* item) { queue(event::Contracted, rowOf(item)); });
        return t;
    }
    std::string text(const ControlData& c) const override
    {
        auto* item = as<QTreeWidget>(c)->currentItem();
        return item ? item->text(0).toStdString() : std::string();
    }
    void setChoice(ControlData& c, int choice) const override
    {
        auto* t = as<QTreeWidget>(c);
        if (choice >= 1 && choice <= static_cast<int>(c.rows.size())) {
            QTreeWidgetItem* item = c.rows[choice - 1];
            for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
                p->setExpanded(true);
            t->setCurrentItem(item);
        } else {
            t->setCurrentItem(nullptr);
        }
    }
    int choice(const ControlData& c) const override { return rowOf(as<QTreeWidget>(c)->currentItem()); }
    int rowCount(const ControlData& c) const override { return static_cast<int>(c.rows.size()); }
    std::string cell(const ControlData& c, int row, int column) const override
    {
        if (row < 1 || row > static_cast<int>(c.rows.size()) || column < 1)
            return {};
        return c.rows[row - 1]->text(column - 1).toStdString();
    }

private:
    bool levels_;
};

} // namespace

void ControlAdapter::setValue(ControlData& control, const std::string& value) const
{
    setText(control, qs(value));
}

int rowOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

const ControlAdapter& adapterOf(ControlKind kind)
{
    static const LabelAdapter label;
    static const EntryAdapter entry;
    static const TextAdapter text;
    static const TreeAdapter list(false);
    static const ButtonAdapter button;
    static const CheckAdapter check;
    static const OptionAdapter option;
    static const DropListAdapter dropList(false);
    static const DropListAdapter combo(true);
    static const SpinAdapter spin;
    static const SheetAdapter sheet;
    static const TabAdapter tab;
    static const ImageAdapter image;
    static const TreeAdapter tree(true);
    static const ProgressAdapter progress;
    static const GroupAdapter group;
    switch (kind) {
    case ControlKind::Label:
        return label;
    case ControlKind::Entry:
        return entry;
    case ControlKind::Text:
        return text;
    case ControlKind::List:
        return list;
    case ControlKind::Button:
        return button;
    case ControlKind::Check:
        return check;
    case ControlKind::Option:
        return option;
    case ControlKind::DropList:
        return dropList;
    case ControlKind::Spin:
        return spin;
    case ControlKind::Sheet:
        return sheet;
    case ControlKind::Tab:
        return tab;
    case ControlKind::Image:
        return image;
    case ControlKind::Tree:
        return tree;
    case ControlKind::Progress:
        return progress;
    case ControlKind::Group:
        return group;
    case ControlKind::Combo:
        return combo;
    }
    throw std::logic_error("unknown control kind");
}

} // namespace rt
