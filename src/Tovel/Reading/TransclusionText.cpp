#include "Tovel/Reading/TransclusionText.h"
#include "Shared/MarkdownReading/ShownPart.h"

#include "Tovel/Theme/WidgetTextColour.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

TransclusionText::TransclusionText(const QString &text, Font font, QColor colour, QWidget *parent)
    : QWidget(parent), m_font(std::move(font)), m_colour(std::move(colour))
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
    m_labels.fill(nullptr, m_runs.size());
    const QFontMetricsF metrics(m_font.qfont());
    m_lineHeight = metrics.lineSpacing();
    m_characterWidth = std::max<qreal>(1, metrics.averageCharWidth());

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool TransclusionText::isLong(const QString &text)
{
    return text.count(QLatin1Char('\n')) >= linesPerRun;
}

int TransclusionText::builtRunCount() const
{
    return int(std::count_if(m_labels.cbegin(), m_labels.cend(), [](QLabel *label) { return label != nullptr; }));
}

QLabel *TransclusionText::makeLabel(const QString &text)
{
    auto *label = new QLabel(this);
    // Plain text, as the embed shows its note: nothing in it is rendered or loaded.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    label->setFont(m_font.qfont());
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setWidgetTextColour(label, m_colour);
    return label;
}

int TransclusionText::estimatedHeight(int run, int width) const
{
    // Wrapped lines from each line's length at an average character width: close enough for a run
    // out of sight, and measured exactly once the run is built.
    const qreal perLine = std::max<qreal>(1, std::floor(std::max(1, width) / m_characterWidth));
    qreal lines = 0;
    for (const int length : m_lineLengths.at(run))
        lines += std::max<qreal>(1, std::ceil(length / perLine));
    return int(std::ceil(lines * m_lineHeight));
}

int TransclusionText::runHeight(int run, int width) const
{
    const QLabel *label = m_labels.at(run);
    return label ? label->heightForWidth(width) : estimatedHeight(run, width);
}

bool TransclusionText::layOut(int width)
{
    const int before = m_tops.isEmpty() ? -1 : m_tops.last();
    const bool newWidth = width != m_width;
    m_width = width;
    m_heights.resize(runCount());
    m_tops.resize(runCount() + 1);
    int y = 0;
    for (int run = 0; run < runCount(); ++run) {
        if (m_labels.at(run) || newWidth)
            m_heights[run] = runHeight(run, width);
        m_tops[run] = y;
        y += m_heights.at(run);
    }
    m_tops[runCount()] = y;
    return y != before;
}

void TransclusionText::placeRun(int run)
{
    if (QLabel *label = m_labels.at(run))
        label->setGeometry(0, m_tops.at(run), m_width, m_heights.at(run));
}

int TransclusionText::runAt(int y) const
{
    // m_tops holds one more entry than there are runs: the text's bottom.
    const auto found = std::upper_bound(m_tops.cbegin(), m_tops.cend() - 1, y);
    return std::clamp(int(found - m_tops.cbegin()) - 1, 0, runCount() - 1);
}

int TransclusionText::heightForWidth(int width) const
{
    if (width == m_width && !m_tops.isEmpty())
        return m_tops.last();
    // Another width: the built runs are measured at it, the others estimated.
    int height = 0;
    for (int run = 0; run < runCount(); ++run)
        height += runHeight(run, width);
    return height;
}

QSize TransclusionText::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

QSize TransclusionText::minimumSizeHint() const
{
    return {0, 0};
}

void TransclusionText::updateVisible()
{
    if (m_updating || runCount() == 0)
        return;
    m_updating = true;
    if (m_width != width())
        layOut(width());
    const QRect shown = shownPartOf(*this);
    bool built = false;
    if (!shown.isEmpty()) {
        const int first = runAt(shown.top() - margin);
        const int last = runAt(shown.bottom() + margin);
        for (int run = first; run <= last; ++run) {
            if (!m_labels.at(run)) {
                m_labels[run] = makeLabel(m_runs.at(run));
                built = true;
            }
        }
        // Far runs go, unless the user is selecting in one of them.
        const int keepTop = shown.top() - 3 * margin;
        const int keepBottom = shown.bottom() + 3 * margin;
        QWidget *focus = QApplication::focusWidget();
        for (int run = 0; run < runCount(); ++run) {
            QLabel *label = m_labels.at(run);
            if (!label || (m_tops.at(run + 1) >= keepTop && m_tops.at(run) <= keepBottom) || label == focus)
                continue;
            label->hide();
            label->deleteLater();
            m_labels[run] = nullptr;
        }
    }
    if (built) {
        const bool grew = layOut(m_width);
        for (int run = 0; run < runCount(); ++run) {
            if (!m_labels.at(run))
                continue;
            placeRun(run);
            m_labels.at(run)->show();
        }
        if (grew)
            updateGeometry();
        update();
    }
    m_updating = false;
}

void TransclusionText::scheduleUpdate()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_updatePending = false;
        updateVisible();
    });
}

void TransclusionText::watchScrollAreas()
{
    // Scrolling moves an ancestor, not the text: the scroll areas say when other runs come into view.
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &TransclusionText::updateVisible, Qt::UniqueConnection);
    }
}

void TransclusionText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (layOut(width()))
        updateGeometry();
    for (int run = 0; run < runCount(); ++run)
        placeRun(run);
    updateVisible();
}

void TransclusionText::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchScrollAreas();
    // Built now, so the first frame has its text; again once the page has placed the embed.
    updateVisible();
    scheduleUpdate();
}

void TransclusionText::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    scheduleUpdate();
}

void TransclusionText::paintEvent(QPaintEvent *event)
{
    // Runs came into view without a scroll bar moving (the page grew or was laid out again).
    if (runCount() == 0 || m_tops.isEmpty())
        return;
    const int first = runAt(event->rect().top());
    const int last = runAt(event->rect().bottom());
    for (int run = first; run <= last; ++run) {
        if (!m_labels.at(run)) {
            scheduleUpdate();
            return;
        }
    }
}
