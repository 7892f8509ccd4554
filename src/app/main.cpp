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

    // Built inside the frame, so that it is never moved into it.
    WindowFrame frame;
    auto *mainWindow = new MainWindow(frame.contentParent());
    mainWindow->frame = &frame;
    frame.setContent(mainWindow);
    frame.show();
    return app.exec();
}
