#pragma once

#include "Shared/MarkdownReading/LazyRowsView.h"
#include "TovelText/Font.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>
#include <unordered_map>

class QLabel;
class QTextDocument;

// A long embedded text as written, for a note that may hold thousands of lines (a table of
// thousands of rows) while a screen shows a few dozen. The text is cut into runs of whole lines,
// each laid out (once per width) and drawn only near the part of the page on screen; the others
// take a height estimated from their length. A run gets a selectable label of its own only where
// the pointer reaches it, drawn exactly as the run was.
class TransclusionText : public LazyRowsView {
    Q_OBJECT
public:
    static constexpr int linesPerRun = 50;

    TransclusionText(const QString &text, Font font, QColor colour, QWidget *parent = nullptr);
    ~TransclusionText() override;

    // Whether a text is long enough to be shown in runs rather than as one label.
    static bool isLong(const QString &text);

    int runCount() const { return rowCount(); }
    const QString &runText(int run) const { return m_runs.at(run); }
    bool isRunBuilt(int run) const;
    // Where the run is drawn while it is built, else an empty rectangle.
    QRect runRect(int run) const;
    // The run's label when the pointer reached it, else null.
    QLabel *liveRun(int run) const;
    int builtRunCount() const { return builtRowCount(); }

protected:
    QList<QWidget *> makeRow(int run) override;
    void dropRow(int run, const QList<QWidget *> &views) override;
    qreal estimatedHeight(int run, int width) const override;
    qreal measuredHeight(int run, const QList<QWidget *> &views, int width) const override;
    qreal layOutRow(int run, const QList<QWidget *> &views, int width) override;
    void placeRow(int run, const QList<QWidget *> &views, const QRectF &rowRect) override;

    void paintEvent(QPaintEvent *event) override;
    QWidget *liveWidgetAt(QPointF point) override;

private:
    struct BuiltRun {
        std::unique_ptr<QTextDocument> document;
        QRect place;
    };
    struct LiveRun {
        QLabel *label = nullptr;
        int run = -1;
    };

    std::optional<int> drawnRunAt(QPointF point) const;
    QLabel *bringToLife(int run);
    const LiveRun *liveRunAt(int run) const;

    QStringList m_runs;
    QList<QList<int>> m_lineLengths; // by run, the length of each of its lines
    Font m_font;
    QColor m_colour;
    qreal m_lineHeight = 0;
    qreal m_characterWidth = 1;
    std::unordered_map<int, BuiltRun> m_built;
    QList<LiveRun> m_live;
};
