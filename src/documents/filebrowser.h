#pragma once

#include <QString>

// Asks the desktop to show a file in its file browser: Explorer with the file
// selected on Windows; elsewhere the file manager's D-Bus interface
// (org.freedesktop.FileManager1.ShowItems), or, when that is not available or
// the call fails, the file's folder opened with the desktop's default handler.
// The path always travels as an argument or URL, never through a shell.
class FileBrowser
{
public:
    // Returns whether a request was handed to the desktop. A D-Bus call that
    // fails later still falls back to opening the folder.
    static bool showFile(const QString &path);

    // Opens the folder that holds path with the desktop's handler for file URLs.
    static bool openFolder(const QString &path);
};
