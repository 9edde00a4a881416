#pragma once

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRectF>
#include <QRegularExpression>
#include <memory>

// A typeset PDF read back the way a reader sees it: pages, their text and where a piece of it lies
// (in points from the page's top left).
class PdfReading {
public:
    explicit PdfReading(const QByteArray &bytes) : m_bytes(bytes), m_buffer(&m_bytes)
    {
        m_buffer.open(QIODevice::ReadOnly);
        m_document.load(&m_buffer);
    }

    bool isOpen() const { return m_document.status() == QPdfDocument::Status::Ready; }
    int pages() const { return m_document.pageCount(); }
    QString text(int page) const { return m_document.getAllText(page).text(); }
    QSizeF pageSize(int page) const { return m_document.pagePointSize(page); }
    QPdfDocument &document() { return m_document; }

    // The page holding `needle` first and the bounds of it there; page -1 when it is nowhere.
    // Blanks are ignored: text extraction breaks some lines of monospaced text between letters.
    std::pair<int, QRectF> find(const QString &needle) const
    {
        const QString wanted = compact(needle).first;
        for (int page = 0; page < pages(); ++page) {
            const auto [letters, places] = compact(text(page));
            const qsizetype at = letters.indexOf(wanted);
            if (at >= 0) {
                const qsizetype first = places[at];
                const qsizetype last = places[at + wanted.size() - 1];
                return {page, m_document.getSelectionAtIndex(page, int(first), int(last - first + 1)).boundingRectangle()};
            }
        }
        return {-1, {}};
    }

    // The text of every page without blanks.
    QString letters() const
    {
        QString all;
        for (int page = 0; page < pages(); ++page)
            all += compact(text(page)).first;
        return all;
    }

    // How many pictures the file holds (a picture's transparency is an image object of its own).
    int imageCount() const
    {
        static const QRegularExpression maskReference(QStringLiteral("/SMask \\d+ 0 R"));
        const QString latin = QString::fromLatin1(m_bytes);
        return int(latin.count(QLatin1String("/Subtype /Image")) - latin.count(maskReference));
    }

private:
    static std::pair<QString, QList<qsizetype>> compact(const QString &text)
    {
        QString letters;
        QList<qsizetype> places;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!text[i].isSpace()) {
                letters += text[i];
                places.append(i);
            }
        }
        return {letters, places};
    }

    QByteArray m_bytes;
    QBuffer m_buffer;
    mutable QPdfDocument m_document;
};
