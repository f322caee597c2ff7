// A test suite that runs the program's main code or puts the program's style in place changes the
// application for the rest of the process: its style, palette and font, and the translators the main
// code installs. Such a suite derives its fixture from KeptApplication, which notes them when the
// suite starts and gives them back when it ends, so that every later suite finds the process as it
// was.
#pragma once

#include <QApplication>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QStyle>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace shelltest {

class KeptApplication : public ::testing::Test {
public:
    static void SetUpTestSuite() { kept() = std::make_unique<State>(); }
    static void TearDownTestSuite() { kept().reset(); }

private:
    struct State {
        QString style = QApplication::style()->name();
        QPalette palette = QApplication::palette();
        QFont font = QApplication::font();
        QList<QTranslator*> translators = translatorsNow();

        ~State()
        {
            if (QApplication::style()->name() != style)
                QApplication::setStyle(style);
            if (QApplication::palette() != palette)
                QApplication::setPalette(palette);
            if (QApplication::font() != font)
                QApplication::setFont(font);
            for (QTranslator* t : translatorsNow()) {
                if (!translators.contains(t)) {
                    QCoreApplication::removeTranslator(t);
                    delete t;
                }
            }
        }
    };
    // The translators are children of the application, as the main code installs them.
    static QList<QTranslator*> translatorsNow()
    {
        return QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly);
    }
    static std::unique_ptr<State>& kept()
    {
        static std::unique_ptr<State> state;
        return state;
    }
};

} // namespace shelltest
