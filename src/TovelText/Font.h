#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

// A font with the metrics the editor asks for. Sizes are in points of the text system, which are
// device-independent pixels: a 15-point font has an em of 15 logical pixels on every screen.
class Font {
public:
    Font() = default;
    explicit Font(const QFont &font) : m_font(font) {}
    Font(const QString &family, qreal pointSize, QFont::Weight weight = QFont::Normal);

    // The application's default family at the given size.
    static Font systemFont(qreal pointSize, QFont::Weight weight = QFont::Normal);
    static Font monospacedFont(qreal pointSize, QFont::Weight weight = QFont::Normal);
    // The size the system uses for ordinary and for small text.
    static qreal systemFontSize() { return 13; }
    static qreal smallSystemFontSize() { return 11; }

    const QFont &qfont() const { return m_font; }
    QString family() const { return m_font.family(); }
    qreal pointSize() const;
    QFont::Weight weight() const { return m_font.weight(); }
    bool isBold() const { return m_font.bold(); }
    bool isItalic() const { return m_font.italic(); }

    Font withSize(qreal pointSize) const;
    Font withWeight(QFont::Weight weight) const;
    Font withItalic(bool italic) const;

    // Distance from the baseline up to the top of the tallest glyphs (positive).
    qreal ascender() const;
    // Distance from the baseline down to the bottom of the lowest glyphs (negative, as the
    // platform reports it).
    qreal descender() const;
    qreal leading() const;
    qreal capHeight() const;
    qreal xHeight() const;
    // The height a line set in this font takes: ascender − descender + leading.
    qreal defaultLineHeight() const;
    qreal width(const QString &text) const;
    QFontMetricsF metrics() const { return QFontMetricsF(m_font); }

    friend bool operator==(const Font &a, const Font &b) { return a.m_font == b.m_font; }

private:
    QFont m_font;
};
