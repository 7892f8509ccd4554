/*
 * Turns a path into a request to the desktop, choosing the way at compile time by platform and,
 * where D-Bus is built in, at run time by whether the session bus is connected. openFolder serves
 * both as the way out without a bus and as the answer to a failed call.
 */
#include "documents/filebrowser.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#ifdef Q_OS_WIN
#include <QProcess>
#elif defined(DYNAST_HAVE_DBUS)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#endif

bool FileBrowser::openFolder(const QString &path)
{
    // Works on the path alone: /a/b.txt gives /a whether or not the file exists.
    const QString folder = QFileInfo(path).absolutePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool FileBrowser::showFile(const QString &path)
{
#ifdef Q_OS_WIN
    return QProcess::startDetached(QStringLiteral("explorer"),
                                   {QStringLiteral("/select,"), QDir::toNativeSeparators(path)});
#else
#ifdef DYNAST_HAVE_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        const QString url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
        call << QStringList{url} << QString();
        // Asynchronous, so that a file manager being started by D-Bus does
        // not freeze the window; an error reply opens the folder instead.
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        // The watcher deletes itself after the reply. path is captured by value, as showFile has
        // returned by then.
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [path](QDBusPendingCallWatcher *finished) {
                             if (finished->isError())
                                 openFolder(path);
                             finished->deleteLater();
                         });
        return true;
    }
#endif
    return openFolder(path);
#endif
}
