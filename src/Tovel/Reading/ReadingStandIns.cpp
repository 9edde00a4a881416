/*
 * Builds reading widgets from attributed text and resolves "#fragment" links to the block to
 * scroll to. Prose and table cells both become labels through ReadingRichText::show. A fragment
 * link runs through open(), which asks destination() for a block id, stores it as the request and
 * emits requestChanged(), after which the receiver can read request(). The callout and the
 * disclosure each keep an expanded flag and apply it as the visibility of one child, so the two
 * have to change together.
 */
#include "Tovel/Reading/ReadingStandIns.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Reading/ReadingRichText.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "TovelStore/VaultStore.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ReadingStandIn {

ReadingTextView::ReadingTextView(const AttributedString &text, const Font &font, qreal lineSpacing, const Color &textColor,
                                 Math math, std::function<void(const QUrl &)> onOpen, QWidget *parent)
    : QLabel(parent), m_text(text), m_font(font)
{
    Q_UNUSED(math);
    ReadingRichText::Style style;
    style.font = font;
    style.color = textColor.resolved();
    style.lineSpacing = lineSpacing;
    style.links = true;
    style.linkColor = TovelThemeManager::linkNSColor().resolved();
    ReadingRichText::show(this, text, style, true);
    // Only a link that parses strictly reaches onOpen; a malformed one is dropped, and with an
    // empty onOpen a click does nothing.
    connect(this, &QLabel::linkActivated, this, [onOpen](const QString &link) {
        const QUrl url(link, QUrl::StrictMode);
        if (onOpen && url.isValid())
            onOpen(url);
    });
}

namespace {

// Letters, digits and marks stay; blanks become "-"; everything else goes.
QString slug(const QString &text)
{
    // Blanks are not merged, each gives its own dash: "Plan A & B" becomes "plan-a--b", as the "&"
    // goes and the blanks on both sides of it stay.
    QString out;
    for (const QChar c : text.toLower()) {
        if (c.isLetterOrNumber() || c.isMark() || c == u'-' || c == u'_')
            out += c;
        else if (c.isSpace())
            out += u'-';
    }
    return out;
}

} // namespace


std::optional<int> MarkdownHeadingLinks::destination(const QUrl &url, const QList<MarkdownRenderer::PlacedBlock> &blocks)
{
    const QString written = url.toString();
    if (!written.startsWith(u'#'))
        return std::nullopt;
    // Anchor names and slugs are compared in decoded form, so percent escapes still in the link
    // are undone first.
    const QString fragment = QUrl::fromPercentEncoding(written.mid(1).toUtf8());
    if (fragment.isEmpty())
        return std::nullopt;
    // Explicit anchors win over heading slugs and must match exactly, case included.
    for (const auto &placed : blocks)
        for (const auto &anchor : placed.anchors)
            if (anchor.name == fragment)
                return placed.id;
    // Counts earlier headings by their bare slug so that repeats get a number: three headings
    // "Notes" answer to "notes", "notes-1" and "notes-2". The blocks must come in document order
    // for these numbers to hold.
    QHash<QString, int> seen;
    for (const auto &placed : blocks) {
        const auto *heading = placed.block.as<MarkdownRenderer::Blocks::Heading>();
        if (!heading)
            continue;
        QString key = slug(heading->text.string().trimmed());
        const int count = seen.value(key);
        seen[key] = count + 1;
        if (count > 0)
            key += QLatin1Char('-') + QString::number(count);
        // Slugs are lower case, so the fragment is lowered too: "#Notes-1" finds the second
        // "Notes".
        if (key == fragment.toLower())
            return placed.id;
    }
    return std::nullopt;
}

void MarkdownHeadingLinks::open(const QUrl &url, const Blocks &blocks, const std::function<void(const QUrl &)> &fallback)
{
    if (!url.toString().startsWith(u'#')) {
        if (fallback)
            fallback(url);
        return;
    }
    const std::optional<int> id = destination(url, blocks ? blocks() : QList<MarkdownRenderer::PlacedBlock>());
    // A fragment that names nothing leaves the previous request in place and emits no signal.
    if (!id)
        return;
    // The fresh token makes a second click on the same link unequal to the first request, so a
    // receiver that compares requests still sees a new one.
    m_request = Request{*id, QUuid::createUuid()};
    emit requestChanged();
}

CalloutBlockView::CalloutBlockView(const MarkdownRenderer::Callout &callout,
                                   std::function<QWidget *(const AttributedString &body)> bodyView, bool expanded,
                                   QWidget *parent)
    : QWidget(parent), m_callout(callout), m_expanded(expanded)
{
    auto *stack = new QVBoxLayout(this);
    // The wider left margin keeps the content clear of the 3-pixel bar that paintEvent() draws
    // along that edge.
    stack->setContentsMargins(18, 13, 15, 13);
    stack->setSpacing(8);
    auto *title = new QLabel(callout.title);
    QFont font = Font::systemFont(13, QFont::DemiBold).qfont();
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, callout.kind.tint().resolved());
    title->setPalette(palette);
    m_header = title;
    stack->addWidget(title);
    if (!callout.body.string().isEmpty() && bodyView) {
        m_body = bodyView(callout.body);
        stack->addWidget(m_body);
        // Visibility is set only after the layout has given the body a parent; a widget shown
        // without one would open as its own window.
        m_body->setVisible(m_expanded);
    }
}

void CalloutBlockView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 9, 9);
    painter.fillPath(card, m_callout.kind.fill().resolved());
    // Clipping to the card makes the square-cornered bar follow the card's rounded corners.
    painter.setClipPath(card);
    painter.fillRect(QRectF(0, 0, 3, height()), m_callout.kind.tint().resolved());
}

void CalloutBlockView::mousePressEvent(QMouseEvent *event)
{
    // Only a callout with a body and a stated default state can fold. The clickable zone ends 6
    // pixels under the title, short of the 8-pixel gap: a title 18 high has its bottom at 13 + 18
    // - 1 = 30, so presses above 36 toggle, while the body starts at 39.
    if (m_body && m_callout.openByDefault.has_value() && event->position().y() < m_header->geometry().bottom() + 6) {
        m_expanded = !m_expanded;
        m_body->setVisible(m_expanded);
    }
    // The base class ignores the press, so it also travels on to the parent widget.
    QWidget::mousePressEvent(event);
}

ReferenceDetailsDisclosure::ReferenceDetailsDisclosure(bool isExpanded, QWidget *label, QWidget *content, QWidget *parent)
    : QWidget(parent), m_content(content), m_expanded(isExpanded)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    auto *triangle = new QLabel;
    m_triangle = triangle;
    row->addWidget(triangle, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    stack->addLayout(row);
    stack->addWidget(content);
    // Comes last because it writes to the triangle and shows or hides the content, which by now
    // has its parent.
    setExpanded(isExpanded);
}

void ReferenceDetailsDisclosure::setExpanded(bool expanded)
{
    m_expanded = expanded;
    // The cast holds because the constructor stores a QLabel here and nothing else sets the
    // member.
    static_cast<QLabel *>(m_triangle)->setText(expanded ? QStringLiteral("\u25BE") : QStringLiteral("\u25B8"));
    m_content->setVisible(expanded);
}

void ReferenceDetailsDisclosure::mousePressEvent(QMouseEvent *event)
{
    if (!m_content->geometry().contains(event->position().toPoint()))
        setExpanded(!m_expanded);
    QWidget::mousePressEvent(event);
}

MarkdownTableView::MarkdownTableView(const MarkdownTable &table, const Color &ink, const Font &font, Restyle restyle,
                                     bool allowsRelativeLinks, LinkedCell linkedCell, QWidget *parent)
    : QWidget(parent)
{
    Q_UNUSED(linkedCell);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(6);
    // Links stay off in this style, so link runs in cells appear as plain text.
    ReadingRichText::Style style;
    style.font = font;
    style.color = ink.resolved();
    const auto cell = [&](const QString &source, bool header, int row, int column) {
        AttributedString text = MarkdownRenderer::tableCell(source, allowsRelativeLinks);
        if (restyle)
            text = restyle(text);
        // Each cell changes its own copy, so the header's weight does not carry over to the body
        // cells.
        ReadingRichText::Style own = style;
        if (header)
            own.font = font.withWeight(QFont::DemiBold);
        auto *label = new QLabel;
        ReadingRichText::show(label, text, own, true);
        grid->addWidget(label, row, column);
    };
    for (qsizetype c = 0; c < table.header.size(); ++c)
        cell(table.header.at(c), true, 0, int(c));
    // Grid row 0 belongs to the header, so body row r lands in grid row r + 1. Rows may differ in
    // length: a short one leaves grid cells empty, a long one adds columns.
    for (qsizetype r = 0; r < table.rows.size(); ++r)
        for (qsizetype c = 0; c < table.rows.at(r).size(); ++c)
            cell(table.rows.at(r).at(c), false, int(r) + 1, int(c));
}

} // namespace ReadingStandIn
