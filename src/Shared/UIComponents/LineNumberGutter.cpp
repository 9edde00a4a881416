/*
 * Draws line numbers beside a text view, as a child of its viewport. It keeps a sorted list of the
 * offsets where lines start: textDidChange() reads the whole text, textDidEdit() rereads the
 * stretch around an edit, and adoptLineStarts() copies another gutter's list. Painting asks the
 * layout manager for line fragments and either looks their first characters up in that list or
 * simply counts them. The list has to be kept in step with the view's text, or file line numbers
 * come out wrong.
 */
#include "Shared/UIComponents/LineNumberGutter.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/SystemFonts.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextView.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

LineNumberGutter::LineNumberGutter(QWidget *parent)
    : QWidget(parent), numberColor(SystemColors::secondaryLabel()),
      // Tabular figures cannot be switched on here: the monospaced face keeps the digits in columns.
      numberFont(SystemFonts::font(11, QFont::Normal, FontDesign::monospaced).qfont())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineNumberGutter::setTextView(TextView *textView)
{
    if (m_textView)
        m_textView->viewport()->removeEventFilter(this);
    m_textView = textView;
    if (!textView)
        return;
    QWidget *viewport = textView->viewport();
    setParent(viewport);
    viewport->installEventFilter(this);
    setGeometry(0, 0, width(), viewport->height());
    // setParent() hides a widget, so it has to be shown again.
    show();
}

bool LineNumberGutter::eventFilter(QObject *watched, QEvent *event)
{
    if (m_textView && watched == m_textView->viewport() && event->type() == QEvent::Resize)
        resize(width(), m_textView->viewport()->height());
    return false;
}

void LineNumberGutter::setLineOffset(int offset)
{
    if (offset == m_lineOffset)
        return;
    m_lineOffset = offset;
    update();
}

namespace {

// The starts of the lines that begin in (from, to) of `text`, reading from `from`, itself a line start.
void appendLineStarts(const QString &text, qsizetype from, qsizetype to, QList<qsizetype> &starts)
{
    const qsizetype length = text.size();
    const QChar *data = text.constData();
    for (qsizetype i = from; i < length; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\n' && c != u'\r' && c != 0x2028 && c != 0x2029 && c != 0x0085)
            continue;
        const qsizetype terminator = TextLines::terminatorLength(text, i, true);
        if (terminator == 0)
            continue;
        // Skips the rest of a two-character terminator, so the LF of a CR LF is not read as a
        // second break.
        i += terminator - 1;
        // A start at the very end of the text is not recorded: "a\n" adds nothing to the initial
        // 0. numbersIn() accounts for that last empty line.
        if (i + 1 >= to || i + 1 >= length)
            return;
        starts.append(i + 1);
    }
}

} // namespace

void LineNumberGutter::textDidChange(const QString &text)
{
    QList<qsizetype> starts{0};
    appendLineStarts(text, 0, text.size(), starts);
    m_lineStarts = LineStartList(std::move(starts));
    m_textEmpty = text.isEmpty();
    update();
}

// The range is in the new text's offsets, while the stored starts still belong to the old text.
// Take "ab\ncd\nef", starts 0, 3, 6, with "x\n" inserted at 4: the range is 4 to 6 and the change
// 2, so the old edit end is 4. Reading begins at 0, and the starts 3 and 6 are replaced by 3, 6
// and 8.
void LineNumberGutter::textDidEdit(const QString &text, TextRange edited, qsizetype changeInLength)
{
    const qsizetype length = text.size();
    edited = edited.clamped(length);
    const qsizetype oldLength = length - changeInLength;
    const qsizetype oldEditEnd = std::clamp<qsizetype>(edited.end() - changeInLength, edited.location, oldLength);
    // A line break reads the character after it (a CR before an LF), so two characters either side
    // of the edit are read again. Reading starts at a line start before them, which the edit left
    // in place, and ends at one after them, which moved by the change in length.
    const qsizetype readFrom = edited.location - 2;
    // At least the start at 0 is kept, so there is a line to read from even for an edit at the
    // top.
    const qsizetype kept = std::max<qsizetype>(1, m_lineStarts.upperBound(std::max<qsizetype>(0, readFrom)));
    const qsizetype from = m_lineStarts.at(kept - 1);
    const qsizetype resume = m_lineStarts.upperBound(oldEditEnd + 2);

    const qsizetype to = resume < m_lineStarts.size() ? m_lineStarts.at(resume) + changeInLength : length;
    QList<qsizetype> read;
    appendLineStarts(text, from, to, read);
    m_lineStarts.replace(kept, resume, read, changeInLength);
    m_textEmpty = length == 0;
    update();
}

void LineNumberGutter::adoptLineStarts(const LineNumberGutter &other)
{
    m_lineStarts = other.m_lineStarts;
    m_textEmpty = other.m_textEmpty;
    update();
}

qreal LineNumberGutter::requiredWidth() const
{
    const qint64 lines = qint64(m_lineStarts.size()) + m_lineOffset;
    const int digits = int(QString::number(lines < 0 ? -lines : lines).size());
    // Two digits at least, so the width holds steady for short texts; 95 lines with an offset of
    // 10 need three.
    return QFontMetricsF(numberFont).horizontalAdvance(QString(std::max(digits, 2), u'0'));
}

int LineNumberGutter::lineNumber(qsizetype offset) const
{
    if (m_lineStarts.isEmpty())
        return 1;
    return int(std::max<qsizetype>(m_lineStarts.upperBound(offset), 1));
}

bool LineNumberGutter::startsFileLine(qsizetype offset) const
{
    return m_lineStarts.contains(offset);
}

QList<LineNumberGutter::DrawnNumber> LineNumberGutter::numbersIn(const QRectF &rect) const
{
    QList<DrawnNumber> numbers;
    TextView *view = m_textView;
    if (!view || !view->layoutManager() || !view->textContainer())
        return numbers;
    LayoutManager *manager = view->layoutManager();
    TextContainer *container = view->textContainer();
    const qreal topInset = view->textContainerInset().height();
    // Gutter and viewport share their origin: document y = gutter y + scroll offset.
    const qreal scroll = view->documentPoint(QPointF(0, 0)).y();
    const QFontMetricsF metrics(numberFont);
    const qreal gutterWidth = width();

    const auto place = [&](const QString &text, const QRectF &fragment) {
        const qreal textWidth = metrics.horizontalAdvance(text);
        const qreal y = topInset + fragment.top() + (fragment.height() - metrics.height()) * 0.5 - scroll;
        numbers.append({text, QRectF(gutterWidth - textWidth, y, textWidth, metrics.height())});
    };

    int counter = firstNumber;
    if (counting == Counting::laidOutLines) {
        // The whole text is walked, not just the visible part, because a fragment's number depends
        // on how many come before it.
        const TextRange glyphs = manager->glyphRangeForTextContainer(container);
        manager->enumerateLineFragmentsForGlyphRange(glyphs, [&](QRectF fragment, QRectF, TextContainer *, TextRange, bool &) {
            place(QString::number(counter), fragment);
            ++counter;
        });
    } else {
        // Undoes the shift made in place(), from gutter to container coordinates, so that
        // fragments out of view can be skipped.
        const QRectF visible(0, rect.top() + scroll - topInset, container->size().width(), rect.height());
        const TextRange glyphs = manager->glyphRangeForBoundingRect(visible, container);
        manager->enumerateLineFragmentsForGlyphRange(glyphs, [&](QRectF fragment, QRectF, TextContainer *, TextRange range, bool &) {
            const qsizetype first = manager->characterRangeForGlyphRange(range).location;
            // A fragment that continues a wrapped line starts no file line and gets no number.
            if (startsFileLine(first))
                place(QString::number(qint64(lineNumber(first)) + m_lineOffset), fragment);
        });
    }

    const QRectF extra = manager->extraLineFragmentRect();
    if (manager->extraLineFragmentTextContainer() == container && extra.height() > 0) {
        qint64 number = counter;
        // The list has no start for the empty line after a final break, hence the extra 1: "a\n"
        // has one start, and its last line is 2. When fragments are counted, the counter already
        // holds the next number.
        if (counting == Counting::fileLines)
            // An empty text's only line is its first, like the first line of any text.
            number = m_textEmpty ? 1 + qint64(m_lineOffset) : qint64(m_lineStarts.size()) + m_lineOffset + 1;
        place(QString::number(number), extra);
    }
    return numbers;
}

void LineNumberGutter::paintEvent(QPaintEvent *event)
{
    const QList<DrawnNumber> numbers = numbersIn(event->rect());
    if (numbers.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(numberFont);
    painter.setPen(numberColor.resolved());
    // drawText() takes a point on the baseline, so the ascent is added to the top of the
    // rectangle.
    const qreal ascent = QFontMetricsF(numberFont).ascent();
    for (const DrawnNumber &number : numbers)
        painter.drawText(QPointF(number.rect.left(), number.rect.top() + ascent), number.text);
}
