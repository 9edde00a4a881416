#pragma once

#include <QByteArray>
#include <QString>

class QDialog;

class Journey;

// A small file system of its own mounted over a folder (tmpfs, so the test needs the right to
// mount), which the test can fill to the last byte as a full disk is, and free again.
class SmallDisk {
public:
    SmallDisk(const QString &folder, int megabytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    // False when the system refused the mount (the reason is in `failure`).
    bool mounted() const { return m_mounted; }
    QString failure() const { return m_failure; }
    // Takes every free byte with a hidden file, as another program filling the disk would.
    void fill();
    // Gives the space back.
    void free();
    // Makes the file system refuse every write, or take them again (mounted anew, as a disk
    // that turned read-only does; root's rights do not pass this). False when it was refused.
    bool setReadOnly(bool readOnly);

private:
    QString m_folder;
    QByteArray m_options;
    bool m_mounted = false;
    QString m_failure;
};

// The alert the window shows over itself, when one is up.
QDialog *alertDialog();
// The message of the alert the window shows (its title and text), or empty when none shows.
QString shownAlert();
// Waits until an alert whose text contains `words` shows; returns whether one did.
bool waitForAlert(const QString &words, int timeoutMs = 10000);
// Answers the shown alert as a user does, a click on it and Return, and waits until it is gone.
void dismissAlert(Journey &journey);
