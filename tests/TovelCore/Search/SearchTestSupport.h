#pragma once

#include "TovelCore/Vault/TovelNote.h"
#include "common/QtPrinters.h"

#include <QTemporaryDir>


// Points the support folder at a fresh temporary folder for one test.
class SupportFolderScope {
public:
    SupportFolderScope() : m_previous(qgetenv("TOVEL_SUPPORT_DIR"))
    {
        qputenv("TOVEL_SUPPORT_DIR", m_dir.path().toLocal8Bit());
    }
    ~SupportFolderScope() { qputenv("TOVEL_SUPPORT_DIR", m_previous); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// A loaded note as the vault would hand it over; the file itself need not exist.
inline TovelNote makeNote(const QString &id, const QString &body, std::optional<QDateTime> modified = std::nullopt)
{
    TovelNote note(id, QStringLiteral("/vault/") + id, {}, body, modified);
    if (note.isCanvas() && !body.isEmpty()) {
        note.body.clear();
        note.canvasDigest = CanvasDigest{body};
    }
    return note;
}
