/*
 * Runs one external process per conversion and reports the outcome through the finished signal.
 * start clears the last run, makes a temporary folder, then launches the process beside a
 * single-shot timer. A process exit, a failed launch and a timeout all lead to done, which tears
 * the run down and emits the result. cancel tears it down without a signal and removes the folder
 * too.
 */
#include "Tovel/Pdf/DocumentConverter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

std::optional<QString> SofficeConverter::program()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

SofficeConverter::SofficeConverter(QString program, int timeLimitMs, QObject *parent)
    : DocumentConverter(parent), m_program(std::move(program)), m_timeLimitMs(timeLimitMs)
{
}

SofficeConverter::~SofficeConverter()
{
    cancel();
}

QStringList SofficeConverter::arguments(const QString &fileUrl, const QString &folder)
{
    // The profile lives in the private folder too, so no user settings are read or written and a
    // running office instance is not asked to do the work.
    return {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("profile"))).toString(),
            QStringLiteral("--headless"),
            QStringLiteral("--convert-to"),
            QStringLiteral("pdf"),
            QStringLiteral("--outdir"),
            folder,
            fileUrl};
}

void SofficeConverter::start(const QString &fileUrl)
{
    // This also deletes the folder of the run before, so a PDF path reported earlier stops being
    // valid here.
    cancel();
    m_fileUrl = fileUrl;
    m_folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("tovel-preview-XXXXXX")));
    if (!m_folder->isValid()) {
        m_folder.reset();
        // Emitted from the event loop, so the caller hears of the failure after start has
        // returned, as it does with a real run.
        QTimer::singleShot(0, this, [this, fileUrl] { emit finished(fileUrl, std::nullopt); });
        return;
    }
    m_process = new QProcess(this);
    m_process->setProgram(m_program);
    m_process->setArguments(arguments(fileUrl, m_folder->path()));
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardInputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { done(status == QProcess::NormalExit && code == 0); });
    // A process that never started emits no finished signal, so this case needs its own way into
    // done. A crash does emit it and is handled there.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            done(false);
    });
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { done(false); });
    m_timer->start(m_timeLimitMs);
    m_process->start();
}

void SofficeConverter::done(bool succeeded)
{
    if (!m_process)
        return;
    std::optional<QString> pdf;
    if (succeeded && m_folder) {
        // Only the last suffix is replaced: "report.v2.docx" is looked for as "report.v2.pdf". A
        // clean exit that left no such file counts as a failure.
        const QString path = QDir(m_folder->path()).filePath(QFileInfo(m_fileUrl).completeBaseName() + QStringLiteral(".pdf"));
        if (QFileInfo(path).isFile())
            pdf = path;
    }
    const QString fileUrl = m_fileUrl;
    // The folder stays while the PDF is shown; it goes with the next start or the converter.
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(2000);
    }
    // Deleted later because done may be running inside a signal of this very process.
    m_process->deleteLater();
    m_process = nullptr;
    delete m_timer;
    m_timer = nullptr;
    emit finished(fileUrl, pdf);
}

void SofficeConverter::cancel()
{
    if (m_process) {
        // Disconnected before the kill, so that the process ending does not reach done and emit a
        // result.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(2000);
        delete m_process;
        m_process = nullptr;
    }
    delete m_timer;
    m_timer = nullptr;
    m_folder.reset();
}
