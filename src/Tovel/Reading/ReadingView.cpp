#include "Tovel/Reading/ReadingView.h"

#include "Shared/MarkdownReading/MarkdownHeadingLinks.h"
#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/WritingAids/EditorFocusPresentation.h"
#include "Tovel/Editor/PropertiesCardView.h"
#include "Tovel/Editor/TovelTextWidth.h"
#include "Tovel/Reading/ReadingBlockViews.h"
#include "Tovel/Reading/ReadingLazyColumn.h"
#include "Tovel/Reading/ReadingTypography.h"
#include "Tovel/Reading/ReadingWidgets.h"
#include "Tovel/TovelEditorFont.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelEditorKit/ReadModeRichCopy.h"
#include "TovelText/TextView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

using namespace MarkdownRenderer;

namespace {

constexpr int sidePadding = 40;
constexpr int topPadding = 52;
constexpr int bottomPadding = 120;
constexpr int cardInset = 20;

// The preferences whose change draws the page anew.
const QStringList &observedKeys()
{
    static const QStringList keys{QStringLiteral("TovelEditorFace"), QStringLiteral("TovelReaderFace"),
                                  QStringLiteral("TovelEditorFontFamily"), QStringLiteral("TovelEditorFontSize"),
                                  QStringLiteral("TovelTextWidth"), ReadingView::showPropertiesCardKey,
                                  // The diagrams' colours and the reading line spacing.
                                  QStringLiteral("TovelTheme"), QStringLiteral("TovelSpacingDensity")};
    return keys;
}

// Takes a widget off the page now and deletes it later: a row may go while its own button is
// still handling the click that changed the note.
void discard(QWidget *widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

bool isListKind(const Block &block)
{
    return block.as<Blocks::ListItem>() || block.as<Blocks::OrderedItem>() || block.as<Blocks::Task>();
}

// One top-level row: the block's view under its extra space after a list run.
ReadingBlockBox *pageRow(const Block *previous, const Block &block, const ReadingContext &context)
{
    ReadingBlockBox *row = readingBlockView(block, false, false, context);
    row->setLeadingGap(int(ReadingView::gapAfterListRun(previous, block)));
    return row;
}

int estimatedHeight(const Block &block, int width, qreal fontSize)
{
    const qreal line = fontSize * 1.6;
    const auto lines = [&](const AttributedString &text) {
        const qreal perLine = std::max<qreal>(1, width / (fontSize * 0.5));
        return std::max<qreal>(1, std::ceil(text.length() / perLine));
    };
    qreal height = 0;
    if (const auto *h = block.as<Blocks::Heading>())
        height = 34 + fontSize * 1.8 * lines(h->text);
    else if (const auto *p = block.as<Blocks::Paragraph>())
        height = line * lines(p->text);
    else if (const auto *i = block.as<Blocks::ListItem>())
        height = line * lines(i->text);
    else if (const auto *o = block.as<Blocks::OrderedItem>())
        height = line * lines(o->text);
    else if (const auto *t = block.as<Blocks::Task>())
        height = line * lines(t->text);
    else if (const auto *c = block.as<Blocks::CodeBlock>())
        height = 24 + 17 * (c->code.count(u'\n') + 1);
    else if (const auto *t = block.as<Blocks::Table>())
        height = (line + 12) * qreal(t->table.rows.size() + (t->table.header.isEmpty() ? 0 : 1));
    else
        height = 3 * line;
    return int(height + ReadingTypography::bottomGap(block));
}

} // namespace

// The scroll area's page: the card painted behind the padded column.
class ReadingPage : public QWidget {
public:
    explicit ReadingPage(QWidget *parent) : QWidget(parent) {}
    QRectF card;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        const QRect exposed = event->rect();
        // Where the card's ends are out of reach, every line of the exposed part is alike: one
        // band is drawn and repeated down the screen, not every soft edge of a screen-tall card.
        if (!card.isEmpty() && card.top() < exposed.top() - reach - bandHeight && card.bottom() > exposed.bottom() + reach + bandHeight) {
            painter.drawTiledPixmap(QRect(0, exposed.top(), width(), exposed.height()), band(), QPointF(0, exposed.top()));
            return;
        }
        paintCard(painter, exposed, card);
    }

private:
    // How far past the exposed part the card's outline is drawn: beyond the shadow's spread.
    static constexpr qreal reach = 64;
    static constexpr int bandHeight = 16;

    static void paintCard(QPainter &painter, const QRect &exposed, const QRectF &card)
    {
        painter.setClipRect(exposed);
        painter.fillRect(exposed, ZanthTheme::windowBg().resolved());
        if (card.isEmpty())
            return;
        painter.setRenderHint(QPainter::Antialiasing);
        // The card of a long note is many screens tall, and filling its soft edges costs with the
        // length of the outline: ends out of sight by more than the shadow's reach are cut off.
        QRectF shown = card;
        shown.setTop(std::max(card.top(), exposed.top() - reach));
        shown.setBottom(std::min(card.bottom(), exposed.bottom() + reach));
        if (shown.height() <= 0)
            shown = card;
        QPainterPath path;
        path.addRoundedRect(shown, 10, 10);
        const QColor canvas = ZanthTheme::canvasBg().resolved();
        // The shadow: black at 0.1, 14 points soft, 4 points down. Under an opaque card only its
        // edge shows, so the screen of card between is left to the card's own fill.
        painter.save();
        if (canvas.alpha() == 255)
            painter.setClipRegion(QRegion(exposed) - QRegion(shown.adjusted(10, 10, -10, -10).toAlignedRect()));
        for (int step = 14; step > 0; step -= 2) {
            QPainterPath blur;
            blur.addRoundedRect(shown.translated(0, 4).adjusted(-step / 2.0, -step / 2.0, step / 2.0, step / 2.0), 10 + step / 2.0,
                                10 + step / 2.0);
            painter.fillPath(blur, QColor(0, 0, 0, int(255 * 0.1 / 7 * (14 - step + 2) / 14.0 * 2)));
        }
        painter.restore();
        painter.fillPath(path, canvas);
        QColor stroke = ZanthTheme::dividerColor().resolved();
        stroke.setAlphaF(stroke.alphaF() * 0.6);
        painter.setPen(QPen(stroke, 1));
        painter.drawRoundedRect(shown.adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
    }

    // A band of the card's middle, as paintCard() draws it there, kept while the width, the card's
    // sides, the colours and the screen's pixel ratio stay.
    const QPixmap &band()
    {
        const qreal ratio = devicePixelRatioF();
        const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                                .arg(width())
                                .arg(card.left())
                                .arg(card.right())
                                .arg(ratio)
                                .arg(ZanthTheme::windowBg().resolved().rgba())
                                .arg(ZanthTheme::canvasBg().resolved().rgba())
                                .arg(ZanthTheme::dividerColor().resolved().rgba());
        if (key != m_bandKey) {
            m_bandKey = key;
            m_band = QPixmap(QSize(width(), bandHeight) * ratio);
            m_band.setDevicePixelRatio(ratio);
            m_band.fill(Qt::transparent);
            QPainter painter(&m_band);
            // Drawn as the band at the middle of a card far taller than the screen.
            const qreal middle = 4 * reach;
            painter.translate(0, -middle);
            paintCard(painter, QRect(0, int(middle), width(), bandHeight), QRectF(card.left(), 0, card.width(), 2 * middle + bandHeight));
        }
        return m_band;
    }

    QPixmap m_band;
    QString m_bandKey;
};

ReadingView::ReadingView(VaultStore &store, const TovelNote &note, std::function<QString()> copySource, QWidget *parent)
    : QWidget(parent), m_store(&store), m_note(note), m_copySource(std::move(copySource)),
      m_router(store, [this] { return m_note; })
{
    m_headingLinks = new MarkdownHeadingLinks(this);
    connect(m_headingLinks, &MarkdownHeadingLinks::requestChanged, this, [this] {
        if (const auto &request = m_headingLinks->request())
            scrollToBlock(request->blockID);
    });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(false);
    outer->addWidget(m_scroll);

    m_page = new ReadingPage(nullptr);
    // Growing or shrinking with the column's rows, the page paints only what it uncovers; the
    // card's bottom edge is painted again by relayout().
    m_page->setAttribute(Qt::WA_StaticContents);
    m_content = new QWidget(m_page);
    // The column paints nothing of its own: growing or shrinking as rows take their heights, it
    // leaves the rows that stay in place alone.
    m_content->setAttribute(Qt::WA_StaticContents);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);

    m_header = new QWidget;
    auto *headerRows = new QVBoxLayout(m_header);
    headerRows->setContentsMargins(0, 0, 0, 14);
    headerRows->setSpacing(10);
    m_pathLabel = new QLabel(m_note.relativePath);
    m_pathLabel->setTextFormat(Qt::PlainText);
    m_pathLabel->setAccessibleName(QStringLiteral("Note path"));
    tovelDocumentPathStyle(m_pathLabel);
    m_titleLabel = new QLabel(QFileInfo(m_note.fileUrl).completeBaseName());
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setToolTip(m_note.relativePath);
    tovelDocumentTitleStyle(m_titleLabel);
    headerRows->addWidget(m_pathLabel);
    headerRows->addWidget(m_titleLabel);
    m_contentLayout->addWidget(m_header);

    m_scroll->setWidget(m_page);
    // The page scrolls by the keys once the view has them.
    setFocusProxy(m_scroll);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_inRelayout && isVisible() && realizeRowsTo(m_content->width(), realizedExtent(value)))
            relayout();
    });
    // Shown once placed: shown earlier, it would lay every row out at a widget's default width.
    m_content->hide();
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->installEventFilter(this);
    m_content->installEventFilter(this);

    connect(&store, &VaultStore::changed, this, &ReadingView::storeChanged);
    connect(&store.defaults(), &Preferences::changed, this, &ReadingView::preferenceChanged);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusChanged(now); });
    const QPointer<ReadingView> self(this);
    ReadModeRichCopy::attach(this, [self] { return self ? self->readModeCopyText() : QString(); });

    refreshChrome();
    rebuildRows(true);
}

ReadingView::~ReadingView() = default;

ReadingContext ReadingView::context() const
{
    ReadingContext context;
    context.store = m_store.data();
    context.defaults = m_store ? &m_store->defaults() : nullptr;
    QPointer<const ReadingView> self(this);
    context.note = [self] { return self ? self->m_note : TovelNote(); };
    context.open = [self](const QUrl &url) {
        if (self)
            const_cast<ReadingView *>(self.data())->handle(url);
    };
    context.dark = Color::currentAppearance() == Appearance::dark;
    return context;
}

QList<PlacedBlock> ReadingView::blocks() const
{
    return placedBlocks(m_note.body);
}

qreal ReadingView::measure() const
{
    const Preferences &defaults = m_store->defaults();
    const ReadingTypography::PageFace face = ReadingTypography::pageFace(defaults);
    return TovelTextWidth::measure(face.face, face.family, ReadingTypography::editorSize(defaults), defaults);
}

qreal ReadingView::gapAfterListRun(const Block *previous, const Block &next)
{
    if (next.as<Blocks::Heading>() || !previous)
        return 0;
    if ((previous->as<Blocks::ListItem>() || previous->as<Blocks::OrderedItem>()) && !isListKind(next))
        return 11;
    if (previous->as<Blocks::Task>() && !isListKind(next))
        return 14;
    return 0;
}

std::optional<int> ReadingView::outlineDestination(const std::optional<VaultStore::OutlineTarget> &target,
                                                   const QString &noteID, const QList<PlacedBlock> &blocks)
{
    if (!target || !target->noteID || *target->noteID != noteID)
        return std::nullopt;
    QList<const PlacedBlock *> headings;
    for (const PlacedBlock &placed : blocks)
        if (placed.block.as<Blocks::Heading>())
            headings.append(&placed);
    if (target->headingIndex) {
        const int index = *target->headingIndex;
        if (index < 0 || index >= headings.size())
            return std::nullopt;
        return headings.at(index)->id;
    }
    for (const PlacedBlock *placed : headings)
        if (placed->block.as<Blocks::Heading>()->text.string() == target->heading)
            return placed->id;
    return std::nullopt;
}

void ReadingView::handle(const QUrl &url)
{
    QPointer<ReadingView> self(this);
    m_headingLinks->open(
        url, [self] { return self ? self->blocks() : QList<PlacedBlock>(); },
        [self](const QUrl &other) {
            if (self)
                self->handleExternalLink(other);
        });
}

void ReadingView::handleExternalLink(const QUrl &url) const
{
    m_router.handleExternalLink(url);
}

void ReadingView::setKeyboardModifiers(ReadingLinkRouter::Modifiers modifiers)
{
    m_router = ReadingLinkRouter(*m_store, [this] { return m_note; }, std::move(modifiers));
}

QWidget *ReadingView::page() const
{
    return m_page;
}

QWidget *ReadingView::propertiesCardRow() const
{
    return m_cardRow;
}

QRectF ReadingView::cardRect() const
{
    return m_page->card;
}

int ReadingView::builtRowCount() const
{
    if (m_lazy)
        return m_lazy->builtCount();
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](QWidget *row) { return row != nullptr; }));
}

void ReadingView::refreshChrome()
{
    m_paintWholePage = true;
    const bool focusing = m_store && m_store->isFocusing();
    m_header->setVisible(EditorFocusPresentation::shows(focusing));
    const bool showCard = m_store->defaults().boolValue(showPropertiesCardKey).value_or(true);
    const bool wantsCard = EditorFocusPresentation::shows(showCard, focusing) && !m_note.frontmatter.isEmpty();
    if (wantsCard && !m_cardRow) {
        m_cardRow = new QWidget;
        auto *rows = new QVBoxLayout(m_cardRow);
        rows->setContentsMargins(0, 0, 0, 20);
        rows->addWidget(new PropertiesCardView(*m_store, m_note, false));
        m_contentLayout->insertWidget(1, m_cardRow);
    } else if (!wantsCard && m_cardRow) {
        m_contentLayout->removeWidget(m_cardRow);
        discard(m_cardRow);
        m_cardRow = nullptr;
    }
    scheduleRelayout();
}

void ReadingView::rebuildRows(bool force)
{
    m_paintWholePage = true;
    const QList<PlacedBlock> placed = blocks();
    if (!force && m_built && m_builtBody == m_note.body)
        return;
    const bool lazy = placed.size() > eagerLimit;
    const ReadingContext ctx = context();

    if (force || lazy || m_lazy) {
        // A new column: every row made anew.
        if (m_column) {
            m_contentLayout->removeWidget(m_column);
            discard(m_column);
        }
        m_column = nullptr;
        m_lazy = nullptr;
        m_rows.clear();
        m_rowBlocks.clear();
        ++m_rowBuilds;
    }

    if (lazy) {
        const qreal fontSize = ReadingTypography::readingFont(*ctx.defaults).pointSize();
        auto make = [placed, ctx](int index) -> QWidget * {
            return pageRow(index > 0 ? &placed.at(index - 1).block : nullptr, placed.at(index).block, ctx);
        };
        auto estimate = [placed, fontSize](int index, int width) {
            const Block *previous = index > 0 ? &placed.at(index - 1).block : nullptr;
            return estimatedHeight(placed.at(index).block, width, fontSize) + int(gapAfterListRun(previous, placed.at(index).block));
        };
        m_lazy = new ReadingLazyColumn(m_scroll, int(placed.size()), make, estimate);
        m_column = m_lazy;
        connect(m_lazy, &ReadingLazyColumn::heightChanged, this, &ReadingView::scheduleRelayout);
        m_contentLayout->addWidget(m_column);
    } else {
        if (!m_column) {
            m_column = new ReadingContainer;
            m_column->setAttribute(Qt::WA_StaticContents);
            auto *rows = new QVBoxLayout(m_column);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
            m_contentLayout->addWidget(m_column);
        }
        auto *rows = static_cast<QVBoxLayout *>(m_column->layout());
        const qreal fontSize = ReadingTypography::readingFont(*ctx.defaults).pointSize();
        ReadingContext waiting = ctx;
        waiting.holdText = true;
        QList<QWidget *> kept(placed.size(), nullptr);
        QList<Block> keptBlocks;
        int made = 0;
        // Rows whose block is unchanged stay, with their fold state; the others are made anew.
        for (qsizetype i = 0; i < placed.size(); ++i) {
            const Block &block = placed.at(i).block;
            const Block *previous = i > 0 ? &placed.at(i - 1).block : nullptr;
            if (i < m_rows.size() && m_rows.at(i) && m_rowBlocks.at(i) == block) {
                kept[i] = m_rows.at(i);
                m_rows[i] = nullptr;
                static_cast<ReadingBlockBox *>(kept[i])->setLeadingGap(int(gapAfterListRun(previous, block)));
            } else {
                ReadingBlockBox *row = pageRow(previous, block, waiting);
                const int gap = int(gapAfterListRun(previous, block));
                row->deferContent([block, gap, fontSize](int width) { return estimatedHeight(block, width, fontSize) + gap; });
                kept[i] = row;
                ++made;
            }
            keptBlocks.append(block);
        }
        for (QWidget *old : std::as_const(m_rows)) {
            if (old) {
                rows->removeWidget(old);
                discard(old);
            }
        }
        // Put the rows in order, moving only those not already in place.
        for (qsizetype i = 0; i < kept.size(); ++i) {
            if (rows->indexOf(kept.at(i)) == int(i))
                continue;
            if (rows->indexOf(kept.at(i)) >= 0)
                rows->removeWidget(kept.at(i));
            rows->insertWidget(int(i), kept.at(i));
        }
        m_rows = kept;
        m_rowBlocks = keptBlocks;
        if (made > 0) {
            // Every new widget posts itself a polish request, and Qt searches the whole queue of posted
            // events for each widget deleted, or given another layout request, while its request is
            // queued: with a page of rows that is quadratic. The rows are polished when they are shown
            // anyway, so the requests are delivered now, while the queue is short of other work.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
        }
    }
    m_builtBody = m_note.body;
    m_built = true;
    relayout();
    if (m_lazy)
        m_lazy->updateVisible();
}

void ReadingView::storeChanged(VaultStore::Prop prop)
{
    using P = VaultStore::Prop;
    switch (prop) {
    case P::notes:
    case P::notesByID: {
        const auto found = m_store->notesByID().constFind(m_note.id());
        if (found == m_store->notesByID().cend())
            return;
        if (found->body == m_note.body && found->frontmatter == m_note.frontmatter)
            return;
        m_note = *found;
        // The card follows the note by itself, as it does in the editor: the change may be the
        // card's own write, still running, and a card made anew in its place would be a second one
        // while the first would write its stale values back as it loses the focus.
        refreshChrome();
        rebuildRows(false);
        break;
    }
    case P::isFocusing:
        refreshChrome();
        break;
    case P::outlineTarget:
        if (const std::optional<int> id = outlineDestination(m_store->outlineTarget(), m_note.id(), blocks()))
            scrollToBlock(*id);
        break;
    default:
        break;
    }
}

void ReadingView::preferenceChanged(const QString &key)
{
    if (!observedKeys().contains(key))
        return;
    if (key == showPropertiesCardKey) {
        refreshChrome();
        return;
    }
    rebuildRows(true);
}

QWidget *ReadingView::rowForBlock(int id)
{
    if (m_lazy) {
        QWidget *row = m_lazy->row(id);
        relayout(true);
        return row;
    }
    // A row's place depends on every row above it, and the scroll range on all of them.
    if (waitingRowCount() > 0) {
        realizeEveryRow();
        relayout(true);
    }
    return id >= 0 && id < m_rows.size() ? m_rows.at(id) : nullptr;
}

void ReadingView::scrollToBlock(int id)
{
    QWidget *row = rowForBlock(id);
    if (!row)
        return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // In a lazy column the rows built around the target replace estimated heights, which moves it:
    // aim again until it stays.
    for (int pass = 0; pass < (m_lazy ? 4 : 1); ++pass) {
        relayout(true);
        const int rowTop = row->mapTo(m_page, QPoint(0, 0)).y();
        const int target = int(std::round(rowTop + row->height() * 0.2 - m_scroll->viewport()->height() * 0.2));
        const int value = std::clamp(target, bar->minimum(), bar->maximum());
        if (pass > 0 && value == bar->value())
            break;
        bar->setValue(value);
    }
}

void ReadingView::scheduleRelayout()
{
    if (m_relayoutPending)
        return;
    m_relayoutPending = true;
    QTimer::singleShot(0, this, [this] {
        m_relayoutPending = false;
        relayout();
    });
}

void ReadingView::relayout(bool evenHidden)
{
    if (m_inRelayout || (!evenHidden && !isVisible()))
        return;
    m_inRelayout = true;
    const int width = m_scroll->viewport()->width();
    const qreal column = measure();
    const int padded = std::isfinite(column) ? std::min(int(std::round(column)) + 2 * sidePadding, width) : width;
    const int columnWidth = std::max(0, padded - 2 * sidePadding);
    const int x = (width - padded) / 2 + sidePadding;
    // Every row's text is laid out at the width the column has when its layout runs: give it the
    // column's width first, so that happens once and at the right width.
    if (m_content->width() != columnWidth)
        m_content->resize(columnWidth, m_content->height());
    // The rows in view and a little below it are measured now; the others wait.
    realizeRowsTo(columnWidth, realizedExtent());
    m_contentLayout->activate();
    // The column's rows are placed now even when the column kept its size.
    if (m_column && !m_lazy && m_column->layout())
        m_column->layout()->activate();
    const int contentHeight = m_contentLayout->hasHeightForWidth() ? m_contentLayout->totalHeightForWidth(columnWidth)
                                                                   : m_contentLayout->totalSizeHint().height();
    m_page->resize(width, topPadding + contentHeight + bottomPadding);
    m_content->setGeometry(x, topPadding, columnWidth, contentHeight);
    const QRectF card(x - sidePadding, cardInset, padded, topPadding + contentHeight + bottomPadding - 2 * cardInset);
    const QRectF oldCard = std::exchange(m_page->card, card);
    if (std::exchange(m_paintWholePage, false) || oldCard.topLeft() != card.topLeft() || oldCard.width() != card.width()) {
        m_page->update();
    } else if (oldCard != card) {
        // Only the card's bottom moved (rows below the view took their heights): paint its old and
        // new bottom edges with their shadow again, which is usually nothing in view.
        const int reach = 40;
        const int top = int(std::floor(std::min(oldCard.bottom(), card.bottom()))) - reach;
        const int bottom = int(std::ceil(std::max(oldCard.bottom(), card.bottom()))) + reach;
        m_page->update(QRect(0, top, m_page->width(), bottom - top));
    }
    if (m_content->isHidden() && isVisible())
        m_content->show();
    m_inRelayout = false;
    if (waitingRowCount() > 0)
        scheduleRealizing();
}

int ReadingView::waitingRowCount() const
{
    if (m_lazy)
        return 0;
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(),
                             [](QWidget *row) { return row && static_cast<ReadingBlockBox *>(row)->isDeferred(); }));
}

int ReadingView::realizedExtent(std::optional<int> scrolled) const
{
    // The column starts below the page's padding and header, so this reaches a little further.
    const int viewport = m_scroll->viewport()->height();
    return scrolled.value_or(m_scroll->verticalScrollBar()->value()) + viewport + viewport / 4;
}

bool ReadingView::realizeRowsTo(int width, int extent)
{
    if (m_lazy || width <= 0)
        return false;
    bool realized = false;
    int top = 0;
    holdColumnLayout(true);
    for (QWidget *row : std::as_const(m_rows)) {
        auto *box = static_cast<ReadingBlockBox *>(row);
        if (!box)
            continue;
        if (box->isDeferred()) {
            if (top > extent)
                break;
            box->realize();
            realized = true;
        }
        top += box->heightForWidth(width);
    }
    holdColumnLayout(false, realized);
    return realized;
}

void ReadingView::realizeEveryRow()
{
    holdColumnLayout(true);
    bool realized = false;
    for (QWidget *row : std::as_const(m_rows)) {
        if (row && static_cast<ReadingBlockBox *>(row)->isDeferred()) {
            static_cast<ReadingBlockBox *>(row)->realize();
            realized = true;
        }
    }
    holdColumnLayout(false, realized);
}

void ReadingView::holdColumnLayout(bool hold, bool changed)
{
    QLayout *rows = m_column && !m_lazy ? m_column->layout() : nullptr;
    if (!rows)
        return;
    rows->setEnabled(!hold);
    // The page lays the column out again, and with it every row, at the next relayout().
    if (!hold && changed) {
        rows->invalidate();
        m_column->updateGeometry();
    }
}

void ReadingView::scheduleRealizing()
{
    if (m_realizingPending)
        return;
    m_realizingPending = true;
    QTimer::singleShot(0, this, [this] {
        m_realizingPending = false;
        realizeSomeRows();
    });
}

void ReadingView::realizeSomeRows()
{
    // Hidden, the rows wait for the next time the page is laid out on screen.
    if (!isVisible() || waitingRowCount() == 0)
        return;
    // Slices short enough not to hold up input or painting measure the waiting rows, nothing
    // moving on the page meanwhile; then they are all shown in one pass, each moved once.
    constexpr qint64 sliceMs = 8;
    QElapsedTimer clock;
    clock.start();
    const int width = m_content->width();
    bool measuring = false;
    for (QWidget *row : std::as_const(m_rows)) {
        auto *box = static_cast<ReadingBlockBox *>(row);
        if (!box || !box->isDeferred() || box->isMeasuredFor(width))
            continue;
        if (measuring && clock.elapsed() >= sliceMs) {
            scheduleRealizing();
            return;
        }
        box->measureWaiting(width);
        measuring = true;
    }
    // Every waiting row measured, they are shown and the page takes their heights in one pass.
    realizeEveryRow();
    relayout();
}

void ReadingView::focusChanged(QWidget *now)
{
    // The rows' texts are made and remade with the note, so each is watched once it has the
    // focus, the only time its copy key matters; installing again is harmless.
    if (now && isAncestorOf(now))
        now->installEventFilter(this);
}

bool ReadingView::respondToCommand(const QString &command, const QVariant &)
{
    if (command != u"copy:")
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return false;
    if (auto *label = qobject_cast<QLabel *>(focus)) {
        if (!label->hasSelectedText())
            return false;
        // A label has no copy of its own to call: its copy key runs it, putting the selection on
        // the clipboard as rich and plain text. Handed to the label itself, since a key sent the
        // usual way is offered to the shortcuts first and would come straight back here through
        // the Copy item.
        const QKeyCombination keys = QKeySequence(QKeySequence::Copy)[0];
        QKeyEvent press(QEvent::KeyPress, keys.key(), keys.keyboardModifiers());
        static_cast<QObject *>(label)->event(&press);
        return true;
    }
    if (auto *text = qobject_cast<TextView *>(focus)) {
        if (text->selectedRange().length == 0)
            return false;
        text->copy();
        return true;
    }
    return false;
}

namespace {

// Widgets that only show text: the page keys move the page rather than a caret they don't need.
// Fields and pickers in the page keep their own Home and End.
bool onlyShowsText(QObject *watched)
{
    if (qobject_cast<QLabel *>(watched))
        return true;
    auto *text = qobject_cast<TextView *>(watched);
    return text && !text->isEditable();
}

} // namespace

bool ReadingView::scrollByPageKey(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && !(modifiers == Qt::ControlModifier && (key.key() == Qt::Key_Home || key.key() == Qt::Key_End)))
        return false;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    switch (key.key()) {
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return true;
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        return true;
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        return true;
    case Qt::Key_End:
        // Rows built or measured on the way down lengthen the page; follow it to its real end.
        for (int tries = 0; tries < 64; ++tries) {
            const int end = bar->maximum();
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            if (bar->maximum() == end)
                break;
        }
        return true;
    default:
        return false;
    }
}

bool ReadingView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_scroll || (onlyShowsText(watched) && isAncestorOf(static_cast<QWidget *>(watched))))
        && scrollByPageKey(*static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        // The selectable texts claim their copy key for themselves; left unclaimed, it reaches the
        // Edit menu's Copy, which sends "copy:" here and then announces the copy to be upgraded.
        // In a window without that item the key still reaches the text, which copies as before.
        event->ignore();
        return true;
    }
    if (watched == m_scroll->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        relayout();
    else if (watched == m_content && event->type() == QEvent::LayoutRequest)
        scheduleRelayout();
    return QWidget::eventFilter(watched, event);
}
