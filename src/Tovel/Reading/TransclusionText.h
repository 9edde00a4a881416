#pragma once

#include "Shared/MarkdownReading/LazyRowsView.h"
#include "TovelText/Font.h"

#include <QColor>
#include <QList>
#include <QStringList>

class QLabel;

// A long embedded text as written, for a note that may hold thousands of lines (a table of
// thousands of rows) while a screen shows a few dozen. The text is cut into runs of whole lines,
// each a selectable label built only near the part of the page on screen; the others take a height
// estimated from their length.
class TransclusionText : public LazyRowsView {
    Q_OBJECT
public:
    static constexpr int linesPerRun = 50;

    TransclusionText(const QString &text, Font font, QColor colour, QWidget *parent = nullptr);

    // Whether a text is long enough to be shown in runs rather than as one label.
    static bool isLong(const QString &text);

    int runCount() const { return rowCount(); }
    const QString &runText(int run) const { return m_runs.at(run); }
    // The run's label when it is built, else null.
    QLabel *builtRun(int run) const;
    int builtRunCount() const { return builtRowCount(); }

protected:
    QList<QWidget *> makeRow(int run) override;
    qreal estimatedHeight(int run, int width) const override;
    qreal measuredHeight(int run, const QList<QWidget *> &views, int width) const override;
    qreal layOutRow(int run, const QList<QWidget *> &views, int width) override;
    void placeRow(const QList<QWidget *> &views, const QRectF &rowRect) override;

private:
    QStringList m_runs;
    QList<QList<int>> m_lineLengths; // by run, the length of each of its lines
    Font m_font;
    QColor m_colour;
    qreal m_lineHeight = 0;
    qreal m_characterWidth = 1;
};
