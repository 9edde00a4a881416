/*
 * Builds and paints a popup list: rows in a scroll area, an optional footer of hints, and a
 * rounded, shadowed frame around both. The outer widget keeps margins for the shadow and holds the
 * popup widget, which holds the material, the list and the footer. Material, thumb and border
 * belong to no layout, so layoutOverlays places and stacks them again after a change of rows,
 * highlight or size. The row count sets the list's height and the thumb's, while the highlighted
 * index sets the scroll position and how far down the thumb sits. Rows handed in are owned by the
 * list and deleted when replaced.
 */
#include "Tovel/Overlay/PopupMenuChrome.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/VisualEffectBackground.h"
#include "Tovel/Overlay/PanelShadow.h"
#include "TovelText/Font.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qreal hintSize = 10.5;
constexpr qreal footerHeight = 25;
constexpr qreal listPadding = 4;
constexpr qreal thumbWidth = 4;
constexpr qreal thumbTrailing = 3;

QLabel *plainLabel(const QString &text, const Font &font, const Color &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Set before the text, so that markup characters in a hint show as they are and are not
    // interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font.qfont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.resolved());
    label->setPalette(palette);
    return label;
}

} // namespace

// The position thumb over the list; clicks go through it.
class PopupMenuChrome::Thumb : public QWidget {
public:
    explicit Thumb(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = ZanthTheme::textSecondary().resolved();
        color.setAlphaF(color.alphaF() * 0.35f);
        // Half the thumb's width of 4, which makes its ends round.
        painter.fillPath(PanelShadow::roundedRect(QRectF(rect()), 2), color);
    }
};

// The hairline edge over the popup; clicks go through it.
class PopupMenuChrome::Border : public QWidget {
public:
    explicit Border(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        constexpr qreal line = 0.5;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ZanthTheme::dividerColor().resolved(), line));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(PanelShadow::roundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2),
                                                  PopupMenuChrome::cornerRadius - line / 2));
    }
};

// A hint's label on one line, cut in its middle when the footer is too narrow. An attributed
// label is measured as it is drawn, in the fonts of its formats (a heading sample is larger
// than the label's own font).
class PopupMenuChrome::HintLabel : public QWidget {
public:
    HintLabel(const PopupHint &hint, QWidget *parent) : QWidget(parent), m_hint(hint)
    {
        Font font = hint.mono ? Font::monospacedFont(hintSize) : Font::systemFont(hintSize);
        setFont(font.qfont());
    }

    QString text() const { return m_hint.attributed ? m_hint.attributed->text : m_hint.label; }
    QString shownText() const
    {
        if (m_hint.attributed && attributedSize().width() <= width())
            return m_hint.attributed->text;
        // Reached by plain labels and by attributed ones too wide for the row. Cutting would shift
        // the positions the formats refer to, so a cut label is drawn in the label's own font
        // alone.
        return fontMetrics().elidedText(text(), Qt::ElideMiddle, width());
    }
    QSize sizeHint() const override
    {
        const QSize plain(fontMetrics().horizontalAdvance(text()) + 1, fontMetrics().height());
        return m_hint.attributed ? attributedSize().expandedTo(QSize(0, plain.height())) : plain;
    }
    QSize minimumSizeHint() const override { return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)), fontMetrics().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(ZanthTheme::textPrimary().resolved());
        const QString shown = shownText();
        // The formats' positions hold for the whole text only, so they are applied when nothing
        // was cut.
        if (m_hint.attributed && shown == m_hint.attributed->text) {
            QTextLayout layout(shown, font());
            layout.setFormats(m_hint.attributed->formats);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(width());
            layout.endLayout();
            layout.draw(&painter, QPointF(0, (height() - line.height()) / 2));
            return;
        }
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    // The attributed text on one line, as wide and as high as its formats make it.
    QSize attributedSize() const
    {
        QTextLayout layout(m_hint.attributed->text, font());
        layout.setFormats(m_hint.attributed->formats);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // As many columns as characters keeps the whole text on this one line, whose natural width
        // can then be measured.
        line.setNumColumns(int(m_hint.attributed->text.size()));
        layout.endLayout();
        return QSize(int(std::ceil(line.naturalTextWidth())) + 1, int(std::ceil(line.height())));
    }

    PopupHint m_hint;
};

// The footer row: key and label per hint, a spacer, then the trailing text. Labels keep their
// whole width while the row has room; when it has not, the widest give way first, each down to
// what the others leave, so that short labels stay readable.
class PopupMenuChrome::HintBar : public QWidget {
public:
    explicit HintBar(QWidget *parent) : QWidget(parent) { setFixedHeight(int(footerHeight)); }

    // Hints stand from left to right in the order added. Neither this nor setTrailing lays
    // anything out: that happens in resizeEvent, so both should be called before the bar gets its
    // size.
    void add(QLabel *key, HintLabel *label) { m_groups.append({key, label}); }
    void setTrailing(QLabel *trailing) { m_trailing = trailing; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The gaps close up before any text is cut: whole hints read better than airy ones.
        struct Gaps {
            int padding;
            int spacing;
            int keyGap;
        };
        const auto needed = [this](const Gaps &gaps) {
            int total = 2 * gaps.padding + (m_trailing ? m_trailing->sizeHint().width() + gaps.spacing : 0);
            for (const auto &[key, label] : m_groups)
                total += key->sizeHint().width() + gaps.keyGap + label->sizeHint().width();
            return total + gaps.spacing * std::max<int>(0, int(m_groups.size()) - 1);
        };
        Gaps gaps{8, 10, 4};
        // Takes the first set of gaps that fits and stays with the tightest when none does. Two
        // hints with keys 10 wide and labels 50 wide, without trailing text, need 16 + 2 * 64 + 10
        // = 154, then 12 + 2 * 63 + 7 = 145, then 8 + 2 * 62 + 5 = 137; a bar 150 wide takes the
        // second set.
        for (const Gaps &tighter : {Gaps{8, 10, 4}, Gaps{6, 7, 3}, Gaps{4, 5, 2}}) {
            gaps = tighter;
            if (needed(gaps) <= width())
                break;
        }
        const int padding = gaps.padding;
        const int spacing = gaps.spacing;
        const int keyGap = gaps.keyGap;
        // What is left for the labels alone once padding, trailing text, keys and gaps are taken
        // off. In a very narrow bar it falls below zero, hence the floor at 0 when the cap is
        // worked out.
        int available = width() - 2 * padding;
        if (m_trailing)
            available -= m_trailing->sizeHint().width() + spacing;
        QList<int> natural;
        for (const auto &[key, label] : m_groups) {
            available -= key->sizeHint().width() + keyGap;
            natural.append(label->sizeHint().width());
        }
        available -= spacing * std::max<int>(0, int(m_groups.size()) - 1);
        const int cap = widestAllowed(natural, std::max(0, available));
        int x = padding;
        for (int i = 0; i < m_groups.size(); ++i) {
            auto [key, label] = m_groups[i];
            const QSize keySize = key->sizeHint();
            key->setGeometry(x, (height() - keySize.height()) / 2, keySize.width(), keySize.height());
            x += keySize.width() + keyGap;
            const int w = std::min(natural[i], cap);
            const int h = std::min(label->sizeHint().height(), height());
            label->setGeometry(x, (height() - h) / 2, w, h);
            x += w + spacing;
        }
        if (m_trailing) {
            const QSize size = m_trailing->sizeHint();
            m_trailing->setGeometry(width() - padding - size.width(), (height() - size.height()) / 2, size.width(), size.height());
        }
    }

private:
    // The largest width w such that the labels, each cut to at most w, fit `room`.
    static int widestAllowed(QList<int> widths, int room)
    {
        // Works from the narrowest up: a label keeps its width if all those after it could be at
        // least as wide; otherwise the rest share what is left equally. Widths 20, 50 and 80 in a
        // room of 100: 20 * 3 fits, 20 + 50 * 2 does not, so the cap is (100 - 20) / 2 = 40. The
        // list is a copy, so sorting it leaves the caller's order, which matches the hints, alone.
        // With no labels, or when all fit, there is no cap.
        std::sort(widths.begin(), widths.end());
        int used = 0;
        for (int i = 0; i < widths.size(); ++i) {
            const int left = int(widths.size()) - i;
            if (used + widths[i] * left <= room) {
                used += widths[i];
                continue;
            }
            return (room - used) / left;
        }
        return std::numeric_limits<int>::max();
    }

    QList<std::pair<QLabel *, HintLabel *>> m_groups;
    QLabel *m_trailing = nullptr;
};

PopupMenuChrome::PopupMenuChrome(qreal width, int rowCount, int highlightedIndex, QList<PopupHint> hints,
                                 std::optional<QString> trailingHint, QList<QWidget *> rows, QWidget *parent)
    : QWidget(parent), m_width(width), m_rowCount(rowCount), m_highlightedIndex(highlightedIndex)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The editor beneath shows the text cursor; over the popup it is the arrow.
    setCursor(Qt::ArrowCursor);

    m_popup = new QWidget(this);
    m_popup->setFixedWidth(int(std::round(width)));
    m_material = new VisualEffectBackground(VisualEffectBackground::Material::popover,
                                            VisualEffectBackground::BlendingMode::withinWindow,
                                            VisualEffectBackground::State::followsWindowActiveState, m_popup);
    m_material->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(m_popup);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_scroll = new QScrollArea(m_popup);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The thumb stands in for the scroll bar, which would take room from the rows here.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(int(listPadding), int(listPadding), int(listPadding), int(listPadding));
    m_listLayout->setSpacing(0);
    // Stays the last item: setRows inserts its rows before it.
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_list);
    // The scroll area makes its widget fill itself; the material shows through instead.
    m_list->setAutoFillBackground(false);
    column->addWidget(m_scroll);

    // Without hints there is neither divider nor footer, and a trailing text is not shown either.
    if (!hints.isEmpty()) {
        m_divider = new QWidget(m_popup);
        m_divider->setFixedHeight(1);
        m_divider->setAutoFillBackground(true);
        QPalette dividerPalette = m_divider->palette();
        dividerPalette.setColor(QPalette::Window, ZanthTheme::dividerColor().resolved());
        m_divider->setPalette(dividerPalette);
        column->addWidget(m_divider);

        auto *bar = new HintBar(m_popup);
        for (const PopupHint &hint : hints) {
            auto *label = new HintLabel(hint, bar);
            bar->add(plainLabel(hint.key, Font::systemFont(hintSize, QFont::DemiBold), ZanthTheme::textSecondary(), bar), label);
            m_hintLabels.append(label);
        }
        if (trailingHint)
            bar->setTrailing(plainLabel(*trailingHint, Font::systemFont(hintSize), ZanthTheme::textSecondary(), bar));
        m_footer = bar;
        column->addWidget(m_footer);
    }

    // The thumb is a child of the popup and is clipped by its mask; the border is a child of the
    // outer widget, so the mask does not cut its antialiased edge.
    m_thumb = new Thumb(m_popup);
    m_border = new Border(this);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(PanelShadow::margins(shadowRadius, shadowOffsetY).toMargins());
    // Ties the widget's size to its layout's size hint, so that the fixed height setRows gives the
    // list resizes the whole chrome.
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->addWidget(m_popup);
    // Has to come last, since it uses the list layout, the scroll area, the thumb, the material
    // and the border.
    setRows(rowCount, std::move(rows));
}

qreal PopupMenuChrome::listHeight(int rowCount)
{
    // An empty list is still one row high, and beyond visibleRows the height stops growing and the
    // list scrolls.
    return rowHeight * std::clamp(rowCount, 1, visibleRows) + 2 * listPadding;
}

std::optional<qreal> PopupMenuChrome::thumbHeight(int rowCount)
{
    if (rowCount <= visibleRows)
        return std::nullopt;
    // Shrinks as the rows grow in number, down to 24: 40 rows give 1600 / 40 = 40, while 100 rows
    // give 16, which is raised to 24.
    return std::max(1600.0 / rowCount, 24.0);
}

double PopupMenuChrome::thumbProgress(int rowCount, int highlightedIndex)
{
    // Covers no highlight (-1) and the first row, and keeps the division below from dividing by
    // zero. Otherwise index 5 of 11 rows gives 5 / 10 = 0.5, and an index past the end counts as
    // the last row, giving 1.
    if (highlightedIndex < 1 || rowCount < 2)
        return 0;
    return double(std::min(highlightedIndex, rowCount - 1)) / (rowCount - 1);
}

void PopupMenuChrome::setRows(int rowCount, QList<QWidget *> rows)
{
    for (QWidget *row : std::as_const(m_rows)) {
        m_listLayout->removeWidget(row);
        // Deletion waits for the event loop, so the old row is hidden to keep it from showing
        // among the new ones.
        row->hide();
        row->deleteLater();
    }
    m_rows = std::move(rows);
    m_rowCount = rowCount;
    for (int i = 0; i < m_rows.size(); ++i) {
        // The list now owns the row. Changing the parent hides a widget, which is why it is shown
        // again below.
        m_rows[i]->setParent(m_list);
        m_rows[i]->setFixedHeight(int(rowHeight));
        m_listLayout->insertWidget(i, m_rows[i]);
        m_rows[i]->show();
    }
    m_scroll->setFixedHeight(int(std::round(listHeight(rowCount))));
    m_thumb->setVisible(thumbHeight(rowCount).has_value());
    layoutOverlays();
}

void PopupMenuChrome::swapIn(PopupMenuChrome *&current, PopupMenuChrome *fresh, QWidget *host)
{
    if (current) {
        host->layout()->replaceWidget(current, fresh);
        // The old chrome leaves the host at once but is deleted later, so code still running in it
        // can finish.
        current->hide();
        current->setParent(nullptr);
        current->deleteLater();
    } else {
        host->layout()->addWidget(fresh);
    }
    current = fresh;
    // A new chrome starts at the top; bring the highlighted row into view.
    const int index = fresh->highlightedIndex();
    // Setting the index it already has would return early without scrolling, so it is first
    // cleared to -1, which scrolls nothing.
    fresh->setHighlightedIndex(-1);
    fresh->setHighlightedIndex(index);
}

void PopupMenuChrome::setHighlightedIndex(int index)
{
    if (index == m_highlightedIndex)
        return;
    m_highlightedIndex = index;
    scrollToCentre(index);
    layoutOverlays();
}

void PopupMenuChrome::scrollToCentre(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // Rows just inserted have no final geometry yet. Both layouts are run and the list is made at
    // least as high as its rows need before a row's position is read; otherwise the centre could
    // be that of an unplaced row.
    if (QLayout *l = layout())
        l->activate();
    m_listLayout->activate();
    m_list->resize(m_list->width(), std::max(m_list->height(), m_list->minimumSizeHint().height()));
    const int centre = m_rows[index]->geometry().center().y();
    // The scroll bar is hidden but still holds the position, and limits it to its range: in a
    // viewport 200 high, a row centred at 330 gives 230, while one centred at 50 gives -50 and
    // leaves the list at the top.
    m_scroll->verticalScrollBar()->setValue(centre - m_scroll->viewport()->height() / 2);
}

QRect PopupMenuChrome::popupRect() const
{
    return m_popup->geometry();
}

QRectF PopupMenuChrome::listRect() const
{
    // The scroll area's geometry is relative to the popup; this moves it into the chrome's own
    // coordinates.
    return QRectF(m_scroll->geometry()).translated(m_popup->pos());
}

std::optional<QRectF> PopupMenuChrome::thumbRect() const
{
    const std::optional<qreal> h = thumbHeight(m_rowCount);
    if (!h)
        return std::nullopt;
    const QRectF list = listRect();
    const double p = thumbProgress(m_rowCount, m_highlightedIndex);
    // The track is centred on the list's height, and the thumb travels the track's length less its
    // own: at progress 0 it touches the track's top, at 1 its bottom.
    const qreal top = list.center().y() - trackLength / 2 + (trackLength - *h) * p;
    return QRectF(list.right() - thumbTrailing - thumbWidth, top, thumbWidth, *h);
}

QStringList PopupMenuChrome::shownHintLabels() const
{
    QStringList shown;
    for (const HintLabel *label : m_hintLabels)
        shown.append(label->shownText());
    return shown;
}

void PopupMenuChrome::layoutOverlays()
{
    m_material->setGeometry(m_popup->rect());
    m_material->lower();
    // The mask is made from the popup's current size, so it has to be renewed whenever that
    // changes, or new rows would be cut off.
    m_popup->setMask(PanelShadow::roundedRegion(QRectF(m_popup->rect()), cornerRadius));
    // thumbRect is in the chrome's coordinates, the thumb's geometry in the popup's. Without a
    // thumb the old geometry stays, as setRows has hidden it.
    if (const std::optional<QRectF> thumb = thumbRect())
        m_thumb->setGeometry(thumb->translated(-QPointF(m_popup->pos())).toAlignedRect());
    m_thumb->raise();
    m_border->setGeometry(popupRect());
    m_border->raise();
    update();
}

void PopupMenuChrome::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Settles the popup's geometry first, since the mask, thumb and border are all placed from it.
    if (QLayout *l = layout())
        l->activate();
    layoutOverlays();
}

void PopupMenuChrome::paintEvent(QPaintEvent *)
{
    const QRect popup = popupRect();
    // Corner radius, blur and opacity are the same at each paint, so the size alone decides
    // whether the kept shadow still fits.
    if (m_shadow.isNull() || m_shadowSize != popup.size()) {
        m_shadow = PanelShadow::image(popup.size(), cornerRadius, shadowRadius, shadowOpacity);
        m_shadowSize = popup.size();
    }
    const int pad = PanelShadow::imagePadding(shadowRadius);
    QPainter painter(this);
    painter.drawImage(QPointF(popup.left() - pad, popup.top() - pad + shadowOffsetY), m_shadow);
}
