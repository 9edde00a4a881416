#pragma once

#include <QImage>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

// A place to copy to and paste from, over QMimeData. The general pasteboard is the system
// clipboard; tests and the editor put a memory pasteboard in its place.
class Pasteboard {
public:
    // Types by their MIME names; private types of our own use "application/x-tovel-…".
    static inline const QString plainText = QStringLiteral("text/plain");
    static inline const QString html = QStringLiteral("text/html");
    static inline const QString rtf = QStringLiteral("text/rtf");
    static inline const QString fileUrls = QStringLiteral("text/uri-list");
    static inline const QString png = QStringLiteral("image/png");

    virtual ~Pasteboard();

    // The system clipboard.
    static Pasteboard &general();

    // The current contents; null when empty.
    virtual const QMimeData *mimeData() const = 0;
    // Replaces the contents (the pasteboard takes ownership).
    virtual void setMimeData(QMimeData *data) = 0;
    void clearContents() { setMimeData(new QMimeData); }

    QStringList types() const;
    bool hasType(const QString &type) const;
    // The text of a type: plain text, HTML and RTF are read as text, anything else as UTF-8.
    QString string(const QString &type = plainText) const;
    QByteArray data(const QString &type) const;
    // The file URLs only (other URLs are left out).
    QList<QUrl> fileUrlList() const;
    QImage image() const;

    // Writes several representations at once, replacing the contents.
    struct Item {
        QString type;
        QByteArray data;
    };
    void write(const QList<Item> &items);
    void setString(const QString &text, const QString &type = plainText) { write({{type, text.toUtf8()}}); }
};

// A pasteboard in memory.
class MemoryPasteboard : public Pasteboard {
public:
    const QMimeData *mimeData() const override { return m_data.get(); }
    void setMimeData(QMimeData *data) override { m_data.reset(data); }

private:
    std::unique_ptr<QMimeData> m_data;
};
