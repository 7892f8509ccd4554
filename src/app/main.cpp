#include "app/startup.h"
#include "app/windowframe.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Lets Wayland desktops match the window to its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.dynast.Dynast"));
    Startup::applyTheme(app);

    auto *mainWindow = new MainWindow();
    WindowFrame frame(nullptr, mainWindow);
    mainWindow->frame = &frame;
    frame.show();
    return app.exec();
}
