// The start-up benchmark's yardstick: a minimal Qt Widgets program that opens one window with an
// entry field and waits for input.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Окно");
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel("Имя:"));
    layout->addWidget(new QLineEdit);
    window.show();
    return QApplication::exec();
}
