// Styles of single cells of a list: colours for the normal and the selected state, and a tree level
// that indents the cell's text. The normal colours are the item's own foreground and background; the
// selected colours and the level ride on roles of their own, which a small delegate reads while it
// paints; a list without styles paints as Qt paints it. The delegate also measures the rows.
#include "runtime/windows/list_text.h"
#include "runtime/windows/list_widget.h"
#include "runtime/windows/window.h"
#include "runtime/windows/window_state.h"

#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <stdexcept>
#include <vector>

namespace rt {

namespace {

constexpr int SelectedTextRole = Qt::UserRole + 0x101;
constexpr int SelectedBackgroundRole = Qt::UserRole + 0x102;
constexpr int LevelRole = Qt::UserRole + 0x103;

class CellDelegate final : public QStyledItemDelegate {
public:
    explicit CellDelegate(QTreeWidget* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int indent = index.data(LevelRole).toInt() * list_->indentation();
        if (indent <= 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        QStyle* style = opt.widget ? opt.widget->style() : list_->style();
        // The cell's background and selection span the whole cell; only its content moves right.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
        opt.rect.setLeft(std::min(opt.rect.right(), opt.rect.left() + indent));
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!ListWidget::measuringWidths()) {
            // Laying out its rows the view asks the cells of a row for their heights only. A cell of
            // one line is as tall as a line of text of its font with its icon: that is measured once,
            // instead of laying out the text of every cell of the row each time.
            if (const int height = knownTextHeight(option, index); height > 0)
                return QSize(0, height);
            QStyleOptionViewItem opt(option);
            initStyleOption(&opt, index);
            if (!opt.text.contains(QLatin1Char('\n')) && !opt.text.contains(QChar::LineSeparator))
                return QSize(0, lineHeight(opt));
        }
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += index.data(LevelRole).toInt() * list_->indentation();
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (const QVariant cut = index.data(CutRole); cut.isValid())
            option->textElideMode = Qt::TextElideMode(cut.toInt());
        if (!(option->state & QStyle::State_Selected))
            return;
        const QVariant text = index.data(SelectedTextRole);
        const QVariant background = index.data(SelectedBackgroundRole);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            if (text.isValid())
                option->palette.setColor(group, QPalette::HighlightedText, qtColour(text.toInt()));
            if (background.isValid())
                option->palette.setColor(group, QPalette::Highlight, qtColour(background.toInt()));
        }
    }

private:
    // The height measured before for a cell of one line of text without an icon or a check box,
    // found from the few values of the cell that decide it (what the style option of the cell
    // would hold); 0 when it is another cell or was not measured yet.
    int knownTextHeight(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        const QVariant decoration = index.data(Qt::DecorationRole);
        const QVariant check = index.data(Qt::CheckStateRole);
        if ((decoration.isValid() && !decoration.isNull()) || (check.isValid() && !check.isNull()))
            return 0;
        const QVariant display = index.data(Qt::DisplayRole);
        auto features = option.features;
        if (display.isValid() && !display.isNull()) {
            const QString text = display.toString();
            if (text.contains(QLatin1Char('\n')) || text.contains(QChar::LineSeparator))
                return 0;
            features |= QStyleOptionViewItem::HasDisplay;
        }
        const QVariant font = index.data(Qt::FontRole);
        const QFont f =
            font.isValid() && !font.isNull() ? qvariant_cast<QFont>(font).resolve(option.font) : option.font;
        const QWidget* widget = option.widget ? option.widget : list_;
        const Measured* m = find(widget->style(), widget->logicalDpiY(), features, option.decorationSize, f);
        return m ? m->height : 0;
    }

    int lineHeight(QStyleOptionViewItem& opt) const
    {
        const QWidget* widget = opt.widget ? opt.widget : list_;
        QStyle* style = widget->style();
        const int dpi = widget->logicalDpiY();
        if (const Measured* known = find(style, dpi, opt.features, opt.decorationSize, opt.font))
            return known->height;
        Measured m{style, dpi, opt.features, opt.decorationSize, opt.font, 0};
        if (opt.features & QStyleOptionViewItem::HasDisplay)
            opt.text = QStringLiteral("Ag");
        m.height = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget).height();
        if (measured().size() >= 16)
            measured().clear();
        measured().push_back(m);
        return m.height;
    }

    // The heights measured, shared by every list of the program (the GUI thread's), by the style
    // (one that is gone no longer matches) and the screen's resolution besides the cell's values.
    struct Measured {
        QPointer<const QStyle> style;
        int dpi;
        QStyleOptionViewItem::ViewItemFeatures features;
        QSize decoration;
        QFont font;
        int height;
    };
    QTreeWidget* list_;
    static std::vector<Measured>& measured()
    {
        static std::vector<Measured> heights;
        return heights;
    }
    static const Measured* find(const QStyle* style, int dpi, QStyleOptionViewItem::ViewItemFeatures features,
                                const QSize& decoration, const QFont& font)
    {
        for (const Measured& m : measured())
            if (m.style == style && m.dpi == dpi && m.features == features && m.decoration == decoration &&
                m.font == font)
                return &m;
        return nullptr;
    }
};

bool hasStyle(const QTreeWidgetItem* item, int column)
{
    for (int role : {int(Qt::ForegroundRole), int(Qt::BackgroundRole), SelectedTextRole,
                     SelectedBackgroundRole, LevelRole})
        if (item->data(column, role).isValid())
            return true;
    return false;
}

QVariant colourValue(int colour)
{
    return colour == DefaultColour ? QVariant() : QVariant(colour);
}

QVariant brushValue(int colour)
{
    return colour == DefaultColour ? QVariant() : QVariant(QBrush(qtColour(colour)));
}

int brushColour(const QVariant& v)
{
    if (!v.isValid())
        return DefaultColour;
    const QBrush brush = v.value<QBrush>();
    return brush.style() == Qt::NoBrush ? DefaultColour : colourOf(brush.color());
}

bool isStyleRole(int role)
{
    return role == Qt::ForegroundRole || role == Qt::BackgroundRole || role == SelectedTextRole ||
           role == SelectedBackgroundRole || role == LevelRole;
}

// A style's value of one of its roles, as the item's data would hold it.
QVariant styleValue(const Window::CellStyle& style, int role)
{
    switch (role) {
    case Qt::ForegroundRole:
        return brushValue(style.text);
    case Qt::BackgroundRole:
        return brushValue(style.background);
    case SelectedTextRole:
        return colourValue(style.selectedText);
    case SelectedBackgroundRole:
        return colourValue(style.selectedBackground);
    default:
        return style.level > 0 ? QVariant(style.level) : QVariant();
    }
}

void setStyleValue(Window::CellStyle& style, int role, const QVariant& value)
{
    switch (role) {
    case Qt::ForegroundRole:
        style.text = brushColour(value);
        break;
    case Qt::BackgroundRole:
        style.background = brushColour(value);
        break;
    case SelectedTextRole:
        style.selectedText = value.isValid() ? value.toInt() : DefaultColour;
        break;
    case SelectedBackgroundRole:
        style.selectedBackground = value.isValid() ? value.toInt() : DefaultColour;
        break;
    default:
        style.level = value.toInt();
        break;
    }
}

// Decodes Latin and Cyrillic UTF-8 (one or two bytes a character) into out, over the characters
// it held: its storage serves again when no one else shares it. With Compare, changed tells
// whether out held another text before. False (out then undefined) at any other byte.
template <bool Compare> bool decodeSimpleText(const std::string& s, QString& out, bool& changed)
{
    const qsizetype before = out.size();
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* const end = p + s.size();
    if (before != qsizetype(s.size()))
        out.resize(qsizetype(s.size()));
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    qsizetype n = 0;
    bool same = true;
    while (p < end) {
        char16_t c;
        const unsigned b = *p;
        if (b < 0x80) {
            c = char16_t(b);
            ++p;
        } else if (b >= 0xC2 && b <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            c = char16_t(((b & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else {
            return false;
        }
        if constexpr (Compare)
            if (same && (n >= before || d[n] != c))
                same = false;
        d[n++] = c;
    }
    if constexpr (Compare)
        changed = !same || n != before;
    out.truncate(n);
    return true;
}

constexpr int ListItemType = QTreeWidgetItem::UserType + 1;

// A list's row keeps its texts as the strings they are, one for each column: the toolkit's item
// keeps a value of every role of every column, and making a row of many columns that way costs
// more than reading it. The other roles (colours, the level, the row's number) stay the item's own.
// A page step puts a new text into the storage of the old one (setCellText).
class ListItem final : public QTreeWidgetItem {
public:
    explicit ListItem(QStringList texts) : QTreeWidgetItem(ListItemType), texts_(std::move(texts)) {}

    bool setCellText(int column, const std::string& s)
    {
        if (column >= texts_.size())
            texts_.resize(column + 1);
        QString& text = texts_[column];
        bool changed = false;
        if (!decodeSimpleText<true>(s, text, changed)) {
            text = QString::fromStdString(s);
            changed = true;
        }
        if (changed)
            tellView(column);
        return changed;
    }

    QVariant data(int column, int role) const override
    {
        if (isStyleRole(role))
            return styleValue(style(column), role);
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QTreeWidgetItem::data(column, role);
        return column >= 0 && column < texts_.size() ? QVariant(texts_[column]) : QVariant();
    }

    void setData(int column, int role, const QVariant& value) override
    {
        if (column >= 0 && isStyleRole(role)) {
            Window::CellStyle changed = style(column);
            setStyleValue(changed, role, value);
            if (setStyle(column, changed))
                tellView(column);
            return;
        }
        if (column < 0 || (role != Qt::DisplayRole && role != Qt::EditRole)) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        QString text = value.toString();
        if (column < texts_.size() && texts_[column] == text)
            return;
        if (column >= texts_.size())
            texts_.resize(column + 1);
        texts_[column] = std::move(text);
        tellView(column);
    }

    // A cell's style is kept as its numbers rather than as five roles of the item's data: a page of
    // styled rows refilled in place sets or compares every cell's style at each step, and each role
    // set copies the cell's whole list of roles. Whether it changed.
    bool setStyle(int column, const Window::CellStyle& style)
    {
        if (column < 0)
            return false;
        if (std::size_t(column) >= styles_.size()) {
            if (style == Window::CellStyle{})
                return false;
            styles_.resize(std::size_t(column) + 1);
        }
        if (styles_[std::size_t(column)] == style)
            return false;
        styles_[std::size_t(column)] = style;
        return true;
    }
    Window::CellStyle style(int column) const
    {
        return column >= 0 && std::size_t(column) < styles_.size() ? styles_[std::size_t(column)]
                                                                   : Window::CellStyle{};
    }

private:
    // The view hears of the change as of any cell's (unless the list keeps its model quiet while
    // it replaces many texts).
    void tellView(int column)
    {
        QTreeWidget* tree = treeWidget();
        if (tree == nullptr || tree->model()->signalsBlocked())
            return;
        if (auto* list = dynamic_cast<ListWidget*>(tree)) {
            const QModelIndex cell = list->indexFromItem(this, column);
            emit list->model()->dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
        }
    }

    QStringList texts_;
    std::vector<Window::CellStyle> styles_; // by column; none past its end
};

} // namespace

QTreeWidgetItem* makeListItem(QStringList texts)
{
    return new ListItem(std::move(texts));
}

QString listCellText(const std::string& s)
{
    QString out(qsizetype(s.size()), Qt::Uninitialized);
    bool unused = false;
    if (!decodeSimpleText<false>(s, out, unused))
        return QString::fromStdString(s);
    return out;
}

bool setListCellText(QTreeWidgetItem* row, int column, const std::string& s)
{
    if (row->type() == ListItemType)
        return static_cast<ListItem*>(row)->setCellText(column, s);
    const QString text = listCellText(s);
    if (row->text(column) == text)
        return false;
    row->setText(column, text);
    return true;
}

QTreeWidget* makeListWidget(QWidget* parent)
{
    auto* list = new ListWidget(parent);
    list->setItemDelegate(new CellDelegate(list));
    return list;
}

void Window::setCellStyle(int control, int row, int column, const CellStyle& style)
{
    ControlData& c = d->data(control);
    if (c.kind != ControlKind::List && c.kind != ControlKind::Tree)
        throw std::logic_error("control " + std::to_string(control) + " is not a list");
    if (row < 1 || row > int(c.rows.size()) || column < 1)
        return;
    auto* list = static_cast<QTreeWidget*>(c.widget);
    if (column > list->columnCount())
        return;
    QTreeWidgetItem* item = c.rows[std::size_t(row - 1)];
    const int col = column - 1;
    // A page refilled in place asks again for the style most of its cells have: a cell whose style
    // does not change is neither set nor repainted.
    if (item->type() == ListItemType) {
        if (!static_cast<ListItem*>(item)->setStyle(col, style))
            return;
        if (!dynamic_cast<CellDelegate*>(list->itemDelegate()))
            list->setItemDelegate(new CellDelegate(list));
        list->viewport()->update();
        return;
    }
    if (style == CellStyle{} ? !hasStyle(item, col) : style == cellStyle(control, row, column))
        return;
    if (!dynamic_cast<CellDelegate*>(list->itemDelegate()))
        list->setItemDelegate(new CellDelegate(list));
    // Each role set would tell the view on its own, and the view measures the row's height again at
    // each: a style changes no size, so the roles are set quietly and the view only repaints.
    {
        const QSignalBlocker quiet(list->model());
        item->setData(col, Qt::ForegroundRole, brushValue(style.text));
        item->setData(col, Qt::BackgroundRole, brushValue(style.background));
        item->setData(col, SelectedTextRole, colourValue(style.selectedText));
        item->setData(col, SelectedBackgroundRole, colourValue(style.selectedBackground));
        item->setData(col, LevelRole, style.level > 0 ? QVariant(style.level) : QVariant());
    }
    list->viewport()->update();
}

Window::CellStyle Window::cellStyle(int control, int row, int column) const
{
    const ControlData& c = d->data(control);
    CellStyle style;
    if ((c.kind != ControlKind::List && c.kind != ControlKind::Tree) || row < 1 || row > int(c.rows.size()) ||
        column < 1)
        return style;
    const QTreeWidgetItem* item = c.rows[std::size_t(row - 1)];
    const int col = column - 1;
    if (item->type() == ListItemType)
        return static_cast<const ListItem*>(item)->style(col);
    style.text = brushColour(item->data(col, Qt::ForegroundRole));
    style.background = brushColour(item->data(col, Qt::BackgroundRole));
    if (const QVariant v = item->data(col, SelectedTextRole); v.isValid())
        style.selectedText = v.toInt();
    if (const QVariant v = item->data(col, SelectedBackgroundRole); v.isValid())
        style.selectedBackground = v.toInt();
    style.level = item->data(col, LevelRole).toInt();
    return style;
}

} // namespace rt
