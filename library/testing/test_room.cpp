#include "library/testing/test_room.h"

#include "runtime/windows/window.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace lib {

TestRoom::TestRoom()
{
    // The frame's bars take their part of the height, as the program's own do.
    frame_.menuBar()->addMenu(QStringLiteral("Настройка"));
    QToolBar* bar = frame_.addToolBar(QString());
    bar->setMovable(false);
    bar->addWidget(new QLabel(QStringLiteral("Справочники:")));
    bar->addWidget(new QLineEdit);
    frame_.statusBar()->addPermanentWidget(new QLabel(QStringLiteral("Понедельник")));
    area_ = new QMdiArea;
    frame_.setCentralWidget(area_);
    frame_.resize(Width, Height);
    frame_.show();
    rt::setWindowArea(area_);
}

TestRoom::~TestRoom()
{
    if (rt::windowArea() == area_)
        rt::setWindowArea(nullptr);
}

} // namespace lib
