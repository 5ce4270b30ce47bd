// The baseline for the start-up benchmark: the least a Qt program does to
// show a window of the main window's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Baseline Window");
    window.setFixedSize(541, 501);
    window.show();
    return app.exec();
}
