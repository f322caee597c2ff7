// The spin box of a window: a number with up and down arrows, shown and read through its picture.
// Inside of the window layer; not for callers.
//
// The number is a decimal as its picture shows it ("6.00" in "N_5.2b" holds 6, and takes 12.5 as
// typed); a whole-number picture takes whole numbers. What the user types is read as an entry of
// the same picture reads it, within the box's range, when the typing ends (Enter or leaving the
// box): a number it takes becomes the value and is told as changed; one it cannot take is told as
// refused, the value stays and the text stays to be mended, as in an entry.
#pragma once

#include "runtime/pictures/picture.h"
#include "runtime/values/decimal.h"

#include <QAbstractSpinBox>

#include <functional>
#include <string>

namespace rt {

class PictureSpin : public QAbstractSpinBox {
public:
    PictureSpin(std::string picture, QWidget* parent);
    void setPicture(std::string picture);
    void setRange(int low, int high); // the value is brought inside it
    void setSingleStep(int step);
    // The value as a number text ("12.5"); set from any number text (not one: 0), shown at once.
    std::string value() const;
    void setValue(const std::string& value);
    // What the text shown now reads as: the typed number, or why the box refuses it; the value
    // itself while the text is the value's own.
    TypedValue typed() const;
    NumberLimits limits() const;
    // The text the value is shown with.
    QString shown() const;
    // As wide as the widest number of its range shown through its picture.
    QSize sizeHint() const override;
    // Told when the user changed the value (typing ended, or an arrow), and when the box refused
    // what was typed.
    void onChanged(std::function<void()> changed) { changed_ = std::move(changed); }
    void onRefused(std::function<void()> refused) { refused_ = std::move(refused); }

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& input, int& pos) const override;
    // A text left unfinished stays as it is: it is read, or refused, when the typing ends.
    void fixup(QString&) const override {}

private:
    void finishTyping();
    void show(const Decimal& value);
    QString shownAs(const Decimal& value) const;
    std::string reading() const; // the picture the typed text is read with

    std::string picture_;
    Decimal value_, low_, high_ = Decimal::fromInt(99);
    int step_ = 1;
    bool typing_ = false; // the user typed since the text was last shown or read
    std::function<void()> changed_, refused_;
};

} // namespace rt
