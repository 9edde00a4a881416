#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class VaultBookmarks;

// What the shell asks of the desktop about files and applications: whether a file can be read,
// which applications (desktop entries) open it and which one by default, and handing a file over
// to one of them. An application is named by the path of its desktop entry. Opening is
// fire-and-forget: nothing says whether the other program managed.
class Workspace {
public:
    virtual ~Workspace() = default;

    virtual bool isReadable(const QString &path) = 0;
    // Every application that declares it can open the file, in the desktop's order of preference.
    virtual QStringList applicationsToOpen(const QString &fileUrl) = 0;
    virtual std::optional<QString> defaultApplicationToOpen(const QString &fileUrl) = 0;
    // This application's own desktop entry.
    virtual QString ownApplication() = 0;

    // With the file's default application.
    virtual void open(const QString &fileUrl) = 0;
    // With the application of that desktop entry.
    virtual void open(const QString &fileUrl, const QString &application) = 0;
    // Shows the file or folder selected in the desktop's file manager; where none can select it,
    // opens the folder that contains it.
    virtual void reveal(const QString &path);
    // A web or mail address in the desktop's browser or mail client. Callers pass only those
    // schemes; the base implementation refuses any other.
    virtual void openUrl(const QUrl &url);
};

// The open panels through which the user grants a folder or picks an application.
class AccessPanels {
public:
    struct Request {
        QString startFolder;
        QString prompt;  // the confirm button
        QString message;
    };
    virtual ~AccessPanels() = default;
    // One folder; none when the user cancels.
    virtual std::optional<QString> chooseFolder(const Request &request) = 0;
    // One application's desktop entry; none when the user cancels.
    virtual std::optional<QString> chooseApplication(const Request &request) = 0;
};

// The desktop the shell's file services use: the real one unless a test installs its own. Members
// left null are the system's.
namespace Desktop {

struct Services {
    Workspace *workspace = nullptr;
    AccessPanels *panels = nullptr;
    VaultBookmarks *bookmarks = nullptr;
};

Workspace &workspace();
AccessPanels &panels();
VaultBookmarks &bookmarks();

// Replaces the services for as long as the object lives.
class Scoped {
public:
    explicit Scoped(Services services);
    ~Scoped();
    Scoped(const Scoped &) = delete;
    Scoped &operator=(const Scoped &) = delete;

private:
    Services m_previous;
};

} // namespace Desktop
