/*
 * Shows one note's backlinks, outgoing links, tags, properties or outline in a fixed-width side
 * panel. The store holds the state: a click on a row or a tab calls into the store, and the
 * store's changed signal leads back to refresh. There shownState lists what the current tab would
 * display, and rebuild replaces the whole column if that list differs from the one last built. The
 * tab functions fill the new column from top to bottom and keep no pointers to their rows, so
 * nothing is updated in place.
 */
#include "Tovel/Inspector/NoteInspectorView.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/MenuTitle.h"
#include "Shared/UIComponents/SymbolView.h"
#include "Tovel/Inspector/InspectorWidgets.h"
#include "Tovel/Inspector/NoteInspectorModel.h"
#include "Tovel/Inspector/NotePreview.h"
#include "Tovel/Panels/TovelIconSegments.h"
#include "Tovel/Panels/TovelPanelGroup.h"
#include "Tovel/Panels/TovelPanelRow.h"
#include "Tovel/Panels/TovelPanelSectionTitle.h"
#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Markdown/BacklinkQuote.h"
#include "TovelCore/Markdown/MarkdownOutline.h"
#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Vault/FrontmatterCodec.h"
#include "TovelCore/Vault/PropertyKind.h"
#include "TovelCore/Vault/Vault.h"
#include "TovelText/SystemFonts.h"

#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using InspectorWidgets::systemFont;
using InspectorWidgets::fittedLabel;

namespace {

// This inset and the key width below also enter the chip column sum in propertyValue, so a change
// here moves the number of chip columns too.
constexpr int contentInset = 12;
constexpr int propertyKeyWidth = 104;
constexpr int chipMinimumWidth = 54;
constexpr int chipSpacing = 4;

// The rounded, tinted box behind the shared-title notice.
class NoticeBox : public QWidget {
public:
    explicit NoticeBox(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 7, 7);
        p.fillPath(path, InspectorWidgets::warning().withAlpha(0.1).resolved());
    }
};

// A link value: one line in the accent colour, cut with an ellipsis where the panel ends.
class LinkValueButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // The least width is that of a single ellipsis, so a layout may shrink the button below its
    // text. With the stock hint a long link would hold its full width.
    QSize minimumSizeHint() const override
    {
        return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)), QPushButton::minimumSizeHint().height());
    }

protected:
    // Draws the text itself, without the base class, because a stock button does not elide. The
    // cut follows the current width, so it is worked out again with each paint.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(ZanthTheme::tovelAccent().resolved());
        painter.drawText(rect(), int(Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine),
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

QWidget *emptyText(const QString &text, QWidget *parent)
{
    QLabel *l = fittedLabel(text, ZanthTheme::captionFont().qfont(), ZanthTheme::textSecondary, 0, parent);
    l->setObjectName(QStringLiteral("emptyState"));
    return l;
}

TovelPanelSectionTitle *section(const QString &title, qsizetype count, QWidget *parent)
{
    return new TovelPanelSectionTitle(title, count, parent);
}

// A row keeps its minimum height in the card even when its layout reports no height for a width
// (rows whose labels do not wrap): the card lays its rows out by height for width.
TovelPanelRow *added(TovelPanelGroup *group, TovelPanelRow *row)
{
    row->setMinimumHeight(int(TovelPanelRow::minimumHeight));
    group->addContent(row);
    return row;
}

// Space above a later section title, on top of the column's own spacing.
void addSectionGap(QVBoxLayout *column) { column->addSpacing(6); }

} // namespace

const QList<NoteInspectorView::Tab> &NoteInspectorView::tabs()
{
    using T = VaultStore::InspectorTab;
    // Built once, on first use. The order here is the order in which the picker is given its
    // segments.
    static const QList<Tab> table = {
        {T::backlinks, QStringLiteral("arrow.down.left"), QStringLiteral("Backlinks")},
        {T::outgoing, QStringLiteral("arrow.up.right"), QStringLiteral("Outgoing Links")},
        {T::tags, QStringLiteral("tag"), QStringLiteral("Tags")},
        {T::properties, QStringLiteral("list.bullet.rectangle"), QStringLiteral("Properties")},
        {T::outline, QStringLiteral("list.number"), QStringLiteral("Outline")},
    };
    return table;
}

// The store is held by reference and has to outlive this view. The note is a copy taken at
// construction: it supplies the id for later lookups and stands in when the store no longer has
// that id.
NoteInspectorView::NoteInspectorView(VaultStore &store, const TovelNote &note, QWidget *parent)
    : QWidget(parent), m_store(store), m_note(note)
{
    setFixedWidth(panelWidth);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    QList<TovelIconSegments::Item> items;
    for (const Tab &tab : tabs())
        items.append({QVariant(int(tab.tab)), tab.symbol, tab.label});
    m_picker = new TovelIconSegments(items, QVariant(int(store.inspectorTab())), QStringLiteral("Inspector"), this);
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(12, 12, 12, 12);
    pickerRow->addWidget(m_picker);
    stack->addLayout(pickerRow);
    // Only writes the choice to the store. The column changes when the store announces
    // inspectorTab, so a tab picked here and one set from elsewhere take the same path.
    connect(m_picker, &TovelIconSegments::selectionChanged, this, [this](const QVariant &value) {
        m_store.setInspectorTab(VaultStore::InspectorTab(VaultStore::InspectorTab::Case(value.toInt())));
    });

    m_scroll = new QScrollArea(this);
    // The content follows the width of the viewport. Together with the horizontal scroll bar being
    // off, this makes labels wrap or elide instead of running out of sight.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    stack->addWidget(m_scroll, 1);

    // Connected after the picker and the scroll area exist, because the handler uses both. Passing
    // this as the context ends the connection when the view is destroyed.
    connect(&store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        using Prop = VaultStore::Prop;
        switch (prop) {
        case Prop::notes:
        case Prop::notesByID:
        case Prop::notesGeneration:
            // A board's own save renames nothing and links nothing anew until the index built
            // after it arrives, which refreshes the panel itself.
            if (m_store.boardSaveBeingAnnounced())
                break;
            refresh();
            break;
        // One edit may raise several of these in a row. That stays cheap in widgets, since refresh
        // compares states and rebuilds only on a real difference.
        case Prop::index:
        case Prop::mentionsRevision:
        case Prop::vault:
        case Prop::isInspectorShown:
            refresh();
            break;
        case Prop::inspectorTab:
            // The tab may have been changed outside the picker, so its selection is brought in
            // line before the column is.
            m_picker->setSelection(QVariant(int(m_store.inspectorTab())));
            refresh();
            break;
        default:
            break;
        }
    });
    // The first build. If the inspector is hidden at this point nothing is made, and the
    // isInspectorShown change brings it about later.
    refresh();
}

TovelNote NoteInspectorView::note() const
{
    // Looks the note up afresh by id, so body, tags and frontmatter are those now loaded. Callers
    // take the result by value and can keep it through changes in the store.
    return m_store.notesByID().value(m_note.id(), m_note);
}

void NoteInspectorView::refresh()
{
    // Hidden, it builds nothing; shown again, it compares with what it showed last.
    if (!m_store.isInspectorShown())
        return;
    QStringList state = shownState();
    // The check on m_content lets the very first build through, when there is no earlier state to
    // compare with.
    if (m_content && state == m_builtState)
        return;
    m_builtState = std::move(state);
    rebuild();
}

namespace {

// What a row shows of a note, including its text for the preview the row opens on hover.
void appendRowState(QStringList &state, const TovelNote &note, const std::optional<QString> &quote)
{
    // A hash of the body and frontmatter stands in for the texts, so the state stays short however
    // long the notes are. A missing quote counts as an empty one, which keeps the number of
    // entries per note at four.
    state << note.id() << note.title() << quote.value_or(QString())
          << QString::number(qHash(note.body) ^ qHash(note.frontmatterRaw.value_or(QString())));
}

} // namespace

// Flattens what the current tab displays into a list of strings that can be compared in one step.
// Whatever a tab function draws, or hands to a click, has to be represented here as well: a value
// left out could change without the panel being rebuilt.
QStringList NoteInspectorView::shownState()
{
    const TovelNote current = note();
    const NoteIndex &index = m_store.index();
    // The tab number comes first, so two tabs never compare equal even when both are empty. The
    // title count is there for the notice above the tab, which depends on other notes.
    QStringList state{QString::number(int(m_store.inspectorTab())), QString::number(index.allNoteIds(current.title()).size())};
    switch (m_store.inspectorTab()) {
    case VaultStore::InspectorTab::backlinks: {
        const QString title = current.title();
        for (const TovelNote &n : NoteInspectorModel::linkingNotes(index, m_store.notesByID(), current))
            appendRowState(state, n, NoteInspectorModel::isBoard(n) ? BacklinkQuote::boardLine(title, n.indexedText())
                                                                    : BacklinkQuote::line(title, n.indexedText()));
        // Marks where the linking notes end. Without it, a note that moves from last backlink to
        // first mention with the same quote would give the same list, and its row would stay in
        // the wrong section.
        state << QStringLiteral("mentions");
        for (const TovelNote &n : m_store.unlinkedMentions(current))
            appendRowState(state, n, BacklinkQuote::line(title, n.indexedText()));
        break;
    }
    case VaultStore::InspectorTab::outgoing:
        // The resolved id goes in beside the link text, with an empty string for no match. A
        // target that gets created, or now resolves to a different note, therefore counts as a
        // change although the text is the same.
        for (const QString &target : NoteInspectorModel::uniqueOutgoingTargets(index, current))
            state << target << index.noteId(target, current.id()).value_or(QString());
        break;
    case VaultStore::InspectorTab::tags:
        // The count text changes when other notes gain or lose the tag, so it is compared along
        // with the tag.
        for (const QString &tag : NoteInspectorModel::tags(index, current))
            state << tag << NoteInspectorModel::tagCountText(index, tag);
        break;
    case VaultStore::InspectorTab::properties:
        // The raw block is included because the order of the rows and the nested values are read
        // from it, not from the key and value pairs alone.
        state << current.id() << current.frontmatterRaw.value_or(QString());
        for (auto it = current.frontmatter.cbegin(); it != current.frontmatter.cend(); ++it)
            state << it.key() << it.value();
        break;
    case VaultStore::InspectorTab::outline:
        state << current.id();
        // The heading's id is part of the state because the row's click hands it to revealHeading.
        // Were it left out, a row could keep an old id under an unchanged title.
        for (const MarkdownOutlineItem &item : MarkdownOutline::items(current.body, 0))
            state << QString::number(item.level) << item.title << QString::number(item.id);
        break;
    }
    return state;
}

void NoteInspectorView::rebuild()
{
    // Rebuilding can be asked for from a click on one of the rows it replaces: the old column
    // goes once that click has returned.
    if (QWidget *old = m_scroll->takeWidget()) {
        // takeWidget has passed ownership to this function, so the deletion is arranged here. Left
        // in place, the old column would be deleted at once by setWidget further down.
        old->hide();
        old->deleteLater();
    }
    // Made without a parent, since the scroll area takes ownership in setWidget. That call comes
    // last because QScrollArea expects the widget's layout to be in place by then.
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(contentInset, 0, contentInset, 14);
    column->setSpacing(8);
    if (QWidget *notice = ambiguityNotice(m_content))
        column->addWidget(notice);
    switch (m_store.inspectorTab()) {
    case VaultStore::InspectorTab::backlinks: backlinksTab(m_content, column); break;
    case VaultStore::InspectorTab::outgoing: outgoingTab(m_content, column); break;
    case VaultStore::InspectorTab::tags: tagsTab(m_content, column); break;
    case VaultStore::InspectorTab::properties: propertiesTab(m_content, column); break;
    case VaultStore::InspectorTab::outline: outlineTab(m_content, column); break;
    }
    // Takes up the spare height, so a short tab stays at the top instead of spreading its sections
    // over the panel.
    column->addStretch(1);
    m_scroll->setWidget(m_content);
}

QWidget *NoteInspectorView::ambiguityNotice(QWidget *parent) const
{
    // The count includes the note itself, so 1 means an unshared title and 2 is the first that
    // needs the notice. The null returned below that tells rebuild to add nothing.
    const qsizetype count = m_store.index().allNoteIds(m_note.title()).size();
    if (count < 2)
        return nullptr;
    auto *box = new NoticeBox(parent);
    box->setObjectName(QStringLiteral("ambiguityNotice"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(9, 9, 9, 9);
    row->setSpacing(7);
    row->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle"), 11, InspectorWidgets::warning, box), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(fittedLabel(NoteInspectorModel::sharedTitleText(count), systemFont(11, QFont::Medium), ZanthTheme::textPrimary, 0, box));
    texts->addWidget(fittedLabel(QStringLiteral("Links resolve to the nearest one by folder."), systemFont(10.5), ZanthTheme::textSecondary, 0, box));
    row->addLayout(texts, 1);
    return box;
}

// Lays out up to three sections: notes that link here, boards that hold the note, and notes that
// mention its title without a link. The first two are split from one linkingNotes result, so they
// agree with each other.
void NoteInspectorView::backlinksTab(QWidget *parent, QVBoxLayout *column)
{
    const TovelNote current = note();
    const QString title = current.title();
    const QList<TovelNote> linking = NoteInspectorModel::linkingNotes(m_store.index(), m_store.notesByID(), current);
    const QList<TovelNote> backlinks = NoteInspectorModel::backlinkNotes(linking);
    const QList<TovelNote> boards = NoteInspectorModel::boardsPlacingNote(linking);
    Scheduler &scheduler = *m_store.services().scheduler;

    column->addWidget(section(QStringLiteral("Backlinks"), backlinks.size(), parent));
    if (!backlinks.isEmpty()) {
        auto *group = new TovelPanelGroup(parent);
        for (qsizetype i = 0; i < backlinks.size(); ++i) {
            const TovelNote &n = backlinks.at(i);
            // The click copies the id. The reference n points into a list local to this function,
            // which is gone long before a row is clicked.
            auto *row = new TovelPanelRow(QStringLiteral("doc.text"), n.title(), SystemFonts::font(13),
                                          BacklinkQuote::line(title, n.indexedText()), std::nullopt, false, 0, i > 0,
                                          [this, id = n.id()] { select(id); }, group);
            notePreview(row, n, previewDelaySeconds, scheduler);
            added(group, row);
        }
        column->addWidget(group);
    } else if (boards.isEmpty()) {
        // Said only when there are no boards either. A note that sits on a board alone gets a
        // Backlinks title with a count of 0, then the boards, and no message.
        column->addWidget(emptyText(QStringLiteral("Nothing links here yet."), parent));
    }

    if (!boards.isEmpty()) {
        addSectionGap(column);
        column->addWidget(section(QStringLiteral("On Boards"), boards.size(), parent));
        auto *group = new TovelPanelGroup(parent);
        for (qsizetype i = 0; i < boards.size(); ++i) {
            const TovelNote &board = boards.at(i);
            added(group, new TovelPanelRow(QStringLiteral("square.grid.2x2"), board.title(), SystemFonts::font(13),
                                                BacklinkQuote::boardLine(title, board.indexedText()), std::nullopt, false, 0,
                                                i > 0, [this, id = board.id()] { select(id); }, group));
        }
        column->addWidget(group);
    }

    // The store answers from its cache and scans in the background when it holds nothing for this
    // note and generation; a finished scan raises `mentionsRevision`, which rebuilds this tab.
    const QList<TovelNote> mentions = m_store.unlinkedMentions(current);
    // With no mentions the section leaves out its title as well. That also covers the time before
    // a background scan has delivered its result.
    if (!mentions.isEmpty()) {
        addSectionGap(column);
        column->addWidget(section(QStringLiteral("Unlinked mentions"), mentions.size(), parent));
        auto *group = new TovelPanelGroup(parent);
        for (qsizetype i = 0; i < mentions.size(); ++i) {
            const TovelNote &n = mentions.at(i);
            auto *row = new TovelPanelRow(QStringLiteral("text.quote"), n.title(), SystemFonts::font(13),
                                          BacklinkQuote::line(title, n.indexedText()), std::nullopt, true, 0, i > 0,
                                          [this, id = n.id()] { select(id); }, group);
            // In a menu text Qt reads a single ampersand as the mark of a shortcut letter, so the
            // title goes through MenuTitle::literal first. The row is the action's parent and
            // takes it along when the column is replaced.
            auto *link = new QAction(QStringLiteral("Link to ") + MenuTitle::literal(title), row);
            // Both notes are looked up again when the action fires, so the link is made from the
            // copies loaded then. The captured copy serves only if the mentioning note is no
            // longer loaded.
            connect(link, &QAction::triggered, this, [this, mentioning = n] {
                m_store.link(m_store.notesByID().value(mentioning.id(), mentioning), note());
            });
            row->addAction(link);
            // With this policy Qt builds the context menu from the row's own actions, so no menu
            // code is needed here.
            row->setContextMenuPolicy(Qt::ActionsContextMenu);
            added(group, row);
        }
        column->addWidget(group);
    }
}

void NoteInspectorView::outgoingTab(QWidget *parent, QVBoxLayout *column)
{
    const TovelNote current = note();
    const QStringList targets = NoteInspectorModel::uniqueOutgoingTargets(m_store.index(), current);
    column->addWidget(section(QStringLiteral("Outgoing Links"), targets.size(), parent));
    if (targets.isEmpty()) {
        column->addWidget(emptyText(QStringLiteral("No links in this note."), parent));
        return;
    }
    auto *group = new TovelPanelGroup(parent);
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const QString &target = targets.at(i);
        // The note's own id goes along because a title may be shared, and the match then depends
        // on where the link is written.
        const std::optional<QString> resolved = m_store.index().noteId(target, current.id());
        TovelPanelRow *row;
        if (resolved) {
            row = new TovelPanelRow(QStringLiteral("doc.text"), target, SystemFonts::font(13), std::nullopt, std::nullopt, false,
                                    0, i > 0, [this, id = *resolved] { select(id); }, group);
        } else {
            // A target without a match still gets a row, and its click creates a note with the
            // link text as title. Once the new note is in the index, the state differs and the row
            // is rebuilt as a resolved one.
            row = new TovelPanelRow(QStringLiteral("circle.dashed"), target, SystemFonts::font(13),
                                    QStringLiteral("Doesn't exist yet - click to create"), std::nullopt, true, 0, i > 0,
                                    [this, target] { createNote(target); }, group);
        }
        added(group, row);
    }
    column->addWidget(group);
}

void NoteInspectorView::tagsTab(QWidget *parent, QVBoxLayout *column)
{
    const TovelNote current = note();
    const QStringList tags = NoteInspectorModel::tags(m_store.index(), current);
    column->addWidget(section(QStringLiteral("Tags"), tags.size(), parent));
    if (tags.isEmpty()) {
        column->addWidget(emptyText(QStringLiteral("No tags in this note. Add one by typing #tag."), parent));
        return;
    }
    auto *group = new TovelPanelGroup(parent);
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const QString &tag = tags.at(i);
        auto *row = new TovelPanelRow(QStringLiteral("tag"), QStringLiteral("#") + tag, SystemFonts::font(13), std::nullopt,
                                      NoteInspectorModel::tagCountText(m_store.index(), tag), false, 0, i > 0,
                                      [this, tag] {
                                          // Option (Alt) held at the click opens the search on the tag.
                                          const bool alt = QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
                                          m_store.browseTag(tag, alt);
                                      },
                                      group);
        auto *rename = new QAction(QStringLiteral("Rename Tag..."), row);
        // Sets only the prompt in the store: no note is changed at this point. The removal below
        // differs in that it acts at once, on the note as loaded when the action fires.
        connect(rename, &QAction::triggered, this, [this, tag] { m_store.setRenameTagPrompt(tag); });
        auto *remove = new QAction(QStringLiteral("Remove From This Note"), row);
        connect(remove, &QAction::triggered, this, [this, tag] { m_store.removeTag(tag, note()); });
        row->addAction(rename);
        row->addAction(remove);
        row->setContextMenuPolicy(Qt::ActionsContextMenu);
        added(group, row);
    }
    column->addWidget(group);
}

void NoteInspectorView::propertiesTab(QWidget *parent, QVBoxLayout *column)
{
    const TovelNote current = note();
    column->addWidget(section(QStringLiteral("Properties"), current.frontmatter.size(), parent));
    if (current.frontmatter.isEmpty()) {
        column->addWidget(emptyText(QStringLiteral("No properties. Frontmatter appears here."), parent));
        return;
    }
    const QStringList keys = NoteInspectorModel::propertyKeys(current);
    // The block is read once for all rows, not once per row.
    const QSet<QString> unrepresentable = current.unrepresentablePropertyKeys();
    const QHash<QString, QList<FrontmatterCodec::Child>> children = FrontmatterCodec::childrenByKey(current.frontmatterRaw);
    // Limits how many row widgets are built for a very large block. The section title above still
    // counts all the properties, and the text after the group tells how many were left out.
    const qsizetype shown = std::min(keys.size(), shownPropertyLimit);
    auto *group = new TovelPanelGroup(parent);
    for (qsizetype i = 0; i < shown; ++i) {
        const QString &key = keys.at(i);
        // A key whose value cannot be represented is passed with its children, any other with
        // nullopt. An empty list is not the same as nullopt: it still selects the nested layout in
        // propertyRow, just with no lines in it.
        group->addContent(propertyRow(key, current.frontmatter.value(key),
                                      unrepresentable.contains(key) ? std::optional(children.value(key)) : std::nullopt, group));
        if (i + 1 < shown)
            group->addContent(InspectorWidgets::divider(0.5, 10, group));
    }
    column->addWidget(group);
    if (shown < keys.size())
        column->addWidget(emptyText(QStringLiteral("This note has %1 properties; the first %2 are listed here.")
                                        .arg(keys.size())
                                        .arg(shownPropertyLimit),
                                    parent));
}

// Sets one property as a key column of fixed width and a value that takes the rest. The icon is
// inferred from the plain value even when the nested children are displayed in its place.
QWidget *NoteInspectorView::propertyRow(const QString &key, const QString &value,
                                        const std::optional<QList<FrontmatterCodec::Child>> &nested, QWidget *parent)
{
    const PropertyKind kind = PropertyKind::infer(value);

    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("propertyRow"));
    row->setMinimumHeight(34);
    auto *layout = new QHBoxLayout(row);
    // The side margins of 10 and the spacing of 8 appear again as plain numbers in the room sum of
    // propertyValue. Change them together, or the chip columns no longer match the space.
    layout->setContentsMargins(10, 7, 10, 7);
    layout->setSpacing(8);

    auto *keyLabel = new QWidget(row);
    // Each row has a layout of its own, so only a fixed key width makes the values of different
    // rows line up.
    keyLabel->setFixedWidth(propertyKeyWidth);
    auto *keyRow = new QHBoxLayout(keyLabel);
    keyRow->setContentsMargins(0, 0, 0, 0);
    keyRow->setSpacing(5);
    keyRow->addWidget(new SymbolView(kind.symbol(), 11, ZanthTheme::textSecondary, keyLabel), 0, Qt::AlignVCenter);
    keyRow->addWidget(fittedLabel(key, systemFont(11.5), ZanthTheme::textSecondary, 1, keyLabel), 1, Qt::AlignVCenter);
    layout->addWidget(keyLabel, 0, Qt::AlignTop);

    QWidget *shown;
    if (nested) {
        shown = new QWidget(row);
        shown->setObjectName(QStringLiteral("nestedValue"));
        auto *children = new QVBoxLayout(shown);
        children->setContentsMargins(0, 0, 0, 0);
        children->setSpacing(2);
        for (const FrontmatterCodec::Child &child : *nested) {
            auto *line = new QWidget(shown);
            auto *items = new QHBoxLayout(line);
            items->setContentsMargins(0, 0, 0, 0);
            items->setSpacing(5);
            if (!child.key.isEmpty())
                items->addWidget(fittedLabel(child.key, systemFont(11), ZanthTheme::textSecondary, 1, line), 0, Qt::AlignVCenter);
            // A child without a key is set in the monospaced font and has the line to itself. One
            // with a key uses the standard font, next to its key.
            QLabel *childValue = fittedLabel(child.value, systemFont(12, QFont::Normal, child.key.isEmpty()), ZanthTheme::textPrimary, 1, line);
            childValue->setObjectName(QStringLiteral("childValue"));
            items->addWidget(childValue, 1, Qt::AlignVCenter);
            // Only one level of nesting is laid out. Anything below it is hinted at by this word
            // and not displayed.
            if (child.hasDeeperContent)
                items->addWidget(fittedLabel(QStringLiteral("more"), systemFont(9.5), ZanthTheme::textSecondary, 1, line), 0, Qt::AlignVCenter);
            children->addWidget(line);
        }
    } else {
        shown = propertyValue(value, row);
    }
    layout->addWidget(shown, 1, Qt::AlignTop);
    return row;
}

// Picks a widget by the kind inferred from the text of the value. Checkbox, list and link return
// their own widget from the switch, while dates, numbers and text leave it for the label at the
// end.
QWidget *NoteInspectorView::propertyValue(const QString &value, QWidget *parent)
{
    const PropertyKind kind = PropertyKind::infer(value);
    switch (kind.kind) {
    case PropertyKind::checkbox: {
        // Display only: no click is connected, so the square reports the value and does not change
        // it.
        auto *box = new SymbolView(kind.flag ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), 13,
                                   kind.flag ? ZanthTheme::tovelAccent : ZanthTheme::textSecondary, parent);
        box->setObjectName(QStringLiteral("checkboxValue"));
        return box;
    }
    case PropertyKind::list: {
        auto *grid = new QWidget(parent);
        grid->setObjectName(QStringLiteral("listValue"));
        auto *cells = new QGridLayout(grid);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setHorizontalSpacing(chipSpacing);
        cells->setVerticalSpacing(4);
        // The room the value has beside the key, split into as many cells as fit at the minimum width.
        const int room = panelWidth - 2 * contentInset - 2 * 10 - propertyKeyWidth - 8;
        // The extra spacing in the sum is there because n cells have only n - 1 gaps. With a panel
        // width of 300, room is 300 - 24 - 20 - 104 - 8 = 144 and (144 + 4) / 58 gives 2 columns.
        // The max keeps one column in a narrow panel, so the divisions below never divide by 0.
        const int columns = std::max(1, (room + chipSpacing) / (chipMinimumWidth + chipSpacing));
        for (qsizetype i = 0; i < kind.items.size(); ++i) {
            auto *chip = new CapsuleChip(kind.items.at(i), systemFont(11), 8, 2, grid);
            // Fills row by row: with 2 columns, item 3 goes to row 1, column 1.
            cells->addWidget(chip, int(i / columns), int(i % columns), Qt::AlignLeading);
        }
        // Every column gets the same stretch, also those no chip has reached, so a single chip
        // does not claim the whole width.
        for (int c = 0; c < columns; ++c)
            cells->setColumnStretch(c, 1);
        return grid;
    }
    case PropertyKind::link: {
        auto *button = new LinkValueButton(QStringLiteral("[[") + kind.value + QStringLiteral("]]"), parent);
        button->setObjectName(QStringLiteral("linkValue"));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(systemFont(12.5));
        button->setToolTip(QStringLiteral("Open ") + kind.value);
        // HexArgb writes the colour with its alpha, which the default form of name() drops.
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; color: %1; }")
                                  .arg(ZanthTheme::tovelAccent().resolved().name(QColor::HexArgb)));
        // Maximum stops the button at the width of its text, so the empty space beside a short
        // link is not clickable. It may still shrink to the hint given by LinkValueButton.
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        // The target is resolved at the click and not when the row is built, so the index of that
        // moment decides. A link without a match does nothing here, unlike a row in the outgoing
        // tab, which creates the note.
        connect(button, &QPushButton::clicked, this, [this, target = kind.value] {
            if (const std::optional<QString> id = m_store.index().noteId(target, m_note.id()))
                select(*id);
        });
        return button;
    }
    case PropertyKind::date:
    case PropertyKind::dateTime:
    case PropertyKind::number:
    case PropertyKind::text:
        break;
    }
    return fittedLabel(kind.value, systemFont(12.5), ZanthTheme::textPrimary, 2, parent);
}

void NoteInspectorView::outlineTab(QWidget *parent, QVBoxLayout *column)
{
    const TovelNote current = note();
    const QList<MarkdownOutlineItem> items = MarkdownOutline::items(current.body, 0);
    column->addWidget(section(QStringLiteral("Outline"), items.size(), parent));
    if (items.isEmpty()) {
        column->addWidget(emptyText(QStringLiteral("No headings in this note."), parent));
        return;
    }
    auto *group = new TovelPanelGroup(parent);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const MarkdownOutlineItem &item = items.at(i);
        const NoteInspectorModel::OutlineRowStyle style = NoteInspectorModel::outlineRowStyle(item.level);
        // The click takes copies of the heading and the note's id, because items and current end
        // with this function. Passing the note's id tells the store which note the heading belongs
        // to.
        added(group, new TovelPanelRow(std::nullopt, item.title, SystemFonts::font(style.pointSize, style.weight),
                                            std::nullopt, std::nullopt, false, style.leadingIndent, i > 0,
                                            [this, item, id = current.id()] { m_store.revealHeading(item.title, item.id, id); },
                                            group));
    }
    column->addWidget(group);
}

void NoteInspectorView::createNote(const QString &title)
{
    // The shared pointer is held for the whole call, so the vault stays alive even if the store
    // lets go of it during the reload. With no vault open the click has no effect.
    const std::shared_ptr<const Vault> vault = m_store.vault();
    if (!vault)
        return;
    try {
        const TovelNote created = vault->createNote(title, QString());
        // Reloading comes before selecting, so the store has had the chance to load the new note
        // by the time its id becomes the selection. If creation throws a TovelError, both steps
        // are skipped and the selection stays as it was.
        m_store.reloadNotes();
        select(created.id());
    } catch (const TovelError &error) {
        m_store.setErrorMessage(error.message());
    }
}

void NoteInspectorView::select(const QString &id)
{
    // The view does not redraw itself for this. It changes the selection in the store and leaves
    // the reaction to whoever follows it.
    m_store.setSelectedNoteID(id);
}
