#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>
#include <optional>

// A copy of a text made for matching what the user typed: canonically composed (NFC) and fully
// case-folded, so that "café" finds "cafe" + combining acute, "οδος" finds "ΟΔΟΣ" and "İstanbul"
// finds itself, with the way back from the copy's offsets to the text's own UTF-16 offsets.
// Vault search, occurrence search and the find bar's plain search all match through it, so the
// ranges they hand to the editor are exact in the original text.
class FoldedText {
public:
    enum class Marks {
        kept,    // "é" and "e" differ
        ignored, // diacritics are dropped after decomposition: "é" matches "e"
    };

    explicit FoldedText(const QString &text, Marks marks = Marks::kept);
    // Only `range` of the text is folded; offsets still count from the start of the text.
    FoldedText(const QString &text, TextRange range, Marks marks);

    // The folded form of a query, to be searched for with find().
    static QString folded(const QString &text, Marks marks = Marks::kept);

    const QString &text() const { return m_text; }

    // The first occurrence of the folded `needle` at or after `from` in the copy that begins and
    // ends on whole characters of the original (never the "ss" of one folded "ß" alone), as a
    // range of the copy. An empty needle is never found.
    std::optional<TextRange> find(const QString &needle, qsizetype from = 0) const;
    bool contains(const QString &needle) const { return find(needle).has_value(); }

    // The original's range under a range of the copy whose ends lie on whole characters.
    TextRange originalRange(TextRange folded) const;

private:
    qsizetype originalOffset(qsizetype index) const;
    bool isBoundary(qsizetype index) const;

    QString m_text;
    // For each unit of the copy, where the original character it came from begins; empty when
    // the copy lines up with the original unit for unit.
    QList<qsizetype> m_origin;
    qsizetype m_start = 0;
    qsizetype m_end = 0;
};
