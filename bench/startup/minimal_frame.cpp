// The start-up benchmark's second yardstick: a Qt Widgets program that draws what the program's first
// screen shows, and does nothing else: the frame (1024×700) with its menu bar's titles, its tool bar
// of the two folders and its status line, and in its window area the user's choice, a list of two
// columns holding one user and four buttons. No data files, settings or program threads: what is left
// between it and the program is the program's own work. Its text is laid out without shaping, as the
// program's is.
#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    QApplication::setFont(font);
    QMainWindow frame;
    frame.setWindowTitle("Ярвень");
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    for (const char* title : {"Настройка  ", "Отчеты  ", "Справочники  ", "РЕГИОН  ", "ЛПУ  ", "Cервис  ",
                              "Буфер обмена  ", "Окна  ", "Справки  "})
        frame.menuBar()->addMenu(title)->menuAction()->setEnabled(false);
    QToolBar* bar = frame.addToolBar(QString());
    bar->setMovable(false);
    auto* line = new QWidget(bar);
    auto* folders = new QHBoxLayout(line);
    folders->setContentsMargins(2, 0, 2, 0);
    for (const char* label : {"Справочники:", "Данные ЛПУ:"}) {
        folders->addWidget(new QLabel(label, line));
        auto* edit = new QLineEdit("/home/user/yarven/BASE_MT", line);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        folders->addWidget(edit, 1);
    }
    bar->addWidget(line);
    frame.statusBar()->addPermanentWidget(new QLabel(&frame));
    frame.resize(1024, 700);

    auto* users = new QWidget;
    users->setWindowTitle("Выбор пользователя");
    auto* layout = new QVBoxLayout(users);
    auto* list = new QTreeWidget(users);
    list->setHeaderLabels({"ФИО", "N группы"});
    auto* user = new QTreeWidgetItem(QStringList{"Администратор", "1"});
    list->addTopLevelItem(user);
    list->setCurrentItem(user);
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    for (const char* text : {"Выбрать", "Добавить", "Изменить", "Удалить"})
        buttons->addWidget(new QPushButton(text, users));
    layout->addLayout(buttons);
    QMdiSubWindow* sub = area->addSubWindow(users);
    frame.show();
    sub->show();
    return QApplication::exec();
}
