#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A page's text cut into user-perceived characters (extended grapheme clusters), the unit marks
// count in. Each character is also kept in its canonical composed form, so that a search treats
// canonically equivalent characters as equal.
class PdfPageText {
public:
    PdfPageText() = default;
    explicit PdfPageText(QString text);

    const QString &text() const { return m_text; }
    qsizetype count() const { return m_composed.size(); }
    // The UTF-16 offset where character `index` begins; `count()` gives the text's length.
    qsizetype utf16Offset(qsizetype index) const;
    // The character that holds the UTF-16 offset (the count for an offset at or past the end).
    qsizetype characterAt(qsizetype utf16Offset) const;
    // The text of characters [from, to).
    QString slice(qsizetype from, qsizetype to) const;

    // The characters of any text in composed form, as the search compares them.
    static QStringList characters(const QString &text);

    // The first occurrence of `needle` (composed characters) starting at or after `from`; -1 when
    // none or when the needle is empty.
    qsizetype find(const QStringList &needle, qsizetype from) const;
    // Whether the characters at [at, at + needle size) are the needle.
    bool matchesAt(const QStringList &needle, qsizetype at) const;

private:
    QString m_text;
    QList<qsizetype> m_starts; // UTF-16 start of each character, then the text's length
    QStringList m_composed;
};
