// A plain Qt window built as a hand-written toolkit program builds one: the same controls in the same
// box layouts, its tabs with their pages, its lists with their columns, of the toolkit's own widget
// classes and none of the program's. Its shape is read once (untimed) from a window the program has
// open; building it again from that shape is what a window benchmark's plain side times.
#pragma once

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStringList>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace bench {

struct PlainLayout;

// One widget of the window and what is inside it.
struct PlainWidget {
    enum Kind {
        Box,
        Label,
        Line,
        Text,
        Button,
        Check,
        Radio,
        Progress,
        Group,
        Tabs,
        List,
        Scroll,
        Combo,
        Spin
    };
    Kind kind = Box;
    QString text;
    QSize minimum{0, 0}, maximum{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    QSizePolicy policy;
    QRect geometry;          // of a child placed outside its parent's layout
    QStringList columns;     // a list's captions, or a tab sheet's tab texts
    std::vector<int> widths; // a list's column widths, 0 for a hidden one
    QIcon icon;              // a button's picture (the icon the toolkit keeps, as a program keeps it)
    bool shownList = false;  // the list whose first page the plain side fills
    bool hidden = false;     // hidden by the window (a tab's page is shown by its sheet)
    bool disabled = false;   // disabled by the window itself
    bool coloured = false;   // with colours of the window's own (palette)
    bool filled = false;     // its background painted in its colour
    QPalette palette;
    std::vector<PlainWidget> inside; // a sheet's pages, a scroll area's content, placed children
    std::shared_ptr<PlainLayout> layout;
};

// A box layout's items: widgets, nested boxes and spacings, each with its stretch.
struct PlainLayout {
    bool vertical = true;
    QMargins margins;
    int spacing = -1;
    struct Item {
        std::shared_ptr<PlainWidget> widget;
        std::shared_ptr<PlainLayout> box;
        QSize spacer;
        QSizePolicy::Policy across = QSizePolicy::Minimum, along = QSizePolicy::Minimum;
        int stretch = 0;
    };
    std::vector<Item> items;
};

// ---- Reading the shape of a window the program shows (untimed).

class PlainShape {
public:
    explicit PlainShape(const QWidget* list) : list_(list) {}

    PlainWidget read(const QWidget* w)
    {
        PlainWidget p;
        p.minimum = w->minimumSize();
        p.maximum = w->maximumSize();
        p.policy = w->sizePolicy();
        p.geometry = w->geometry();
        p.hidden = w->isHidden();
        p.disabled = !w->isEnabled() && (!w->parentWidget() || w->parentWidget()->isEnabled());
        p.coloured = w->testAttribute(Qt::WA_SetPalette);
        if (p.coloured)
            p.palette = w->palette();
        p.filled = w->autoFillBackground();
        if (auto* t = qobject_cast<const QTabWidget*>(w)) {
            p.kind = PlainWidget::Tabs;
            for (int i = 0; i < t->count(); ++i) {
                p.columns << t->tabText(i);
                p.inside.push_back(read(t->widget(i)));
                p.inside.back().hidden = false;
            }
            return p;
        }
        if (auto* l = qobject_cast<const QTreeWidget*>(w)) {
            p.kind = PlainWidget::List;
            p.shownList = w == list_;
            for (int c = 0; c < l->columnCount(); ++c) {
                p.columns << l->headerItem()->text(c);
                p.widths.push_back(l->header()->isSectionHidden(c) ? 0 : l->header()->sectionSize(c));
            }
            return p;
        }
        if (auto* s = qobject_cast<const QScrollArea*>(w)) {
            p.kind = PlainWidget::Scroll;
            if (s->widget())
                p.inside.push_back(read(s->widget()));
            return p;
        }
        if (auto* l = qobject_cast<const QLineEdit*>(w)) {
            p.kind = PlainWidget::Line;
            p.text = l->text();
            return p;
        }
        if (qobject_cast<const QPlainTextEdit*>(w))
            return p.kind = PlainWidget::Text, p;
        if (qobject_cast<const QProgressBar*>(w))
            return p.kind = PlainWidget::Progress, p;
        if (qobject_cast<const QComboBox*>(w))
            return p.kind = PlainWidget::Combo, p;
        if (qobject_cast<const QSpinBox*>(w))
            return p.kind = PlainWidget::Spin, p;
        if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
            p.kind = qobject_cast<const QCheckBox*>(w)      ? PlainWidget::Check
                     : qobject_cast<const QRadioButton*>(w) ? PlainWidget::Radio
                                                            : PlainWidget::Button;
            p.text = b->text();
            p.icon = b->icon();
            return p;
        }
        if (auto* l = qobject_cast<const QLabel*>(w)) {
            p.kind = PlainWidget::Label;
            p.text = l->text();
            return p;
        }
        if (auto* g = qobject_cast<const QGroupBox*>(w)) {
            p.kind = PlainWidget::Group;
            p.text = g->title();
        }
        std::set<const QWidget*> laid;
        if (auto* box = qobject_cast<const QBoxLayout*>(w->layout()))
            p.layout = readBox(box, laid);
        for (const QObject* o : w->children()) {
            auto* child = qobject_cast<const QWidget*>(o);
            if (child && !child->isWindow() && !laid.count(child))
                p.inside.push_back(read(child));
        }
        return p;
    }

private:
    std::shared_ptr<PlainLayout> readBox(const QBoxLayout* box, std::set<const QWidget*>& laid)
    {
        auto l = std::make_shared<PlainLayout>();
        l->vertical =
            box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop;
        l->margins = box->contentsMargins();
        l->spacing = box->spacing();
        for (int i = 0; i < box->count(); ++i) {
            QLayoutItem* item = box->itemAt(i);
            PlainLayout::Item it;
            it.stretch = box->stretch(i);
            if (QWidget* w = item->widget()) {
                laid.insert(w);
                it.widget = std::make_shared<PlainWidget>(read(w));
            } else if (auto* inner = qobject_cast<const QBoxLayout*>(item->layout())) {
                it.box = readBox(inner, laid);
            } else if (QSpacerItem* s = item->spacerItem()) {
                it.spacer = s->sizeHint();
                it.across =
                    l->vertical ? s->sizePolicy().horizontalPolicy() : s->sizePolicy().verticalPolicy();
                it.along =
                    l->vertical ? s->sizePolicy().verticalPolicy() : s->sizePolicy().horizontalPolicy();
            } else {
                continue;
            }
            l->items.push_back(std::move(it));
        }
        return l;
    }
    const QWidget* list_;
};

// ---- Building it again (timed), of the toolkit's widgets only.

struct PlainBuilt {
    std::unique_ptr<QWidget> window;
    QTreeWidget* list = nullptr; // the list to fill
};

inline QWidget* buildPlain(const PlainWidget& p, QWidget* parent, PlainBuilt& built);

inline QBoxLayout* buildPlainBox(const PlainLayout& l, QWidget* parent, PlainBuilt& built)
{
    auto* box = new QBoxLayout(l.vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    box->setContentsMargins(l.margins);
    box->setSpacing(l.spacing);
    for (const PlainLayout::Item& it : l.items) {
        if (it.widget)
            box->addWidget(buildPlain(*it.widget, parent, built), it.stretch);
        else if (it.box)
            box->addLayout(buildPlainBox(*it.box, parent, built), it.stretch);
        else if (l.vertical)
            box->addSpacerItem(new QSpacerItem(it.spacer.width(), it.spacer.height(), it.across, it.along));
        else
            box->addSpacerItem(new QSpacerItem(it.spacer.width(), it.spacer.height(), it.along, it.across));
    }
    return box;
}

inline QWidget* buildPlain(const PlainWidget& p, QWidget* parent, PlainBuilt& built)
{
    QWidget* w = nullptr;
    switch (p.kind) {
    case PlainWidget::Label:
        w = new QLabel(p.text, parent);
        break;
    case PlainWidget::Line:
        w = new QLineEdit(p.text, parent);
        break;
    case PlainWidget::Text:
        w = new QPlainTextEdit(parent);
        break;
    case PlainWidget::Button:
        w = new QPushButton(p.text, parent);
        break;
    case PlainWidget::Check:
        w = new QCheckBox(p.text, parent);
        break;
    case PlainWidget::Radio:
        w = new QRadioButton(p.text, parent);
        break;
    case PlainWidget::Progress:
        w = new QProgressBar(parent);
        break;
    case PlainWidget::Combo:
        w = new QComboBox(parent);
        break;
    case PlainWidget::Spin:
        w = new QSpinBox(parent);
        break;
    case PlainWidget::Group:
        w = new QGroupBox(p.text, parent);
        break;
    case PlainWidget::Tabs: {
        auto* t = new QTabWidget(parent);
        for (std::size_t i = 0; i < p.inside.size(); ++i)
            t->addTab(buildPlain(p.inside[i], nullptr, built), p.columns.value(int(i)));
        w = t;
        break;
    }
    case PlainWidget::List: {
        auto* l = new QTreeWidget(parent);
        l->setColumnCount(int(p.columns.size()));
        l->setHeaderLabels(p.columns);
        l->setUniformRowHeights(true);
        l->setRootIsDecorated(false);
        for (std::size_t c = 0; c < p.widths.size(); ++c) {
            if (p.widths[c] == 0)
                l->setColumnHidden(int(c), true);
            else
                l->header()->resizeSection(int(c), p.widths[c]);
        }
        if (p.shownList)
            built.list = l;
        w = l;
        break;
    }
    case PlainWidget::Scroll: {
        auto* s = new QScrollArea(parent);
        s->setWidgetResizable(true);
        if (!p.inside.empty())
            s->setWidget(buildPlain(p.inside.front(), nullptr, built));
        w = s;
        break;
    }
    case PlainWidget::Box:
        w = new QWidget(parent);
        break;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !p.icon.isNull())
        b->setIcon(p.icon);
    w->setMinimumSize(p.minimum);
    w->setMaximumSize(p.maximum);
    w->setSizePolicy(p.policy);
    if (p.layout)
        w->setLayout(buildPlainBox(*p.layout, w, built));
    if (p.kind == PlainWidget::Box || p.kind == PlainWidget::Group)
        for (const PlainWidget& child : p.inside)
            buildPlain(child, w, built)->setGeometry(child.geometry);
    if (p.disabled)
        w->setEnabled(false);
    if (p.coloured)
        w->setPalette(p.palette);
    w->setAutoFillBackground(p.filled);
    if (p.hidden)
        w->hide();
    return w;
}

// The window of the shape under its title and size, its list filled with the rows' texts (the
// columns the list has, the first row current), and shown.
inline PlainBuilt showPlain(const PlainWidget& shape, const QString& title, QSize size,
                            const std::vector<QStringList>& rows)
{
    PlainBuilt built;
    built.window.reset(buildPlain(shape, nullptr, built));
    built.window->setWindowTitle(title);
    built.window->resize(size);
    if (built.list) {
        QList<QTreeWidgetItem*> items;
        items.reserve(qsizetype(rows.size()));
        const int columns = built.list->columnCount();
        for (const auto& row : rows) {
            QStringList texts;
            texts.reserve(columns);
            for (int c = 0; c < columns; ++c)
                texts << (c < row.size() ? row[c] : QString());
            items.append(new QTreeWidgetItem(texts));
        }
        built.list->addTopLevelItems(items);
        if (!items.isEmpty())
            built.list->setCurrentItem(items.front());
    }
    built.window->show();
    return built;
}

} // namespace bench
