// The spin box of a window: a number with up and down arrows, shown and read through its picture.
// Inside of the window layer; not for callers.
#pragma once

#include <QSpinBox>

#include <string>

namespace rt {

class PictureSpin : public QSpinBox {
public:
    PictureSpin(std::string picture, QWidget* parent);
    void setPicture(std::string picture);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    // A text left unfinished stays as it is, so that the box keeps its value (the toolkit's own
    // drops its locale's group separators, and would read "2,5" as 25).
    void fixup(QString&) const override {}

private:
    std::string picture_;
};

} // namespace rt
