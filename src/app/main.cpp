// Program entry of Saldivo Analyser.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Saldivo Analyser");
    window.resize(740, 516);
    window.show();
    return app.exec();
}
