#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Asks the user for existing files (never folders). Tests answer it with a fake.
class FileOpenPanel {
public:
    struct Request {
        QString prompt;  // the accept button's text
        QString message; // the line above the files
        bool allowsMultipleSelection = true;
        QStringList nameFilters; // "Pictures (*.png *.jpg)"; every file when empty
        // Window-modal on the active window when there is one (application-modal otherwise).
        bool overActiveWindow = false;
    };
    virtual ~FileOpenPanel() = default;
    // The chosen files' paths in the panel's order; none when the user cancelled.
    virtual std::optional<QStringList> chooseFiles(const Request &request) = 0;
};

// The desktop's file dialog, modal over the active window.
class DialogFileOpenPanel final : public FileOpenPanel {
public:
    std::optional<QStringList> chooseFiles(const Request &request) override;
};
