#pragma once

#include "Tovel/Workspace/Workspace.h"

// The desktop as the freedesktop.org rules describe it: applications are the desktop entries of
// the XDG application folders, what opens a file comes from their MimeType lists and the
// mimeapps.list files, the default application opens a file through QDesktopServices, and a
// chosen one is started from its Exec line as an argument vector.
class SystemWorkspace final : public Workspace {
public:
    bool isReadable(const QString &path) override;
    QStringList applicationsToOpen(const QString &fileUrl) override;
    std::optional<QString> defaultApplicationToOpen(const QString &fileUrl) override;
    QString ownApplication() override;
    void open(const QString &fileUrl) override;
    void open(const QString &fileUrl, const QString &application) override;
    // Through the file manager's org.freedesktop.FileManager1 ShowItems call on the session bus.
    void reveal(const QString &path) override;

    // The file's desktop-entry ID ("org.example.App.desktop") from its path below an application
    // folder, sub-folders joined with "-"; empty outside them.
    static QString desktopId(const QString &path, const QStringList &applicationFolders);
};
