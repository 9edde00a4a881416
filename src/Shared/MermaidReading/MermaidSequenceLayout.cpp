/*
 * Turns the events of a sequence diagram into a scene of boxes, lines and labels at fixed
 * coordinates. The constructor settles the horizontal side first: it sizes the participants' boxes
 * and widens the gaps between lifelines until the message texts fit. run() then walks the events
 * once from top to bottom, with m_y as the height where the next item starts. A block waits on a
 * stack while open and gets its frame only when it closes, since the frame's width depends on what
 * was placed inside. finish() adds lifelines and participant boxes last, once the total height is
 * known.
 */
#include "Shared/MermaidReading/MermaidSequence.h"

#include "Shared/MermaidReading/MermaidText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Event = MermaidSequence::Event;
using Side = MermaidSequence::Side;
using Shape = MermaidScene::Shape;

constexpr qreal margin = 16;

// A block that has begun but not yet ended. The last three fields are the lengths of the scene's
// lists when it opened, so at its close the entries from those indices on are its contents, nested
// frames included.
struct OpenBlock {
    QString kind;
    QString label;
    qreal top = 0;
    // Height and text of each divider, held back because the rule's two ends are the frame's
    // sides, which close() works out.
    QList<std::pair<qreal, QString>> dividers;
    qsizetype labels = 0;
    qsizetype lines = 0;
    qsizetype boxes = 0;
};

// Lays out one diagram, once: run() uses up the measured message sizes and moves the scene out.
// The reading must hold at least one participant, as the first one's width is read straight away;
// scene() sees to that.
class Layout {
public:
    Layout(const MermaidSequence::Reading &reading, const MermaidStyle &style)
        : m_font(MermaidText::systemFont(style.fontSize)),
          m_badgeFont(MermaidText::systemFont(std::max<qreal>(style.fontSize - 2, 9))),
          m_pitch(MermaidText::pitch(m_font)), m_boxHeight(m_pitch + 20)
    {
        const qsizetype n = reading.participants.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QString &id = reading.participants[i];
            m_index.insert(id, i);
            m_names.append(reading.labels.value(id, id));
            m_widths.append(std::max<qreal>(80, MermaidText::size(m_names.last(), m_font).width() + 28));
        }
        QList<qreal> gaps;
        for (qsizetype i = 0; i + 1 < n; ++i)
            gaps.append(std::max<qreal>(130, m_widths[i] / 2 + m_widths[i + 1] / 2 + 30));
        // Each message text is measured once, here, and its size reused when the message is placed.
        for (const Event &event : reading.events) {
            if (event.kind != Event::Kind::message)
                continue;
            m_messageSizes.append(MermaidText::size(event.text, m_font));
            // value() would give 0 for an unknown id, but read() records both ends of a message as
            // participants, so both are found.
            const qsizetype a = m_index.value(event.from), b = m_index.value(event.to);
            const qreal need = m_messageSizes.last().width() + 36;
            if (a == b) {
                // The text of a message to oneself stands to the right of its lifeline, so only
                // the gap on that side has to hold it. The last participant has no such gap, and
                // its need widens the picture instead.
                if (a + 1 < n)
                    gaps[a] = std::max(gaps[a], need + 20);
                else
                    m_rightExtra = std::max(m_rightExtra, need);
                continue;
            }
            const qsizetype lo = std::min(a, b), hi = std::max(a, b);
            qreal sum = 0;
            for (qsizetype i = lo; i < hi; ++i)
                sum += gaps[i];
            // The shortfall is shared equally among the gaps spanned. With two gaps of 130 and a
            // text 300 wide, need is 336 against 260, so each gap grows by 38 to 168. Gaps only
            // ever grow, so messages fitted earlier still fit.
            if (need > sum)
                for (qsizetype i = lo; i < hi; ++i)
                    gaps[i] += (need - sum) / qreal(hi - lo);
        }
        m_centres.append(m_widths[0] / 2 + margin);
        for (const qreal gap : gaps)
            m_centres.append(m_centres.last() + gap);
    }

    MermaidScene run(const QList<Event> &events)
    {
        m_y = margin + m_boxHeight + 22;
        // At most a box, a line and two labels an event, besides the participants' own.
        const qsizetype participants = m_widths.size();
        m_scene.boxes.reserve(events.size() + 2 * participants);
        m_scene.lines.reserve(events.size() + participants);
        m_scene.labels.reserve(2 * events.size());
        m_labelWidths.reserve(2 * events.size());
        for (const Event &event : events) {
            switch (event.kind) {
            case Event::Kind::message:
                message(event);
                break;
            case Event::Kind::note:
                note(event);
                break;
            case Event::Kind::open:
                // The list lengths are taken before anything of the block is placed; the step down
                // after it leaves room for the title at the frame's top.
                m_open.append({event.text, event.label, m_y, {}, m_scene.labels.size(), m_scene.lines.size(),
                               m_scene.boxes.size()});
                m_y += m_pitch + 14;
                break;
            case Event::Kind::divider:
                if (!m_open.isEmpty()) {
                    m_open.last().dividers.append({m_y, event.label});
                    m_y += m_pitch + 14;
                }
                break;
            case Event::Kind::close:
                // An end with no block open is ignored, as is a divider above. A block that is
                // never ended gets no frame.
                if (!m_open.isEmpty())
                    close();
                break;
            }
        }
        finish();
        return std::move(m_scene);
    }

private:
    void message(const Event &event)
    {
        const qsizetype a = m_index.value(event.from), b = m_index.value(event.to);
        // Sizes are taken by position, so this must run once for each message, in the order in
        // which the constructor measured them.
        const QSizeF text = m_messageSizes[m_messages++];
        const qreal yy = m_y + text.height() + 4;
        const qreal x = m_centres[a];
        MermaidScene::Line line;
        if (a != b) {
            addLabel(MermaidScene::Label(event.text, {(x + m_centres[b]) / 2, m_y}), text.width());
            // The arrow stops 2 short of the receiver's lifeline, on the side it comes from.
            line.points = {{x, yy}, {m_centres[b] + (a < b ? -2 : 2), yy}};
            m_y = yy + 22;
        } else {
            MermaidScene::Label label(event.text, {x + 10, m_y});
            label.alignment = MermaidScene::Alignment::left;
            addLabel(label, text.width());
            // A loop to oneself: 34 out to the right, 18 down and back to just beside the
            // lifeline.
            line.points = {{x, yy}, {x + 34, yy}, {x + 34, yy + 18}, {x + 4, yy + 18}};
            m_y = yy + 38;
        }
        line.dashed = event.dashed;
        line.arrowAtEnd = event.mark.has_value();
        line.endMark = event.mark.value_or(MermaidScene::Line::EndMark::arrow());
        m_scene.lines.append(line);
        badge(event.number, {x, yy});
    }

    // A block's frame is widened by the labels inside it, measured in the main font; a label outside
    // every block is never measured again.
    void addLabel(const MermaidScene::Label &label, std::optional<qreal> width = std::nullopt)
    {
        if (!width && !m_open.isEmpty())
            width = MermaidText::size(label.text, m_font).width();
        m_scene.labels.append(label);
        // Stored even when unmeasured, as 0, so that widths and labels keep the same indices;
        // close() reads them in parallel.
        m_labelWidths.append(width.value_or(0));
    }

    void badge(const std::optional<QString> &number, QPointF at)
    {
        if (!number)
            return;
        const QSizeF size = MermaidText::size(*number, m_badgeFont);
        const qreal d = std::max<qreal>(size.height(), 16);
        // A short number gets a round badge; a longer one stretches it sideways.
        const qreal width = std::max(d, size.width() + 8);
        MermaidScene::Box dot(QRectF(at.x() - width / 2, at.y() - d / 2, width, d), Shape::circle, QString());
        dot.isDot = true;
        m_scene.boxes.append(dot);
        MermaidScene::Label label(*number, {at.x(), at.y() - size.height() / 2});
        label.small = true;
        label.inverse = true;
        addLabel(label);
    }

    void note(const Event &event)
    {
        qsizetype lo = std::numeric_limits<qsizetype>::max(), hi = -1;
        for (const QString &name : event.over) {
            if (const auto found = m_index.constFind(name); found != m_index.cend()) {
                lo = std::min(lo, *found);
                hi = std::max(hi, *found);
            }
        }
        // None of the note's names is a known participant, or it names none, so there is nothing
        // to place it against.
        if (hi < 0)
            return;
        const QSizeF text = MermaidText::size(event.text, m_font);
        qreal width = text.width() + 20;
        qreal x = m_centres[hi] + 12;
        if (event.side == Side::over) {
            // Reaches at least 30 past the outer lifelines: for centres at 100 and 300 and a short
            // text, the width is 260 and the left edge 70.
            width = std::max(width, m_centres[hi] - m_centres[lo] + 60);
            x = (m_centres[lo] + m_centres[hi]) / 2 - width / 2;
        } else if (event.side == Side::left) {
            x = m_centres[lo] - 12 - width;
        }
        m_scene.boxes.append(MermaidScene::Box(QRectF(x, m_y, width, text.height() + 12), Shape::rectangle, event.text));
        m_y += text.height() + 12 + 16;
    }

    void close()
    {
        const OpenBlock block = m_open.takeLast();
        // The block is already off the stack, so this counts the blocks around it. Each level
        // starts 8 further in on both sides.
        const qreal depth = qreal(m_open.size());
        const qsizetype last = m_widths.size() - 1;
        qreal left = m_centres[0] - m_widths[0] / 2 - 4 + 8 * depth;
        qreal right = m_centres[last] + m_widths[last] / 2 + 4 - 8 * depth;
        // Keeps 10 clear around the contents. An inner frame is already in the scene's boxes when
        // the outer block closes, so the outer one always encloses it.
        const auto cover = [&](qreal from, qreal to) {
            left = std::min(left, from - 10);
            right = std::max(right, to + 10);
        };
        for (qsizetype i = block.labels; i < m_scene.labels.size(); ++i) {
            const MermaidScene::Label &label = m_scene.labels[i];
            const qreal width = m_labelWidths[i];
            const qreal from = label.alignment == MermaidScene::Alignment::left ? label.origin.x()
                                                                                : label.origin.x() - width / 2;
            cover(from, from + width);
        }
        for (qsizetype i = block.lines; i < m_scene.lines.size(); ++i)
            for (const QPointF &point : m_scene.lines[i].points)
                cover(point.x(), point.x());
        for (qsizetype i = block.boxes; i < m_scene.boxes.size(); ++i)
            cover(m_scene.boxes[i].frame.left(), m_scene.boxes[i].frame.right());

        QString title;
        if (block.kind != QLatin1String("rect"))
            title = block.label.isEmpty() ? block.kind : block.kind + QStringLiteral("  ") + block.label;
        MermaidScene::Box frame(QRectF(left, block.top, right - left, m_y - block.top), Shape::rectangle, title);
        frame.isGroup = true;
        m_scene.boxes.append(frame);
        for (const auto &[dy, text] : block.dividers) {
            MermaidScene::Line rule({{left, dy}, {right, dy}});
            rule.dashed = true;
            rule.arrowAtEnd = false;
            m_scene.lines.append(rule);
            if (!text.isEmpty()) {
                MermaidScene::Label label(u'[' + text + u']', {(left + right) / 2, dy + 4});
                label.secondary = true;
                // Measured only if another block encloses this one, whose frame must then cover
                // the label too.
                addLabel(label);
            }
        }
        m_y += 10;
    }

    void finish()
    {
        const qreal end = m_y + 6;
        const qsizetype n = m_widths.size();
        QList<MermaidScene::Line> lifelines;
        for (qsizetype i = n - 1; i >= 0; --i) {
            MermaidScene::Line lifeline({{m_centres[i], margin + m_boxHeight}, {m_centres[i], end}});
            lifeline.dashed = true;
            lifeline.arrowAtEnd = false;
            lifelines.append(lifeline);
        }
        // Putting the lifelines first moves the index of every other line, which is harmless only
        // because no block is closed after this.
        m_scene.lines = lifelines + m_scene.lines;
        for (qsizetype i = 0; i < n; ++i) {
            const qreal x = m_centres[i] - m_widths[i] / 2;
            m_scene.boxes.append(MermaidScene::Box(QRectF(x, margin, m_widths[i], m_boxHeight), Shape::rounded, m_names[i]));
            m_scene.boxes.append(MermaidScene::Box(QRectF(x, end, m_widths[i], m_boxHeight), Shape::rounded, m_names[i]));
        }

        qreal width = m_rightExtra + m_centres[n - 1] + m_widths[n - 1] / 2 + margin;
        qreal minX = margin;
        for (const MermaidScene::Box &box : m_scene.boxes) {
            width = std::max(width, box.frame.right() + margin);
            minX = std::min(minX, box.frame.left());
        }
        // A note left of the first participant or a wide frame can pass the left margin.
        // Everything then moves right together: a box starting at -20 shifts the scene by 36, to
        // start at 16, and the width grows by as much.
        if (minX < margin) {
            const QPointF shift(margin - minX, 0);
            for (MermaidScene::Box &box : m_scene.boxes)
                box.frame.translate(shift);
            for (MermaidScene::Line &line : m_scene.lines)
                for (QPointF &point : line.points)
                    point += shift;
            for (MermaidScene::Label &label : m_scene.labels)
                label.origin += shift;
            width += shift.x();
        }
        m_scene.size = QSizeF(std::ceil(width), std::ceil(m_boxHeight + end + margin));
    }

    Font m_font;
    Font m_badgeFont;
    qreal m_pitch;
    qreal m_boxHeight;
    QHash<QString, qsizetype> m_index;
    QStringList m_names;
    QList<qreal> m_widths;
    QList<qreal> m_centres;
    QList<QSizeF> m_messageSizes;
    qsizetype m_messages = 0;
    QList<qreal> m_labelWidths;
    qreal m_rightExtra = 0;
    qreal m_y = 0;
    QList<OpenBlock> m_open;
    MermaidScene m_scene;
};

} // namespace

std::optional<MermaidScene> MermaidSequence::scene(const QStringList &lines, const MermaidStyle &style)
{
    const Reading reading = read(lines);
    if (reading.participants.isEmpty())
        return std::nullopt;
    return Layout(reading, style).run(reading.events);
}
