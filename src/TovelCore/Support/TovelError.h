#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The base of every error the application raises. `message()` is the user-facing text.
class TovelError : public std::exception {
public:
    explicit TovelError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A file-system failure. The message is the system's own description (strerror or the Qt file
// error string), so that callers can show "Couldn't save "X": <reason>".
class FileError : public TovelError {
public:
    FileError(QString systemDescription, QString path = {}, int errorNumber = 0)
        : TovelError(std::move(systemDescription)), m_path(std::move(path)), m_errorNumber(errorNumber) {}
    const QString &path() const noexcept { return m_path; }
    // The errno value when the failure came from a system call, else 0.
    int errorNumber() const noexcept { return m_errorNumber; }

    // An error from the current errno.
    static FileError fromErrno(const QString &path, int errorNumber);

private:
    QString m_path;
    int m_errorNumber = 0;
};
