#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QProcess;
class QTemporaryDir;
class QTimer;

// Turns an office document into a PDF without holding up the main thread. One conversion at a
// time: starting another, cancelling or destroying the converter stops the one under way.
class DocumentConverter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(const QString &fileUrl) = 0;
    virtual void cancel() = 0;

signals:
    // The PDF made from `fileUrl`, or none when the conversion failed or ran out of time.
    void finished(const QString &fileUrl, const std::optional<QString> &pdfPath);
};

// LibreOffice headless, run with an argument vector (never a shell) and a throw-away profile in a
// private temporary folder, which goes away with the converter.
class SofficeConverter final : public DocumentConverter {
    Q_OBJECT
public:
    // The soffice program on the search path, when it is installed.
    static std::optional<QString> program();

    explicit SofficeConverter(QString program, int timeLimitMs = 120000, QObject *parent = nullptr);
    ~SofficeConverter() override;

    void start(const QString &fileUrl) override;
    void cancel() override;

    // The arguments of one conversion into `folder`.
    static QStringList arguments(const QString &fileUrl, const QString &folder);

private:
    void done(bool succeeded);

    QString m_program;
    int m_timeLimitMs;
    QString m_fileUrl;
    std::unique_ptr<QTemporaryDir> m_folder;
    QProcess *m_process = nullptr;
    QTimer *m_timer = nullptr;
};
