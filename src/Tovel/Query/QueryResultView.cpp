/*
 * Runs a note query against the store and shows the result as a list, table, board or calendar,
 * followed by a count. Results are kept in one cache shared by all views, valid for a single notes
 * generation and keyed by the query's text. A store change schedules a rebuild for the next turn
 * of the event loop, which fetches the results again and replaces the whole content widget. An
 * edit open in the old table is taken out before that table goes and handed to the new one. The
 * view functions only build widgets; which notes appear is settled beforehand in results().
 */
#include "Tovel/Query/QueryResultView.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Inspector/InspectorWidgets.h"
#include "Tovel/Properties/BorderedBox.h"
#include "Tovel/Query/QueryCacheKey.h"
#include "Tovel/Query/QueryTableRows.h"
#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Query/NoteQueryEngine.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

namespace {

// One instance for the whole process, created on first use, so views with equal queries find each
// other's results.
QueryResultView::Cache &sharedCache()
{
    static QueryResultView::Cache cache;
    return cache;
}

QLabel *text(const QString &string, const QFont &font, std::function<Color()> role)
{
    // Created without a parent; the layout it is added to gives it one and with that its owner.
    return InspectorWidgets::label(string, font, std::move(role), 1, nullptr);
}

// A note's title in the accent colour that hands its link to the view's open action.
class NoteLinkLabel : public QLabel {
public:
    NoteLinkLabel(const QString &title, std::optional<QUrl> url, QueryResultView::OpenAction open)
        : QLabel(title), m_url(std::move(url)), m_open(std::move(open))
    {
        setObjectName(QStringLiteral("QueryNoteLink"));
        // Without this, QLabel would guess the format, and a title that looks like markup would be
        // rendered instead of shown as written.
        setTextFormat(Qt::PlainText);
        setFont(InspectorWidgets::systemFont(12.5));
        bindForeground(this, SystemColors::controlAccent);
        // A title that gives no valid link keeps the normal cursor and does not answer clicks.
        if (m_url)
            setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    const std::optional<QUrl> &url() const { return m_url; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && m_url && m_open && rect().contains(event->position().toPoint()))
            m_open(*m_url);
    }

private:
    std::optional<QUrl> m_url;
    QueryResultView::OpenAction m_open;
};

// A 1-point line in the divider colour across the whole width it is given.
class Rule : public QWidget {
public:
    Rule()
    {
        setObjectName(QStringLiteral("divider"));
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ZanthTheme::dividerColor().resolved()); }
};

QWidget *spanningDivider()
{
    return new Rule;
}

// A sideways strip without scroll bars: horizontal wheel and trackpad motion scroll it, vertical
// motion goes on to the page around it.
class BoardScroller : public QScrollArea {
public:
    BoardScroller()
    {
        setObjectName(QStringLiteral("QueryBoard"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The strip keeps its own size instead of being squeezed into the viewport, and that
        // leaves something to scroll.
        setWidgetResizable(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("background: transparent;"));
    }
    QSize sizeHint() const override
    {
        return widget() ? QSize(widget()->sizeHint().width(), widget()->sizeHint().height()) : QScrollArea::sizeHint();
    }
    // No minimum width, so a board with many columns can be narrower than its strip and does not
    // force the page wider.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        // Devices without pixel-precise scrolling report only the angle delta.
        const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
        // A delta of (-30, 10) counts as sideways and moves the bar 30 to the right. When both
        // parts are equal the event is ignored, and it goes to the parent like vertical motion.
        if (std::abs(delta.x()) > std::abs(delta.y())) {
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
            event->accept();
        } else {
            event->ignore();
        }
    }
};

} // namespace

const QueryResultView::Cache &QueryResultView::cache()
{
    return sharedCache();
}

// The key is made from m_query because the parameter has already been moved from. Members are
// initialised in the order of their declaration, so m_query has to stay declared before m_key.
QueryResultView::QueryResultView(VaultStore &store, NoteQuery query, OpenAction open, QWidget *parent)
    : QWidget(parent), m_store(&store), m_query(std::move(query)), m_key(queryCacheKey(m_query)), m_open(std::move(open)),
      m_stack(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("QueryResultView"));
    m_stack->setContentsMargins(14, 14, 14, 14);
    m_stack->setSpacing(0);
    m_stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    connect(&store, &VaultStore::changed, this, &QueryResultView::storeChanged);
    rebuild();
}

std::optional<QUrl> QueryResultView::noteLink(const QString &title)
{
    // The characters a URL path may hold as they are.
    const QByteArray encoded = QUrl::toPercentEncoding(title, QByteArrayLiteral("!$&'()*+,;=:@/"));
    // The title "A b?c" becomes "A%20b%3Fc". An unescaped "?" or "#" would end the path and cut
    // the title short.
    const QUrl url(QStringLiteral("tovel://note/") + QString::fromLatin1(encoded), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString QueryResultView::columnHeader(const QString &column)
{
    QString header;
    header.reserve(column.size());
    // Only white space starts a new word: "due DATE" becomes "Due Date", but "due-date" becomes
    // "Due-date". Spaces are copied as they are, so the length of runs is kept.
    bool wordStart = true;
    for (const QChar c : column) {
        if (c.isSpace()) {
            header.append(c);
            wordStart = true;
            continue;
        }
        // QChar's case mapping is the locale-free one.
        header.append(wordStart ? c.toUpper() : c.toLower());
        wordStart = false;
    }
    return header;
}

QList<QueryNote> QueryResultView::results()
{
    // Read once, before the query runs, so the lookup and the stored result use the same
    // generation.
    const qint64 generation = m_store->notesGeneration();
    Cache &cache = sharedCache();
    // Entries of another generation are skipped here but not removed; they go when the next miss
    // stores its result.
    if (cache.generation == generation) {
        const auto hit = cache.results.constFind(m_key);
        if (hit != cache.results.constEnd()) {
            m_lastMissed = false;
            return *hit;
        }
    }
    // Remembered for storeChanged(): from here on the result depends on the store's notes and
    // index.
    m_lastMissed = true;
    const QHash<QString, QStringList> &tags = m_store->index().tagsByNoteId();
    QList<QueryNote> notes;
    for (const TovelNote &note : m_store->notes()) {
        // Files ending in .canvas are left out, in whatever case the suffix is written.
        if (QFileInfo(note.relativePath).suffix().toLower() == QLatin1String("canvas"))
            continue;
        // A note without an entry in the tag index gets an empty tag list.
        notes.append(QueryNote(note, tags.value(note.id())));
    }
    QList<QueryNote> found = NoteQueryEngine::run(m_query, notes, QDateTime::currentDateTimeUtc(), QTimeZone::systemTimeZone());
    // The first miss in a new generation empties the cache for every view, so it holds results of
    // one generation only.
    if (cache.generation != generation)
        cache = Cache{generation, {}};
    cache.results.insert(m_key, found);
    return found;
}

void QueryResultView::storeChanged(VaultStore::Prop prop)
{
    using P = VaultStore::Prop;
    // A new generation makes every result stale. Changes to notes or index alone matter only if
    // the last results() call read them; a result taken from the cache did not.
    if (prop == P::notesGeneration || (m_lastMissed && (prop == P::notes || prop == P::index)))
        scheduleRebuild();
}

// Writes from a cell reach the store synchronously; the rebuild waits for the event loop so the
// cell is never deleted inside its own commit.
void QueryResultView::scheduleRebuild()
{
    // Several changes in one turn of the event loop lead to a single rebuild.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a change that arrives during it can schedule another. The
        // timer is tied to this view and does not fire once the view is gone.
        m_rebuildPending = false;
        rebuild();
    });
}

void QueryResultView::rebuild()
{
    m_shown = results();
    // A rebuild can come while a cell is being edited (the note changed elsewhere, or the last
    // commit made a new generation): the new table takes the edit over rather than dropping it.
    std::optional<QueryTableRows::Edit> edit;
    // Must come before the old content is hidden: hiding a focused field takes its focus away, and
    // a cell commits on focus loss. The first build has no content yet, and views other than the
    // table have no rows to find.
    if (auto *rows = m_content ? m_content->findChild<QueryTableRows *>() : nullptr)
        edit = rows->takeEdit();
    if (m_content) {
        // Deletion waits for the event loop, so the old content is taken out of the layout and
        // hidden now; otherwise it would stay visible beside the new one.
        m_stack->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_shown.isEmpty()) {
        auto *empty = text(QStringLiteral("No notes match this query."), InspectorWidgets::systemFont(12), ZanthTheme::textSecondary);
        empty->setObjectName(QStringLiteral("QueryEmpty"));
        empty->setContentsMargins(0, 6, 0, 6);
        column->addWidget(empty);
    } else {
        QWidget *layout = nullptr;
        switch (m_query.view) {
        case NoteQuery::View::list: layout = listView(m_shown); break;
        case NoteQuery::View::board: layout = boardView(m_shown); break;
        case NoteQuery::View::calendar: layout = calendarView(m_shown); break;
        case NoteQuery::View::table: layout = tableView(m_shown); break;
        }
        column->addWidget(layout);
        column->addWidget(countLine(m_shown.size()));
    }
    m_stack->addWidget(m_content);
    m_content->show();
    // Done last, when the new content is in the layout and shown, because a field can take the
    // focus only once it is visible.
    if (auto *rows = edit ? m_content->findChild<QueryTableRows *>() : nullptr)
        rows->resumeEdit(*edit);
    updateGeometry();
}

void QueryResultView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 9, 9);
    painter.fillPath(shape, ZanthTheme::windowBg().withAlpha(0.55).resolved());
    painter.setPen(QPen(ZanthTheme::dividerColor().resolved(), 1));
    // Moved in by half a pixel so that the 1-wide line falls inside the rectangle instead of being
    // clipped at its edge. The radius shrinks by the same half, from 9 to 8.5, to stay parallel to
    // the fill.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8.5, 8.5);
}

QWidget *QueryResultView::countLine(qsizetype count)
{
    const QString line = count == 1 ? QStringLiteral("1 note") : QStringLiteral("%1 notes").arg(count);
    auto *label = text(line, InspectorWidgets::systemFont(10.5), ZanthTheme::textSecondary);
    label->setObjectName(QStringLiteral("QueryCount"));
    label->setContentsMargins(0, 9, 0, 0);
    return label;
}

QWidget *QueryResultView::link(const QueryNote &note)
{
    return new NoteLinkLabel(note.title, noteLink(note.title), m_open);
}

QWidget *QueryResultView::listView(const QList<QueryNote> &notes)
{
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("QueryList"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(5);
    for (const QueryNote &note : notes) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        // Bullet and title differ in font size, 10 against 12.5, so they are aligned on the
        // baseline and not by their boxes.
        line->addWidget(text(QStringLiteral("•"), InspectorWidgets::systemFont(10), ZanthTheme::textSecondary), 0, Qt::AlignBaseline);
        line->addWidget(link(note), 1, Qt::AlignBaseline);
        rows->addWidget(row);
    }
    return list;
}

QWidget *QueryResultView::summaryCell(const QString &column, const QList<QueryNote> &notes)
{
    // The lookup is in lower case, so the column "Status" finds a summary stored under "status". A
    // key stored with capitals would not be found.
    const auto kind = m_query.summaries.constFind(column.toLower());
    const std::optional<QString> summary =
        kind == m_query.summaries.constEnd() ? std::nullopt : NoteQueryEngine::summary(*kind, column, notes);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("QuerySummary"));
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    if (summary) {
        // A count shows its figure without a name; other kinds put theirs in front, as in a label
        // followed by the value. Reading kind is valid here, since a summary exists only if the
        // column was found.
        const QString label = *kind == NoteQuery::Summary::count ? QString() : NoteQuery::rawValue(*kind);
        line->addWidget(text(label, InspectorWidgets::systemFont(10), ZanthTheme::textSecondary), 0, Qt::AlignVCenter);
        QFont figures = InspectorWidgets::systemFont(12, QFont::Medium);
        line->addWidget(text(*summary, figures, ZanthTheme::textPrimary), 0, Qt::AlignVCenter);
    }
    // A column without a summary still returns a box holding only this stretch, so the summary row
    // has a cell under each header.
    line->addStretch(1);
    return box;
}

QWidget *QueryResultView::tableView(const QList<QueryNote> &notes)
{
    // A query that names no columns shows the title alone.
    const QStringList columns = m_query.columns.isEmpty() ? QStringList{QStringLiteral("title")} : m_query.columns;
    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("QueryTable"));
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(QueryTableRows::columnSpacing);
    grid->setVerticalSpacing(QueryTableRows::rowSpacing);
    grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    const auto count = int(columns.size());
    for (int c = 0; c < count; ++c) {
        // Equal stretch, together with headers whose width hint is ignored, gives each column the
        // same share of the width however long its name is. The note rows are one widget across
        // the whole grid, so the spacing constants are taken from its class to keep both in step.
        grid->setColumnStretch(c, 1);
        auto *header = text(columnHeader(columns[c]), InspectorWidgets::systemFont(11, QFont::DemiBold), ZanthTheme::textSecondary);
        header->setObjectName(QStringLiteral("QueryHeader"));
        header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(header, 0, c);
    }
    // Row 0 holds the headers, 1 the divider and 2 the note rows; with summaries, 3 is a second
    // divider and 4 the summary cells.
    int row = 1;
    grid->addWidget(spanningDivider(), row++, 0, 1, count);
    grid->addWidget(new QueryTableRows(*m_store, columns, notes, m_open), row++, 0, 1, count);
    if (!m_query.summaries.isEmpty()) {
        grid->addWidget(spanningDivider(), row++, 0, 1, count);
        for (int c = 0; c < count; ++c)
            grid->addWidget(summaryCell(columns[c], notes), row, c);
    }
    return table;
}

QWidget *QueryResultView::boardView(const QList<QueryNote> &notes)
{
    // Without a group field in the query the notes are grouped by "status", and the notes lacking
    // it go under "No status".
    const QString field = m_query.group.value_or(QStringLiteral("status"));
    auto *strip = new QWidget;
    auto *columns = new QHBoxLayout(strip);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(14);
    for (const NoteQueryEngine::Group &group : NoteQueryEngine::grouped(notes, field)) {
        auto *column = new QWidget;
        column->setObjectName(QStringLiteral("QueryBoardColumn"));
        // A fixed width lets the strip grow with the number of columns: three of them take 3 * 168
        // + 2 * 14 = 532.
        column->setFixedWidth(168);
        auto *cards = new QVBoxLayout(column);
        cards->setContentsMargins(0, 0, 0, 0);
        cards->setSpacing(7);
        const QString title = group.first.value_or(QStringLiteral("No ") + field);
        cards->addWidget(text(title, InspectorWidgets::systemFont(11, QFont::DemiBold), ZanthTheme::textSecondary));
        for (const QueryNote &note : group.second) {
            auto *card = new BorderedBox(ZanthTheme::canvasBg, 6);
            auto *inset = new QVBoxLayout(card);
            inset->setContentsMargins(9, 6, 9, 6);
            inset->addWidget(link(note));
            cards->addWidget(card);
        }
        cards->addStretch(1);
        columns->addWidget(column, 0, Qt::AlignTop);
    }
    // The scroll area does not resize its widget, so the strip has to be given its full size
    // before it is handed over.
    strip->adjustSize();
    auto *board = new BoardScroller;
    board->setWidget(strip);
    // As tall as the tallest column, which leaves nothing to scroll vertically inside the board.
    board->setFixedHeight(strip->sizeHint().height());
    return board;
}

QWidget *QueryResultView::calendarView(const QList<QueryNote> &notes)
{
    const QString field = m_query.dateField.value_or(QStringLiteral("date"));
    const QList<NoteQueryEngine::Group> found = NoteQueryEngine::grouped(notes, field);
    // Keys compare as written, so ISO dates come newest first; the group without a key counts as
    // the empty text and comes last.
    QList<std::pair<QString, qsizetype>> order;
    // Pairs of key and position are sorted, and the groups are copied in that order afterwards.
    // The keys "2024-01-05", none and "2024-02-01" give the positions 2, 0, 1.
    for (qsizetype i = 0; i < found.size(); ++i)
        order.append({found[i].first.value_or(QString()), i});
    // Stable, so a group with an empty key and the group without one, equal in this comparison,
    // keep the order they came in.
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<NoteQueryEngine::Group> groups;
    for (const auto &entry : order)
        groups.append(found[entry.second]);
    auto *calendar = new QWidget;
    calendar->setObjectName(QStringLiteral("QueryCalendar"));
    auto *days = new QVBoxLayout(calendar);
    days->setContentsMargins(0, 0, 0, 0);
    days->setSpacing(10);
    for (const NoteQueryEngine::Group &group : groups) {
        auto *day = new QWidget;
        auto *rows = new QVBoxLayout(day);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(5);
        // Reads the group's own key again, not the sorting text, so only a key that is really
        // absent becomes "No date".
        auto *key = text(group.first.value_or(QStringLiteral("No date")),
                         InspectorWidgets::systemFont(11, QFont::DemiBold, true), SystemColors::controlAccent);
        key->setObjectName(QStringLiteral("QueryDateKey"));
        rows->addWidget(key);
        for (const QueryNote &note : group.second) {
            QWidget *title = link(note);
            // Indents the titles under their date. The margin belongs to the label, so the
            // indented strip answers clicks too.
            title->setContentsMargins(10, 0, 0, 0);
            rows->addWidget(title);
        }
        days->addWidget(day);
    }
    return calendar;
}
