/*
 * Shows a search field above a list of commands and runs the chosen one against the store. The
 * query lives in the store, not in the field: typing writes it there, and the store's change
 * signal resets the highlight and rebuilds the rows. Return, a click and the arrow keys all work
 * on the same filtered list, which is computed anew from the query whenever it is needed. The
 * highlighted index is therefore a position in that list and must be reset whenever the query
 * changes. Running a command closes the overlay first and acts afterwards.
 */
#include "Tovel/Overlay/CommandPaletteView.h"

#include "Tovel/Overlay/QueryFieldLimit.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Overlay/OverlayFocus.h"
#include "Tovel/Overlay/OverlayFocusProbeView.h"
#include "Tovel/Overlay/OverlayKeys.h"
#include "Tovel/Overlay/OverlayPanelBackground.h"
#include "Tovel/Overlay/OverlayPanelSurface.h"
#include "Tovel/Overlay/OverlayRowList.h"
#include "Tovel/Overlay/SearchPalette.h"
#include "Tovel/ShortcutTable.h"
#include "TovelText/Font.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal rowInset = 6;
constexpr qreal labelPaddingH = 10;
constexpr qreal labelPaddingV = 8;
constexpr qreal iconWidth = 18;
constexpr qreal partSpacing = 10;
constexpr qreal highlightRadius = 8;
constexpr qreal badgePaddingH = 6;
constexpr qreal badgePaddingV = 2;
constexpr qreal badgeRadius = 4;

// Built anew on each call, so whoever asks gets the colours of the present light or dark
// appearance.
SearchPalette currentPalette()
{
    return SearchPalette(SearchPalette::tokens(overlayIsDark()));
}

Font titleFont()
{
    return Font::systemFont(13.5, QFont::Medium);
}

Font badgeFont()
{
    return Font::systemFont(11);
}

// The palette's own trimming: spaces and tabs only.
QString trimmedQuery(const QString &query)
{
    qsizetype start = 0;
    qsizetype end = query.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // The end stops at the start, so a query of blanks alone comes out empty instead of running
    // past the front.
    while (start < end && blank(query.at(start)))
        ++start;
    while (end > start && blank(query.at(end - 1)))
        --end;
    return query.mid(start, end - start);
}

// A command without a shortcut yields no value rather than an empty text, which is how a row knows
// to draw no badge.
std::optional<QString> shortcutText(const QString &command)
{
    const QString text = ShortcutTable::text(command);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Chooses the tab before showing the inspector, so that it opens on the right one. Each setter is
// skipped when the value already holds, and an inspector already showing the tab stays open.
void showInspectorTab(VaultStore &store, VaultStore::InspectorTab tab)
{
    if (store.inspectorTab() != tab)
        store.setInspectorTab(tab);
    if (!store.isInspectorShown())
        store.setIsInspectorShown(true);
}

class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ZanthTheme::dividerColor().resolved()); }
};

} // namespace

CommandPaletteRow::CommandPaletteRow(const QString &title, const QString &symbol, const std::optional<QString> &shortcut,
                                     QWidget *parent)
    : QAbstractButton(parent), m_title(title), m_symbol(symbol), m_shortcut(shortcut)
{
    // A row never takes the focus, so the field keeps receiving keys after a click on the list.
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt reports moves only while a button is held, and hovering could not move
    // the highlight.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
}

void CommandPaletteRow::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

QSize CommandPaletteRow::sizeHint() const
{
    // The taller of the title's line and a 14-point line, plus 8 above and below: a line of 17
    // gives a row 33 high.
    const qreal line = std::max(titleFont().defaultLineHeight(), Font::systemFont(14).defaultLineHeight());
    return QSize(CommandPaletteView::panelWidth, int(std::ceil(line + 2 * labelPaddingV)));
}

// The shortcut's plate, set against the right edge and centred vertically. Its right side lies 6 +
// 10 from the edge, so a row 500 wide ends it at 484, and it grows leftwards with the text.
// Without a shortcut the rectangle is empty, which paintEvent takes as the sign to skip it.
QRectF CommandPaletteRow::badgeRect() const
{
    if (!m_shortcut)
        return {};
    const Font font = badgeFont();
    const qreal w = font.metrics().horizontalAdvance(*m_shortcut) + 2 * badgePaddingH;
    const qreal h = font.defaultLineHeight() + 2 * badgePaddingV;
    const qreal right = width() - rowInset - labelPaddingH;
    return QRectF(right - w, (height() - h) / 2, w, h);
}

// Paints from back to front: the highlight plate, the icon, the title, then the badge. The badge
// is measured before the title is drawn because it decides how much width the title may take.
void CommandPaletteRow::paintEvent(QPaintEvent *)
{
    const SearchPalette palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(rect()).adjusted(rowInset, 0, -rowInset, 0);
    if (m_highlighted) {
        QPainterPath path;
        path.addRoundedRect(plate, highlightRadius, highlightRadius);
        painter.fillPath(path, palette.highlight.color());
    }
    const QColor ink = (m_highlighted ? palette.onHighlight : palette.secondary).color();
    const QColor titleInk = (m_highlighted ? palette.onHighlight : palette.primary).color();
    const qreal iconSize = 14;
    const qreal iconCentre = plate.left() + labelPaddingH + iconWidth / 2;
    SymbolIcon::named(m_symbol).paint(painter, QRectF(iconCentre - iconSize / 2, height() / 2.0 - iconSize / 2, iconSize, iconSize), ink);

    const QRectF badge = badgeRect();
    // With the constants above, the title begins at 6 + 10 + 18 + 10 = 44. It ends 10 before the
    // badge, or 10 inside the plate when there is none.
    const qreal titleLeft = plate.left() + labelPaddingH + iconWidth + partSpacing;
    const qreal titleRight = badge.isEmpty() ? plate.right() - labelPaddingH : badge.left() - partSpacing;
    // A very narrow row could put the right end before the left; the width is then zero instead of
    // negative.
    const QRectF titleArea(titleLeft, 0, std::max<qreal>(0, titleRight - titleLeft), height());
    painter.setFont(titleFont().qfont());
    painter.setPen(titleInk);
    painter.drawText(titleArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     titleFont().metrics().elidedText(m_title, Qt::ElideRight, titleArea.width()));

    if (!badge.isEmpty()) {
        // On a highlighted row the text sits directly on the highlight, without a plate of its
        // own.
        if (!m_highlighted) {
            QPainterPath path;
            path.addRoundedRect(badge, badgeRadius, badgeRadius);
            painter.fillPath(path, palette.selection.color());
        }
        painter.setFont(badgeFont().qfont());
        painter.setPen((m_highlighted ? palette.onHighlightSecondary : palette.secondary).color());
        painter.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, *m_shortcut);
    }
}

void CommandPaletteRow::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // Entering only arms the row; the first move that follows emits the signal and disarms it, so
    // one visit picks the row once at most.
    m_entered = true;
}

void CommandPaletteRow::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_entered = false;
}

void CommandPaletteRow::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractButton::mouseMoveEvent(event);
    // Rows are made afresh under the pointer as the query changes; only a pointer that moves
    // onto a row picks it, so that typing keeps the first row highlighted.
    if (m_entered) {
        m_entered = false;
        emit pointerEntered();
    }
}

QList<CommandPaletteView::Command> CommandPaletteView::commands()
{
    using Tab = VaultStore::InspectorTab;
    // The identifiers are made on every call, so the same command has a different one in each list
    // and they cannot be used to match commands across calls.
    const auto id = [] { return QUuid::createUuid(); };
    return {
        {id(), QStringLiteral("Create daily note"), QStringLiteral("calendar"), shortcutText(QStringLiteral("todaysDailyNote")),
         [](VaultStore &s) { s.openDailyNote(); }},
        {id(), QStringLiteral("Toggle graph panel"), QStringLiteral("point.3.connected.trianglepath.dotted"),
         shortcutText(QStringLiteral("toggleGraph")), [](VaultStore &s) { s.setIsGraphShown(!s.isGraphShown()); }},
        {id(), QStringLiteral("Toggle inspector"), QStringLiteral("sidebar.right"), shortcutText(QStringLiteral("toggleInspector")),
         [](VaultStore &s) { s.setIsInspectorShown(!s.isInspectorShown()); }},
        {id(), QStringLiteral("Open note..."), QStringLiteral("magnifyingglass"), shortcutText(QStringLiteral("openNote")),
         [](VaultStore &s) { s.setOverlay(VaultStore::Overlay::switcher); }},
        // The store's creation takes the first free title and reports a failure, where the
        // vault's own would refuse a taken "Untitled" without a word.
        {id(), QStringLiteral("New note"), QStringLiteral("square.and.pencil"), shortcutText(QStringLiteral("newNote")),
         [](VaultStore &s) {
             // With no vault open there is nowhere to put a note, and the command does nothing.
             if (s.vault())
                 s.createNote(QStringLiteral("Untitled"), QString());
         }},
        {id(), QStringLiteral("Show backlinks"), QStringLiteral("arrow.down.left"), std::nullopt,
         [](VaultStore &s) { showInspectorTab(s, Tab::backlinks); }},
        {id(), QStringLiteral("Show properties"), QStringLiteral("list.bullet.rectangle"), std::nullopt,
         [](VaultStore &s) { showInspectorTab(s, Tab::properties); }},
        {id(), QStringLiteral("Show outline"), QStringLiteral("list.number"), std::nullopt,
         [](VaultStore &s) { showInspectorTab(s, Tab::outline); }},
        {id(), QStringLiteral("Open vault..."), QStringLiteral("folder"), shortcutText(QStringLiteral("openVault")),
         [](VaultStore &s) { s.presentOpenPanel(); }},
    };
}

// Keeps the commands whose title contains the query, ignoring case, in their listed order. "  NOTE
// " becomes "note" and keeps "Create daily note", "Open note..." and "New note". An empty or blank
// query keeps all of them.
QList<CommandPaletteView::Command> CommandPaletteView::matches(const QString &query)
{
    const QString needle = trimmedQuery(query).toLower();
    QList<Command> all = commands();
    if (needle.isEmpty())
        return all;
    QList<Command> kept;
    for (Command &command : all) {
        if (command.title.toLower().contains(needle))
            kept.append(std::move(command));
    }
    return kept;
}

QList<CommandPaletteView::Command> CommandPaletteView::matches() const
{
    return matches(m_store.overlayQuery());
}

CommandPaletteView::CommandPaletteView(VaultStore &store, Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), m_store(store), m_scheduler(scheduler)
{
    auto *content = new QWidget;
    content->setFixedWidth(panelWidth);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(content);
    m_header->setFixedHeight(headerHeight);
    // The callback holds a guarded pointer, since it may be called after the view is gone.
    m_probe = OverlayFieldFocus{[self = QPointer<CommandPaletteView>(this)](bool focused) {
                  if (self)
                      self->focusField(focused);
              }}.makeView(m_header);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(14, 0, 14, 0);
    header->setSpacing(8);
    m_symbol = new QLabel(m_header);
    m_symbol->setFixedSize(18, 18);
    m_symbol->setAlignment(Qt::AlignCenter);
    header->addWidget(m_symbol);
    m_field = new QLineEdit(m_header);
    new QueryFieldLimit(m_field);
    m_field->setPlaceholderText(QStringLiteral("Select a command..."));
    m_field->setFrame(false);
    m_field->setFont(Font::systemFont(16).qfont());
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Takes over a query that was set before the view existed. Setting text in code does not emit
    // textEdited, so nothing is written back to the store.
    m_field->setText(m_store.overlayQuery());
    header->addWidget(m_field, 1);
    m_caption = new QLabel(QStringLiteral("Command palette"), m_header);
    m_caption->setFont(Font::systemFont(11).qfont());
    header->addWidget(m_caption);
    // Placed behind its siblings in the header, so that it does not cover the field.
    m_probe->lower();
    column->addWidget(m_header);
    column->addWidget(new Divider(content));

    m_empty = new QLabel(QStringLiteral("No matching commands"), content);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setFont(Font::systemFont(12).qfont());
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(0, 18, 0, 18);
    column->addWidget(m_empty);

    const OverlayRowList rows = makeOverlayRowList(content);
    m_scroll = rows.scroll;
    m_listWidget = rows.list;
    m_listLayout = rows.rows;
    column->addWidget(m_scroll);

    m_surface = new OverlayPanelSurface(content, cornerRadius, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_surface, 0, Qt::AlignHCenter);
    setAttribute(Qt::WA_TranslucentBackground);

    m_keys = new OverlayKeys(
        this, [this] { m_store.setOverlay(VaultStore::Overlay::none); }, [this] { moveUp(); }, [this] { moveDown(); });
    // Only the user's edits emit textEdited, so the store's update of the field further down
    // cannot loop back here.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { m_store.setOverlayQuery(text); });
    connect(m_field, &QLineEdit::returnPressed, this, &CommandPaletteView::runHighlighted);
    connect(&m_store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        if (prop != VaultStore::Prop::overlayQuery)
            return;
        // While the user types, the field already holds the query. Setting it again would move the
        // cursor to the end, which would disturb an edit in the middle of the text.
        if (m_field->text() != m_store.overlayQuery())
            m_field->setText(m_store.overlayQuery());
        // Must come before the rebuild, which highlights the new rows from this index.
        m_highlightedIndex = 0;
        rebuild();
    });
    applyColours();
    rebuild();
}

void CommandPaletteView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The probe belongs to no layout, so its size has to be set by hand.
    m_probe->setGeometry(m_header->rect());
    // Each showing starts from the first command, wherever the highlight stood before.
    setHighlightedIndex(0);
    OverlayFocus::take(
        [self = QPointer<CommandPaletteView>(this)](bool focused) {
            if (self)
                self->focusField(focused);
        },
        m_scheduler);
}

// A request to take the focus is ignored while the view is hidden, since it can arrive after the
// palette has closed. A request to give it up is always followed.
void CommandPaletteView::focusField(bool focused)
{
    if (focused && isVisible())
        m_field->setFocus(Qt::OtherFocusReason);
    else if (!focused)
        m_field->clearFocus();
}

// Colours are stored in the labels' and the field's palettes, so they have to be set again when
// the appearance changes. The rows look theirs up at each paint.
void CommandPaletteView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColours();
}

void CommandPaletteView::applyColours()
{
    const SearchPalette palette = currentPalette();
    QPalette field = m_field->palette();
    field.setColor(QPalette::Base, Qt::transparent);
    field.setColor(QPalette::Text, palette.primary.color());
    field.setColor(QPalette::Highlight, palette.accentText.color());
    field.setColor(QPalette::HighlightedText, palette.onHighlight.color());
    field.setColor(QPalette::PlaceholderText, palette.secondary.color());
    m_field->setPalette(field);
    for (QLabel *label : {m_caption, m_empty}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, palette.secondary.color());
        label->setPalette(p);
    }
    // The symbol is a finished image in one ink, so a new colour needs a new image. It is drawn at
    // the screen's pixel ratio to stay sharp.
    m_symbol->setPixmap(QPixmap::fromImage(
        SymbolIcon::named(QStringLiteral("command")).image(16, palette.secondary.color(), devicePixelRatioF())));
}

void CommandPaletteView::run(const Command &command)
{
    // Closing first empties the query, so a command that opens the switcher finds it empty.
    const std::function<void(VaultStore &)> action = command.run;
    VaultStore &store = m_store;
    store.setOverlay(VaultStore::Overlay::none);
    if (action)
        action(store);
}

void CommandPaletteView::runHighlighted()
{
    const QList<Command> list = matches();
    // Guards against an index with no command behind it: when nothing matches, the index is still
    // 0 and Return does nothing.
    if (m_highlightedIndex < 0 || m_highlightedIndex >= list.size())
        return;
    run(list.at(m_highlightedIndex));
}

// Steps back one row and wraps from the first to the last: with all nine commands listed, 0 leads
// to 8. An empty list gives 0, as does an index that lies beyond a list grown shorter.
void CommandPaletteView::moveUp()
{
    const int count = int(matches().size());
    int index = 0;
    if (count > 0) {
        const int previous = m_highlightedIndex - 1;
        if (previous < 0)
            index = count - 1;
        else
            index = previous < count ? previous : 0;
    }
    setHighlightedIndex(index);
}

// The mirror of moveUp: the last row leads to the first, so 8 of nine goes to 0, and an empty list
// stays at 0.
void CommandPaletteView::moveDown()
{
    const int count = int(matches().size());
    const int next = m_highlightedIndex + 1;
    setHighlightedIndex(count > 0 && next < count ? next : 0);
}

// The one place that moves the highlight between existing rows, for the keys and the pointer
// alike. An index without a row is stored but highlights nothing and leaves the scroll position
// alone.
void CommandPaletteView::setHighlightedIndex(int index)
{
    m_highlightedIndex = index;
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setHighlighted(i == index);
    if (index >= 0 && index < m_rows.size())
        m_scroll->ensureWidgetVisible(m_rows.at(index), 0, 0);
}

// Replaces all rows with those for the current query, then fits the list, the surface and the view
// to them. It keeps the highlighted index as it is, so callers set that first.
void CommandPaletteView::rebuild()
{
    const QList<Command> list = matches();
    for (CommandPaletteRow *row : std::as_const(m_rows)) {
        m_listLayout->removeWidget(row);
        row->hide();
        // Deletion is deferred because this can run inside a row's own click: running a command
        // closes the overlay, which empties the query and leads back here. Deleting the row at
        // once would destroy it while it is still emitting its signal. It is hidden and out of the
        // layout meanwhile.
        row->deleteLater();
    }
    m_rows.clear();
    for (int i = 0; i < list.size(); ++i) {
        const Command &command = list.at(i);
        auto *row = new CommandPaletteRow(command.title, command.symbol, command.shortcut, m_listWidget);
        row->setHighlighted(i == m_highlightedIndex);
        // The command is captured by value, since the list it comes from ends with this method.
        connect(row, &QAbstractButton::clicked, this, [this, command] { run(command); });
        // The position stays right for the row's whole life, because rows are never moved, only
        // replaced together. Skipping the row already highlighted avoids a needless scroll.
        connect(row, &CommandPaletteRow::pointerEntered, this, [this, i] {
            if (i != m_highlightedIndex)
                setHighlightedIndex(i);
        });
        m_listLayout->insertWidget(i, row);
        // At once: the layout would show it on a later turn, after the list has been measured.
        row->show();
        m_rows.append(row);
    }
    const bool empty = list.isEmpty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    if (!empty) {
        // Makes the layout count the new rows now, so that the height read next is not that of the
        // old list. The list takes the height it needs up to the maximum and scrolls beyond it.
        m_listLayout->activate();
        m_scroll->setFixedHeight(std::min(m_listWidget->sizeHint().height(), listMaximumHeight));
    }
    // Sizes are settled from the inside out, since each container takes its size from what it
    // holds: first the content, then the surface around it, then this view.
    if (QWidget *content = m_surface->content(); content->layout()) {
        content->layout()->activate();
        content->adjustSize();
    }
    m_surface->adjustSize();
    adjustSize();
}
