#include "runtime/windows/picture_spin.h"

#include "runtime/values/number_text.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>

namespace rt {

namespace {

// How a spin without a number picture reads what is typed: as any whole number.
constexpr const char* WholeReading = "@n-20";

bool numberPicture(const std::string& picture)
{
    const std::size_t i = picture.find_first_not_of(" @");
    return i != std::string::npos && (picture[i] == 'n' || picture[i] == 'N') && validPicture(picture);
}

// The characters a shown number is typed with: digits, its sign, the blanks of its width, the
// commas that group its thousands and the point or comma before its decimals.
bool numberCharacters(const QString& text)
{
    for (QChar ch : text)
        if (!ch.isDigit() && ch != QLatin1Char('-') && ch != QLatin1Char(' ') && ch != QLatin1Char(',') &&
            ch != QLatin1Char('.'))
            return false;
    return true;
}

} // namespace

PictureSpin::PictureSpin(std::string picture, QWidget* parent)
    : QAbstractSpinBox(parent), picture_(std::move(picture))
{
    setAlignment(Qt::AlignRight);
    setKeyboardTracking(false);
    // As wide as the numbers of its range, whatever room its line has beside it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The box's own Enter clears its line's modified mark before it ends the editing: what the
    // user typed is marked here.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { typing_ = true; });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { finishTyping(); });
    show(value_);
}

void PictureSpin::setPicture(std::string picture)
{
    picture_ = std::move(picture);
    show(value_);
    updateGeometry();
}

void PictureSpin::setRange(int low, int high)
{
    low_ = Decimal::fromInt(low);
    high_ = Decimal::fromInt(high < low ? low : high);
    if (value_ < low_)
        value_ = low_;
    if (high_ < value_)
        value_ = high_;
    show(value_);
    updateGeometry();
}

QSize PictureSpin::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    int width = 0;
    for (const Decimal& end : {low_, high_})
        width = std::max(width, metrics.horizontalAdvance(shownAs(end) + QLatin1Char(' ')));
    width += 2; // the blinking cursor's room, as the toolkit's own boxes leave it
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option,
                                     QSize(width, lineEdit()->sizeHint().height()), this);
}

void PictureSpin::setSingleStep(int step)
{
    step_ = step;
}

std::string PictureSpin::value() const
{
    return numberText(value_);
}

void PictureSpin::setValue(const std::string& value)
{
    // Brought inside the range, as the range brings it.
    Decimal v = textToNumber(value);
    if (v < low_)
        v = low_;
    if (high_ < v)
        v = high_;
    show(v);
}

QString PictureSpin::shown() const
{
    return shownAs(value_);
}

QString PictureSpin::shownAs(const Decimal& value) const
{
    const std::string number = numberText(value);
    if (!numberPicture(picture_))
        return QString::fromStdString(number);
    // The picture's width pads with blanks; the box aligns the number itself. A number the picture
    // is too narrow for shows as it is rather than as "#" signs, which could not be read back.
    const QString text = QString::fromStdString(formatValue(number, picture_)).trimmed();
    return text.contains(QLatin1Char('#')) ? QString::fromStdString(number) : text;
}

void PictureSpin::show(const Decimal& value)
{
    value_ = value;
    lineEdit()->setText(shown());
    typing_ = false;
}

std::string PictureSpin::reading() const
{
    return numberPicture(picture_) ? picture_ : std::string(WholeReading);
}

NumberLimits PictureSpin::limits() const
{
    return {numberText(low_), numberText(high_), -1};
}

TypedValue PictureSpin::typed() const
{
    const QString text = lineEdit()->text();
    if (text == shown())
        return {value(), TypedFault::None};
    return readTyped(text.trimmed().toStdString(), reading(), limits());
}

void PictureSpin::finishTyping()
{
    if (!typing_)
        return;
    typing_ = false;
    const TypedValue read = typed();
    if (read.fault != TypedFault::None) {
        if (refused_)
            refused_();
        return;
    }
    const Decimal before = value_;
    show(textToNumber(read.value));
    if (!(value_ == before) && changed_)
        changed_();
}

void PictureSpin::stepBy(int steps)
{
    // An arrow steps from the number typed, when the box takes it.
    Decimal from = value_;
    if (typing_)
        if (const TypedValue read = typed(); read.fault == TypedFault::None)
            from = textToNumber(read.value);
    Decimal next = from + Decimal::fromInt(std::int64_t(steps) * step_);
    if (next < low_)
        next = low_;
    if (high_ < next)
        next = high_;
    const Decimal before = value_;
    show(next);
    selectAll();
    if (!(value_ == before) && changed_)
        changed_();
}

QAbstractSpinBox::StepEnabled PictureSpin::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    if (low_ < value_)
        enabled |= StepDownEnabled;
    if (value_ < high_)
        enabled |= StepUpEnabled;
    return enabled;
}

QValidator::State PictureSpin::validate(QString& input, int&) const
{
    // Whatever reads as a number is left to be read when the typing ends; other characters are
    // not taken.
    return numberCharacters(input.trimmed()) ? QValidator::Acceptable : QValidator::Invalid;
}

} // namespace rt
