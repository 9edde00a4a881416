#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A text as the user sees its characters (extended grapheme clusters), in canonical composed
// form, so that "é" typed either way is one equal character. Texts whose code units are all
// below U+0300 are their own characters and skip the segmentation entirely.
class TextCharacters {
public:
    explicit TextCharacters(const QString &text);

    qsizetype count() const { return m_bounds.isEmpty() ? m_text.size() : m_bounds.size() - 1; }
    QStringView at(qsizetype i) const
    {
        return m_bounds.isEmpty() ? QStringView(m_text).mid(i, 1)
                                  : QStringView(m_text).mid(m_bounds[i], m_bounds[i + 1] - m_bounds[i]);
    }
    bool equal(qsizetype i, const TextCharacters &other, qsizetype j) const
    {
        if (m_bounds.isEmpty() && other.m_bounds.isEmpty())
            return m_text[i] == other.m_text[j];
        return at(i) == other.at(j);
    }
    // The first character index at which `needle` occurs, or -1; an empty needle gives -1.
    qsizetype indexOf(const TextCharacters &needle) const;
    bool isSimple() const { return m_bounds.isEmpty(); }
    const QString &text() const { return m_text; }

private:
    QString m_text;
    QList<qsizetype> m_bounds; // character starts plus the end; empty when every unit is a character
};

// `text` without any of `characters` at either end.
QString trimmingCharacters(const QString &text, QStringView characters);
