/*
 * Builds the bar over the second pane: a custom-painted menu button on the left, swap and close
 * buttons on the right. The bar holds one note, and every list it builds leaves that note out. A
 * click on the menu button builds a new menu from the store's current tabs and notes, so nothing
 * has to be kept up to date between clicks. Choosing an entry passes its note id to the store's
 * openInSplit, either from the menu or from the picker dialog behind its last item.
 */
#include "Tovel/Window/SplitPaneHeaderView.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/HoverHighlight.h"
#include "Shared/UIComponents/MenuTitle.h"
#include "Tovel/Window/NotePickerDialog.h"
#include "TovelCore/Navigation/ShortMenuChoices.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/Font.h"

#include <QHBoxLayout>
#include <algorithm>
#include <utility>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QToolButton>

namespace {

// The pane menu's label: the split symbol, the note's name on one line and a chevron. The whole
// rectangle takes the click.
class PaneMenuLabel : public QAbstractButton {
public:
    PaneMenuLabel(const QString &name, QWidget *parent) : QAbstractButton(parent)
    {
        setText(name);
        setCursor(Qt::ArrowCursor);
        // Maximum makes the size hint the upper limit: a short name leaves the rest of the row
        // empty, and a long one can be squeezed.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        hoverHighlight(this, 6);
    }

    static QFont nameFont() { return Font::systemFont(12, QFont::Medium).qfont(); }

    QSize sizeHint() const override
    {
        // Measured with the same font that paintEvent sets; a different one would cut names that
        // fit or leave a gap. The fixed parts take 4 + 10 + 5 + 5 + 8 + 4 = 36 pixels, so a name
        // 100 wide asks for 136.
        const int nameWidth = QFontMetrics(nameFont()).horizontalAdvance(text());
        return {padding + symbolSize + spacing + nameWidth + spacing + chevronSize + padding, 22};
    }
    // Leaves the name out, so the layout may shrink the label to 36 pixels, with the symbol and
    // chevron still whole.
    QSize minimumSizeHint() const override { return {padding + symbolSize + spacing + spacing + chevronSize + padding, 22}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal mid = height() / 2.0;
        const QColor secondary = ZanthTheme::textSecondary().resolved();
        qreal x = padding;
        SymbolIcon::named(QStringLiteral("square.split.2x1")).paint(painter, QRectF(x, mid - symbolSize / 2.0, symbolSize, symbolSize), secondary);
        x += symbolSize + spacing;
        // What is left for the name once the chevron and its margins are reserved: at width 136, x
        // is 19 here and the room is 136 - 19 - 5 - 8 - 4 = 100. It goes negative below 36, hence
        // the clamps to 0 that follow.
        const qreal nameRoom = width() - x - spacing - chevronSize - padding;
        painter.setFont(nameFont());
        painter.setPen(ZanthTheme::textPrimary().resolved());
        const QString shown = painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(std::max<qreal>(0, nameRoom)));
        painter.drawText(QRectF(x, 0, std::max<qreal>(0, nameRoom), height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
        x += std::max<qreal>(0, nameRoom) + spacing;
        SymbolIcon::named(QStringLiteral("chevron.down")).paint(painter, QRectF(x, mid - chevronSize / 2.0, chevronSize, chevronSize), secondary);
    }

private:
    static constexpr int padding = 4;
    static constexpr int spacing = 5;
    static constexpr int symbolSize = 10;
    static constexpr int chevronSize = 8;
};

QToolButton *squareButton(const QString &symbol, qreal size, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(22, 22);
    button->setIcon(SymbolIcon::named(symbol).icon(ZanthTheme::textSecondary().resolved()));
    button->setIconSize(QSize(int(size), int(size)));
    button->setToolTip(help);
    button->setAccessibleName(help);
    // A click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

SplitPaneHeaderView::SplitPaneHeaderView(VaultStore &store, const TovelNote &note, QWidget *parent)
    : QWidget(parent), m_store(store), m_note(note)
{
    setFixedHeight(headerHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    m_paneButton = new PaneMenuLabel(note.title(), this);
    m_paneButton->setToolTip(QStringLiteral("Choose what this pane shows"));
    m_paneButton->setAccessibleName(QStringLiteral("Choose what this pane shows"));
    row->addWidget(m_paneButton, 0, Qt::AlignVCenter);
    // The stretch takes the spare width and keeps the two buttons at the right edge.
    row->addStretch(1);
    m_swap = squareButton(QStringLiteral("arrow.left.arrow.right"), 10, QStringLiteral("Swap panes"), this);
    m_close = squareButton(QStringLiteral("xmark"), 9, QStringLiteral("Close Split"), this);
    row->addWidget(m_swap);
    row->addWidget(m_close);
    connect(m_paneButton, &QAbstractButton::clicked, this, &SplitPaneHeaderView::popUpMenu);
    connect(m_swap, &QToolButton::clicked, &m_store, [s = &m_store] { s->swapSplit(); });
    connect(m_close, &QToolButton::clicked, &m_store, [s = &m_store] { s->toggleSplit(); });
}

QList<TovelNote> SplitPaneHeaderView::openCandidates() const
{
    QList<TovelNote> notes;
    const QHash<QString, TovelNote> &byID = m_store.notesByID();
    // Walking the tabs, not the hash, gives the result its tab order.
    for (const QString &id : m_store.openTabs()) {
        if (id == m_note.id())
            continue;
        const auto found = byID.constFind(id);
        if (found != byID.cend())
            notes.append(*found);
    }
    return notes;
}

// Takes a snapshot of the store: later changes to tabs or titles don't reach a menu already built.
QMenu *SplitPaneHeaderView::makeMenu(QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    // Each item carries its note's id; one connection serves them all, which counts in a vault of
    // tens of thousands of notes.
    const auto addItem = [menu](const TovelNote &note) {
        // Shown verbatim: a "&" in a name is no mnemonic.
        QAction *item = menu->addAction(MenuTitle::literal(note.title()));
        item->setData(note.id());
    };
    const QList<TovelNote> open = openCandidates();
    if (!open.isEmpty()) {
        menu->addSection(QStringLiteral("Open"));
        for (const TovelNote &note : open)
            addItem(note);
    }
    const QStringList &tabs = m_store.openTabs();
    // A set, because the loop below tests it once per note in the vault.
    const QSet<QString> openIDs(tabs.cbegin(), tabs.cend());
    QStringList vaultIDs;
    QHash<QString, TovelNote> byID;
    for (const TovelNote &note : m_store.notesSortedByTitle()) {
        if (note.id() == m_note.id() || openIDs.contains(note.id()))
            continue;
        // The list keeps the title order, which the hash lacks; the hash finds the note again by
        // id.
        vaultIDs.append(note.id());
        byID.insert(note.id(), note);
    }
    // Notes opened lately, then the notes beside the pane's note.
    QStringList likely;
    // Recent notes go in unfiltered, so this list can name the pane's note or an open tab, which
    // vaultIDs leaves out.
    for (const TovelNote &recent : m_store.recentNotes())
        likely.append(recent.id());
    const QString here = ShortMenuChoices::folderOf(m_note.id());
    for (const QString &id : std::as_const(vaultIDs))
        if (ShortMenuChoices::folderOf(id) == here)
            likely.append(id);
    const QStringList listed = ShortMenuChoices::listed(vaultIDs, likely);
    const bool cutShort = ShortMenuChoices::isCutShort(vaultIDs.size());
    // A shortened list gets its heading even when nothing is listed, so the picker item still has
    // a section.
    if (!listed.isEmpty() || cutShort)
        menu->addSection(QStringLiteral("Vault"));
    // Relies on listed ids coming from vaultIDs: for another id, value() returns a
    // default-constructed note.
    for (const QString &id : listed)
        addItem(byID.value(id));
    VaultStore *store = &m_store;
    if (cutShort) {
        menu->addSeparator();
        QAction *other = menu->addAction(QStringLiteral("Other Note..."));
        const QString paneNote = m_note.id();
        QWidget *window = const_cast<SplitPaneHeaderView *>(this)->window();
        // The full list is gathered only when the item is chosen, so opening the menu doesn't pay
        // for it. Only the pane's note is left out here; notes in open tabs are included.
        QObject::connect(other, &QAction::triggered, store, [store, paneNote, window] {
            QList<NotePickerDialog::Entry> notes;
            for (const TovelNote &note : store->notesSortedByTitle())
                if (note.id() != paneNote)
                    notes.append({note.id(), note.title()});
            auto *picker = new NotePickerDialog(QStringLiteral("Open in Split"), notes, [store](const QString &id) { store->openInSplit(id); }, window);
            picker->setAttribute(Qt::WA_DeleteOnClose);
            picker->open();
        });
    }
    QObject::connect(menu, &QMenu::triggered, store, [store](QAction *item) {
        const QString id = item->data().toString();
        // The picker item carries no id and also arrives here; the check leaves it to its own
        // handler.
        if (!id.isEmpty())
            store->openInSplit(id);
    });
    return menu;
}

void SplitPaneHeaderView::popUpMenu()
{
    if (m_menu)
        m_menu->close();
    // The pointer clears itself when the closed menu is deleted, so the test above never meets a
    // dangling one.
    m_menu = makeMenu(this);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup returns at once, without waiting for a choice. The menu's corner goes to the button's
    // bottom left.
    m_menu->popup(m_paneButton->mapToGlobal(QPoint(0, m_paneButton->height())));
}

void SplitPaneHeaderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZanthTheme::windowBg().resolved());
}
