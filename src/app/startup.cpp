/*
 * Gives the whole application its look before the window is built; a style sheet that cannot be
 * opened is skipped silently, leaving plain Fusion.
 */
#include "app/startup.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>

namespace Startup {

void applyTheme(QApplication &app)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QFile styleSheet(QStringLiteral(":/stylesheet/assets/grayboi.qss"));
    if (styleSheet.open(QIODevice::ReadOnly | QIODevice::Text)) {
        app.setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
        styleSheet.close();
    }
}

} // namespace Startup
