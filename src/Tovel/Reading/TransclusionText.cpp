#include "Tovel/Reading/TransclusionText.h"

#include "Tovel/Theme/WidgetTextColour.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>
#include <cmath>

TransclusionText::TransclusionText(const QString &text, Font font, QColor colour, QWidget *parent)
    : LazyRowsView(parent), m_font(std::move(font)), m_colour(std::move(colour))
{
    // Runs of whole lines, joined again by the line feeds between them: shown one under the other
    // they read as the text does.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype first = 0; first < lines.size(); first += linesPerRun) {
        const QStringList run = lines.mid(first, linesPerRun);
        m_runs.append(run.join(QLatin1Char('\n')));
        QList<int> lengths;
        lengths.reserve(run.size());
        for (const QString &line : run)
            lengths.append(int(line.size()));
        m_lineLengths.append(lengths);
    }
    const QFontMetricsF metrics(m_font.qfont());
    m_lineHeight = metrics.lineSpacing();
    m_characterWidth = std::max<qreal>(1, metrics.averageCharWidth());
    setRowCount(int(m_runs.size()));
    // The pointer's moves bring the run under it to life.
    setMouseTracking(true);
}

TransclusionText::~TransclusionText() = default;

bool TransclusionText::isLong(const QString &text)
{
    return text.count(QLatin1Char('\n')) >= linesPerRun;
}

bool TransclusionText::isRunBuilt(int run) const
{
    return m_built.count(run) > 0;
}

QRect TransclusionText::runRect(int run) const
{
    const auto built = m_built.find(run);
    return built == m_built.end() ? QRect() : built->second.place;
}

const TransclusionText::LiveRun *TransclusionText::liveRunAt(int run) const
{
    for (const LiveRun &live : m_live)
        if (live.run == run)
            return &live;
    return nullptr;
}

QLabel *TransclusionText::liveRun(int run) const
{
    const LiveRun *live = liveRunAt(run);
    return live ? live->label : nullptr;
}

QList<QWidget *> TransclusionText::makeRow(int run)
{
    // Laid out as a selectable label lays out its plain text, so that the label put over the run
    // later draws the same lines.
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(m_font.qfont());
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    option.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    document->setDefaultTextOption(option);
    document->setPlainText(m_runs.at(run));
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setMargin(0);
    document->rootFrame()->setFrameFormat(frame);
    m_built[run] = {std::move(document), {}};
    return {};
}

void TransclusionText::dropRow(int run, const QList<QWidget *> &views)
{
    LazyRowsView::dropRow(run, views);
    m_built.erase(run);
    for (qsizetype index = m_live.size() - 1; index >= 0; --index) {
        QLabel *label = m_live.at(index).label;
        if (m_live.at(index).run != run || label->hasFocus() || label == pressedWidget())
            continue;
        label->hide();
        label->deleteLater();
        m_live.removeAt(index);
    }
}

qreal TransclusionText::estimatedHeight(int run, int width) const
{
    // Wrapped lines from each line's length at an average character width: close enough for a run
    // out of sight, and measured exactly once the run is built.
    const qreal perLine = std::max<qreal>(1, std::floor(std::max(1, width) / m_characterWidth));
    qreal lines = 0;
    for (const int length : m_lineLengths.at(run))
        lines += std::max<qreal>(1, std::ceil(length / perLine));
    return std::ceil(lines * m_lineHeight);
}

qreal TransclusionText::measuredHeight(int run, const QList<QWidget *> &views, int width) const
{
    return const_cast<TransclusionText *>(this)->layOutRow(run, views, width);
}

qreal TransclusionText::layOutRow(int run, const QList<QWidget *> &, int width)
{
    const auto built = m_built.find(run);
    if (built == m_built.end())
        return estimatedHeight(run, width);
    QTextDocument &document = *built->second.document;
    // Setting the width lays the whole run out again, even at the same width: only a new one does.
    if (document.textWidth() != width)
        document.setTextWidth(width);
    return std::ceil(document.size().height());
}

void TransclusionText::placeRow(int run, const QList<QWidget *> &, const QRectF &rowRect)
{
    const auto built = m_built.find(run);
    if (built == m_built.end())
        return;
    built->second.place = rowRect.toAlignedRect();
    if (const LiveRun *live = liveRunAt(run))
        live->label->setGeometry(built->second.place);
}

void TransclusionText::paintEvent(QPaintEvent *event)
{
    if (rowCount() == 0) {
        LazyRowsView::paintEvent(event);
        return;
    }
    ensureLaidOut();
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, m_colour);
    const int last = rowAt(event->rect().bottom());
    for (int run = rowAt(event->rect().top()); run <= last; ++run) {
        const auto built = m_built.find(run);
        if (built == m_built.end() || liveRunAt(run) || !built->second.place.intersects(event->rect()))
            continue;
        const QRect place = built->second.place;
        layOutRow(run, {}, place.width());
        painter.save();
        painter.translate(place.topLeft());
        context.clip = QRectF(event->rect().intersected(place).translated(-place.topLeft()));
        painter.setClipRect(context.clip);
        built->second.document->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    painter.end();
    LazyRowsView::paintEvent(event);
}

std::optional<int> TransclusionText::drawnRunAt(QPointF point) const
{
    if (rowCount() == 0)
        return std::nullopt;
    const int run = rowAt(point.y());
    const auto built = m_built.find(run);
    if (built == m_built.end() || !QRectF(built->second.place).contains(point))
        return std::nullopt;
    return run;
}

QLabel *TransclusionText::bringToLife(int run)
{
    if (const LiveRun *live = liveRunAt(run))
        return live->label;
    const auto built = m_built.find(run);
    if (built == m_built.end())
        return nullptr;
    // The label of a run the user has left takes the new run; one holding a selection or the
    // focus stays where it is.
    const auto left = std::find_if(m_live.begin(), m_live.end(), [this](const LiveRun &live) {
        return live.label != pressedWidget() && !live.label->hasFocus() && !live.label->hasSelectedText();
    });
    QLabel *label = nullptr;
    if (left != m_live.end()) {
        if (const auto before = m_built.find(left->run); before != m_built.end())
            update(before->second.place);
        label = left->label;
        left->run = run;
    } else {
        label = new QLabel(this);
        // Plain text, as the embed shows its note: nothing in it is rendered or loaded.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(m_font.qfont());
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setWidgetTextColour(label, m_colour);
        m_live.append({label, run});
    }
    label->setText(m_runs.at(run));
    label->setGeometry(built->second.place);
    label->show();
    update(built->second.place);
    return label;
}


QWidget *TransclusionText::liveWidgetAt(QPointF point)
{
    const std::optional<int> run = drawnRunAt(point);
    return run ? bringToLife(*run) : nullptr;
}
