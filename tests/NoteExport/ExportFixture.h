/*
 * Gives an export test its own temporary folder, filled on demand with files and solid red
 * pictures; QTemporaryDir deletes it with the object, so returned paths are good only while the
 * vault lives.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

// A throw-away vault with small notes and pictures made on the spot.
class ExportVault {
public:
    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    QString write(const QString &relative, const QByteArray &bytes) const
    {
        const QString file = path(relative);
        // QFile does not create missing folders, so a nested path needs this first.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return file;
    }

    QString picture(const QString &relative, QSize size = {4, 3}, const char *format = "PNG") const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.setDotsPerMeterX(2835); // 72 dots an inch: one pixel a point
        image.setDotsPerMeterY(2835);
        // The format argument decides the encoding, not the file's extension.
        image.save(file, format);
        return file;
    }

private:
    QTemporaryDir m_dir;
};
