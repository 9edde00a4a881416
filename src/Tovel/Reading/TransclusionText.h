#pragma once

#include "TovelText/Font.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;

// A long embedded text as written, for a note that may hold thousands of lines (a table of
// thousands of rows) while a screen shows a few dozen. The text is cut into runs of whole lines,
// each a selectable label, and only the runs near the part of the page on screen have one: the
// others take a height estimated from their length until they are built and measured, and a run
// scrolled far away is dropped again and keeps its measured height.
class TransclusionText : public QWidget {
    Q_OBJECT
public:
    static constexpr int linesPerRun = 50;
    // Runs kept built beyond the edges of what is shown, in points; runs further than three times
    // this are dropped.
    static constexpr int margin = 600;

    TransclusionText(const QString &text, Font font, QColor colour, QWidget *parent = nullptr);

    // Whether a text is long enough to be shown in runs rather than as one label.
    static bool isLong(const QString &text);

    int runCount() const { return int(m_runs.size()); }
    const QString &runText(int run) const { return m_runs.at(run); }
    // The run's label when it is built, else null.
    QLabel *builtRun(int run) const { return m_labels.value(run); }
    int builtRunCount() const;
    // Builds the runs near the part of the text on screen and drops the far ones.
    void updateVisible();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    QLabel *makeLabel(const QString &text);
    int estimatedHeight(int run, int width) const;
    int runHeight(int run, int width) const;
    // Heights and tops for the width, measuring the built runs; true when the total changed.
    bool layOut(int width);
    void placeRun(int run);
    // The first run reaching below `y`.
    int runAt(int y) const;
    void watchScrollAreas();
    void scheduleUpdate();

    QStringList m_runs;
    QList<QList<int>> m_lineLengths; // by run, the length of each of its lines
    Font m_font;
    QColor m_colour;
    QList<QLabel *> m_labels; // by run; null while the run is not built
    QList<int> m_heights;     // by run, for m_width
    QList<int> m_tops;        // by run, and the total height after the last
    int m_width = -1;
    qreal m_lineHeight = 0;
    qreal m_characterWidth = 1;
    bool m_updating = false;
    bool m_updatePending = false;
};
