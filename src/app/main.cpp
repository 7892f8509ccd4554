#include "mainwindow.h"
#include "startup.h"
#include "windowframe.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Startup::applyTheme(app);

    auto *mainWindow = new MainWindow();
    WindowFrame frame(nullptr, mainWindow);
    mainWindow->frame = &frame;
    frame.show();
    return app.exec();
}
