#pragma once

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

// PDFs made for a test: each page a list of text lines in a 12-point font, one line every 24
// points from 40 points down, 36 points from the left edge. At 72 dots per inch the painter's
// units are the page's points, so a line's place is known.
namespace PdfFixtures {

inline constexpr qreal left = 36;
inline constexpr qreal firstBaseline = 40;
inline constexpr qreal lineStep = 24;

inline qreal baseline(int line)
{
    return firstBaseline + line * lineStep;
}

inline void writePdf(const QString &path, const QList<QStringList> &pages)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(300, 300), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        for (qsizetype i = 0; i < pages[p].size(); ++i)
            painter.drawText(QPointF(left, baseline(int(i))), pages[p][i]);
    }
}

} // namespace PdfFixtures
