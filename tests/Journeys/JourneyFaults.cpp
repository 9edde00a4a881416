#include "JourneyFaults.h"

#include "Journey.h"

#include "Tovel/TovelMainWindow.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const QString fillerName = QStringLiteral("/.filler");

} // namespace

SmallDisk::SmallDisk(const QString &folder, int megabytes) : m_folder(folder)
{
    m_options = "size=" + QByteArray::number(megabytes) + "m";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, m_options.constData()) == 0)
        m_mounted = true;
    else
        m_failure = QString::fromLocal8Bit(std::strerror(errno));
}

SmallDisk::~SmallDisk()
{
    // Detached, so that a file still open in the application never keeps the mount.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void SmallDisk::fill()
{
    const int fd = ::open(QFile::encodeName(m_folder + fillerName).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    // Large pieces first, then ever smaller ones, until not one byte more fits.
    const QByteArray block(64 * 1024, 'f');
    for (qsizetype piece = block.size(); piece > 0; piece /= 2) {
        while (::write(fd, block.constData(), size_t(piece)) == piece) {
        }
    }
    ::close(fd);
}

void SmallDisk::free()
{
    QFile::remove(m_folder + fillerName);
}

bool SmallDisk::setReadOnly(bool readOnly)
{
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", flags, m_options.constData()) == 0;
}

QDialog *alertDialog()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(window);
        if (dialog && dialog->isVisible() && dialog->objectName() == QLatin1String("tovelPromptDialog"))
            return dialog;
    }
    return nullptr;
}

QString shownAlert()
{
    const QDialog *dialog = alertDialog();
    if (!dialog)
        return {};
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->isVisible())
            texts.append(label->text());
    }
    return texts.join(QLatin1Char('\n'));
}

bool waitForAlert(const QString &words, int timeoutMs)
{
    return Journey::waitUntil([&] { return shownAlert().contains(words); }, timeoutMs);
}

void dismissAlert(Journey &journey)
{
    QDialog *alert = alertDialog();
    ASSERT_NE(alert, nullptr) << "no alert shows";
    // A click on the alert brings it to the front (and tells it the user has turned to it, so that
    // it takes the keys even right after typing); Return answers it; a click on the window (the
    // launcher, while no vault is open) brings that back.
    if (QLabel *title = alert->findChild<QLabel *>(QStringLiteral("alertTitle")))
        journey.click(title);
    alert->activateWindow();
    Journey::waitUntil([&] { return QApplication::activeWindow() == alert; }, 2000);
    journey.press(Qt::Key_Return);
    ASSERT_TRUE(Journey::waitUntil([] { return alertDialog() == nullptr; })) << "Return left the alert up";
    QWidget *window = journey.launcherWindow() ? journey.launcherWindow() : &journey.mainWindow();
    window->activateWindow();
    ASSERT_TRUE(Journey::waitUntil([&] { return QApplication::activeWindow() == window; }))
        << "the window never became active again";
    Journey::settle();
}
