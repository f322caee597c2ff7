#include "runtime/windows/picture_spin.h"

#include "runtime/pictures/picture.h"

#include <QLineEdit>

#include <cstdlib>

namespace rt {

namespace {

// How a spin reads what is typed: as any whole number, whatever picture shows it.
constexpr const char* SpinReading = "@n-20";

// The characters a shown number is typed with: digits, its sign, the blanks of its width and the
// commas that group its thousands.
bool numberCharacters(const QString& text)
{
    for (QChar ch : text)
        if (!ch.isDigit() && ch != QLatin1Char('-') && ch != QLatin1Char(' ') && ch != QLatin1Char(','))
            return false;
    return true;
}

} // namespace

PictureSpin::PictureSpin(std::string picture, QWidget* parent)
    : QSpinBox(parent), picture_(std::move(picture))
{
    setAlignment(Qt::AlignRight);
}

void PictureSpin::setPicture(std::string picture)
{
    picture_ = std::move(picture);
    lineEdit()->setText(textFromValue(value()));
}

QString PictureSpin::textFromValue(int value) const
{
    const std::string number = std::to_string(value);
    if (picture_.empty() || !validPicture(picture_))
        return QString::fromStdString(number);
    // The picture's width pads with blanks; the box aligns the number itself. A number the picture
    // is too narrow for shows as it is rather than as "#" signs, which could not be read back.
    const QString shown = QString::fromStdString(formatValue(number, picture_)).trimmed();
    return shown.contains(QLatin1Char('#')) ? QString::fromStdString(number) : shown;
}

int PictureSpin::valueFromText(const QString& text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    return std::atoi(readTyped(t.toStdString(), SpinReading).value.c_str());
}

QValidator::State PictureSpin::validate(QString& input, int&) const
{
    const QString t = input.trimmed();
    if (!numberCharacters(t))
        return QValidator::Invalid;
    // An empty box is 0 where the picture shows 0 as blank; elsewhere it is not done yet.
    if (t.isEmpty())
        return textFromValue(0).isEmpty() && minimum() <= 0 && maximum() >= 0 ? QValidator::Acceptable
                                                                              : QValidator::Intermediate;
    if (t == QLatin1String("-"))
        return QValidator::Intermediate;
    // Read as a number entry reads it: "1,500" groups thousands, "2,5" has a decimal comma and is
    // no whole number (the box keeps its value when the user leaves it so).
    const TypedValue typed = readTyped(t.toStdString(), SpinReading);
    if (typed.fault == TypedFault::TooManyPlaces)
        return QValidator::Intermediate; // "2,5" on its way to "2,500", or no whole number
    if (typed.fault != TypedFault::None)
        return QValidator::Invalid;
    bool ok = false;
    const int v = QString::fromStdString(typed.value).toInt(&ok);
    if (!ok)
        return QValidator::Invalid;
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

} // namespace rt
