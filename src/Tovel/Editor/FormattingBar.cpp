/*
 * Turns the store's chosen format items into widgets and their clicks into editor commands.
 * `rebuild` gives a capsule the factories for each presentation; these read `m_items` and list the
 * buttons they make in `m_buttons`, which `followState` relights. Buttons and menu entries alike
 * go through `dispatch`, which leaves the choice in a static pending member of the text view and
 * then sends a command name, so the member has to be set before the send.
 */
#include "Tovel/Editor/FormattingBar.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/CommandRouter.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/ShortcutTable.h"
#include "TovelEditorKit/AdaptiveFormattingRow.h"
#include "TovelEditorKit/EditorFormattingState.h"
#include "TovelEditorKit/EditorInsertMenuButton.h"
#include "TovelEditorKit/FormattingBarButton.h"
#include "TovelEditorKit/FormattingBarHint.h"
#include "TovelEditorKit/FormattingCapsule.h"
#include "TovelEditorKit/FormattingOverflowMenu.h"
#include "TovelEditorKit/ParagraphStylePicker.h"
#include "TovelStore/VaultStore.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace {

// The hint as the menu bar writes it.
const QString menuBarHint = QStringLiteral("\u2303\u2318B");

// The classic strip: the page colour with a divider line along its top.
class StripFrame : public QWidget {
public:
    explicit StripFrame(QWidget *row)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(FormattingBar::stripPadding, 0, FormattingBar::stripPadding, 0);
        layout->setSpacing(0);
        layout->addWidget(row);
        setFixedHeight(FormattingBar::stripHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {layout()->sizeHint().width(), FormattingBar::stripHeight}; }
    // Asks for the two paddings alone, 16 px, so that the row's own minimum does not stop the pane
    // from becoming narrower than its buttons.
    QSize minimumSizeHint() const override { return {2 * FormattingBar::stripPadding, FormattingBar::stripHeight}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ZanthTheme::canvasBg().resolved());
        // Drawn after the page colour, which would otherwise cover it.
        painter.fillRect(QRect(0, 0, width(), 1), ZanthTheme::dividerColor().resolved());
    }
};

QWidget *spacer()
{
    // Made without a parent; the row's layout adopts it when it is added.
    auto *gap = new QWidget;
    gap->setObjectName(QStringLiteral("FormattingSpacer"));
    gap->setFixedSize(FormattingBar::groupGap, 1);
    return gap;
}

void send(const QString &command)
{
    CommandRouter::send(command);
}

} // namespace

FormattingBar::FormattingBar(VaultStore &store, EditorFormattingState &state, QWidget *parent)
    : QWidget(parent), m_store(store), m_state(&state)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The state publishes the block and then the inline formats in one step; the second is the cue.
    // The buttons are relit in place and the picker follows the block itself: making the bar again
    // would lay out and repaint the pane after every key that moves the caret into another kind
    // of paragraph.
    connect(&state, &EditorFormattingState::inlineChanged, this, &FormattingBar::followState);
    connect(&store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        if (prop == VaultStore::Prop::formattingBarItems)
            rebuild();
    });
    // Needs the layout from above and `m_state` from the initialiser list: the first capsule goes
    // into the one and its factories read the other.
    rebuild();
    // Made once here and not in `rebuild`, so a change of the chosen items leaves the hint alone.
    m_hint = formattingBarHint(this, hintText(), store.defaults(), *store.services().scheduler);
}

void FormattingBar::dispatch(FormatItem item)
{
    // The command name says nothing of which item was meant, so the pending value goes first. An
    // item with a block format takes this branch even if it has an inline kind too.
    if (const auto format = FormatItems::blockFormat(item)) {
        TovelNSTextView::pendingBlockFormat = format->rawValue();
        send(QStringLiteral("tovelApplyBlockFormat:"));
    } else {
        TovelNSTextView::pendingInlineItem = FormatItems::rawValue(item);
        send(QStringLiteral("tovelApplyInlineItem:"));
    }
}

// A block item is on when its format equals the caret's block; an inline item takes its value from
// the selection, which may be mixed. An item that is neither has no state to show and stays off.
FormattingPresence FormattingBar::presence(FormatItem item, const EditorFormattingState &state)
{
    if (const auto format = FormatItems::blockFormat(item))
        return state.block() == *format ? FormattingPresence::on : FormattingPresence::off;
    if (const auto kind = FormatItems::inlineKind(item))
        return state.inlineSelection()[*kind];
    return FormattingPresence::off;
}

// Sorts the modifier signs into `keys` and everything else into `rest`: U+2303 U+2318 B leaves
// Meta and Ctrl in `keys` and "B" in `rest`. The signs may stand in any order.
QString FormattingBar::shownKeys(const QString &hint)
{
    Qt::KeyboardModifiers keys;
    QString rest;
    for (const QChar c : hint) {
        switch (c.unicode()) {
        case 0x2303: keys |= Qt::MetaModifier; break;    // Control
        case 0x2318: keys |= Qt::ControlModifier; break; // Command
        case 0x2325: keys |= Qt::AltModifier; break;     // Option
        case 0x21E7: keys |= Qt::ShiftModifier; break;
        default: rest.append(c);
        }
    }
    const QKeySequence key(rest);
    // A hint of modifiers alone, or one Qt reads no key from, comes back unchanged. The test also
    // has to precede `key[0]`, which needs a key to be there.
    if (rest.isEmpty() || key.isEmpty())
        return hint;
    return ShortcutTable::text(QKeySequence(QKeyCombination(keys, key[0].key())));
}

QString FormattingBar::help(FormatItem item)
{
    const QString title = FormatItems::title(item);
    const auto hint = FormatItems::shortcutHint(item);
    return hint ? title + QLatin1Char(' ') + shownKeys(*hint) : title;
}

QString FormattingBar::hintText()
{
    return shownKeys(menuBarHint) + QStringLiteral(" hides this bar");
}

bool FormattingBar::hasPicker() const
{
    // The heading2 item stands for the whole picker, so a user who leaves it out loses the picker
    // and the style entries of the menus too.
    return m_items.contains(FormatItem::heading2);
}

QSize FormattingBar::sizeHint() const
{
    return m_capsule ? m_capsule->sizeHint() : QSize();
}

QSize FormattingBar::minimumSizeHint() const
{
    return m_capsule ? m_capsule->minimumSizeHint() : QSize();
}

void FormattingBar::rebuild()
{
    // The state is held weakly and may go before the bar; the bar then keeps the widgets it has.
    if (!m_state)
        return;
    m_items = m_store.formattingBarItems();
    if (m_capsule) {
        // A click may be what led here; the old widgets go once it has returned.
        m_capsule->hide();
        // Taken out of the layout at once, because deleteLater keeps the old capsule alive until
        // control is back in the event loop and it would share the bar with the new one.
        layout()->removeWidget(m_capsule);
        m_capsule->deleteLater();
    }
    // Both point into the old capsule, so they are cleared before the factories set them again.
    // `m_strip` stays null unless the last factory runs.
    m_strip = nullptr;
    m_expanded = nullptr;
    m_buttons.clear();
    // The factories make, in order, the full row, a compact row, a single menu and the classic
    // strip. They can run again later, so each reads the items when called and makes new widgets.
    m_capsule = new FormattingCapsule(
        [this] {
            m_expanded = makeExpandedRow();
            return m_expanded;
        },
        [this] {
            auto *compact = new QWidget;
            auto *row = new QHBoxLayout(compact);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            if (hasPicker())
                row->addWidget(makePicker(), 0, Qt::AlignVCenter);
            // Lists the actions only, since the picker stands beside it; the single menu below has
            // no picker next to it and lists the styles as well.
            row->addWidget(new FormattingOverflowMenu([this](QMenu *menu) { addActionEntries(menu); }), 0, Qt::AlignVCenter);
            row->addWidget(makeInsertButton(), 0, Qt::AlignVCenter);
            return compact;
        },
        [this] {
            return new FormattingOverflowMenu([this](QMenu *menu) {
                addStyleEntries(menu);
                addActionEntries(menu);
            });
        },
        [this] {
            m_expanded = makeExpandedRow();
            std::optional<AdaptiveFormattingRow::Styles> styles;
            // Without heading2 this stays empty, so the strip gets neither a picker nor style
            // entries to fall back on.
            if (hasPicker())
                styles = AdaptiveFormattingRow::Styles{[this] { return makePicker(); }, [this](QMenu *menu) { addStyleEntries(menu); }};
            m_strip = new AdaptiveFormattingRow(Qt::AlignLeft, m_expanded, styles, [this](QMenu *menu) { addActionEntries(menu); });
            return new StripFrame(m_strip);
        },
        this);
    layout()->addWidget(m_capsule);
    updateGeometry();
}

void FormattingBar::followState()
{
    if (!m_state)
        return;
    // An entry whose row the capsule has deleted reads as null and is skipped; `makeButton` clears
    // such entries out.
    for (const auto &[button, item] : std::as_const(m_buttons))
        if (button)
            button->setPresence(presence(item, *m_state));
}

QWidget *FormattingBar::makeExpandedRow()
{
    auto *expanded = new QWidget;
    expanded->setObjectName(QStringLiteral("FormattingExpandedRow"));
    auto *row = new QHBoxLayout(expanded);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const FormatItem item = m_items[i];
        // A gap goes wherever the group differs from the item before, following the user's order:
        // groups 1, 1, 2, 1 get two gaps. With the row's spacing of 2 on both sides, a gap of 10
        // sets buttons 14 px apart.
        if (i > 0 && FormatItems::group(item) != FormatItems::group(m_items[i - 1]))
            row->addWidget(spacer(), 0, Qt::AlignVCenter);
        row->addWidget(item == FormatItem::heading2 ? makePicker() : makeButton(item), 0, Qt::AlignVCenter);
    }
    // Added even when no items are chosen; the row is then this gap and the Insert button.
    row->addWidget(spacer(), 0, Qt::AlignVCenter);
    row->addWidget(makeInsertButton(), 0, Qt::AlignVCenter);
    return expanded;
}

QWidget *FormattingBar::makePicker()
{
    auto *picker = new ParagraphStylePicker(*m_state);
    picker->setForeground(ZanthTheme::textSecondary().resolved());
    return picker;
}

QWidget *FormattingBar::makeButton(FormatItem item)
{
    // Takes its presence from the state now, because `followState` runs only at the next change.
    // The click handler holds the item by value and needs nothing of the bar.
    auto *button = new FormattingBarButton(FormatItems::symbol(item), FormatItems::title(item), help(item), presence(item, *m_state),
                                           ZanthTheme::textSecondary().resolved(), std::nullopt, [item] { dispatch(item); });
    // The capsule makes its rows again as the bar changes width; the buttons of a row it let go are gone.
    m_buttons.removeIf([](const auto &entry) { return entry.first.isNull(); });
    m_buttons.append({button, item});
    return button;
}

EditorInsertMenuButton *FormattingBar::makeInsertButton()
{
    auto command = [](EditorInsertItem item) {
        switch (item) {
        case EditorInsertItem::link: send(QStringLiteral("insertExternalLink:")); break;
        case EditorInsertItem::noteLink: send(QStringLiteral("insertWikilink:")); break;
        case EditorInsertItem::imageOrFile: send(QStringLiteral("insertImageFile:")); break;
        case EditorInsertItem::footnote: send(QStringLiteral("tovelFootnote:")); break;
        // A table is a format item as well, so it takes the same way as its button; the others
        // have commands of their own.
        case EditorInsertItem::table: dispatch(FormatItem::table); break;
        default: break;
        }
    };
    auto insert = [](const QString &text, bool isBlock) {
        TovelNSTextView::pendingInsertTemplate = InsertTemplate{text, isBlock};
        send(QStringLiteral("tovelInsertTemplate:"));
    };
    return new EditorInsertMenuButton(true, m_store.allTags(), EditorInsertMenuButton::defaultCalloutKinds(),
                                      ZanthTheme::textSecondary().resolved(), command, insert);
}

void FormattingBar::addStyleEntries(QMenu *menu)
{
    // Menus are filled through callbacks, so the state may have gone since the bar was built.
    if (!hasPicker() || !m_state)
        return;
    QMenu *styles = menu->addMenu(QStringLiteral("Paragraph style"));
    ParagraphStylePicker::addEntries(styles, *m_state);
}

void FormattingBar::addActionEntries(QMenu *menu)
{
    for (const FormatItem item : std::as_const(m_items)) {
        // Offered by the picker or the style submenu instead.
        if (item == FormatItem::heading2)
            continue;
        QAction *entry = menu->addAction(SymbolIcon::named(FormatItems::symbol(item)).icon(menu->palette().color(QPalette::Text)),
                                         FormatItems::title(item));
        // The menu is the connection's context, so the connection ends with it.
        connect(entry, &QAction::triggered, menu, [item] { dispatch(item); });
    }
}
