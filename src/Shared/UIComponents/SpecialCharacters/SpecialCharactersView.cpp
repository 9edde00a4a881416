/*
 * Lays out the set chooser, the scrolling entries, a footer naming the hovered entry and a row for
 * adding characters. The store holds the selected set, the display mode and the sets themselves:
 * controls write to it, and its signals lead back to refresh(), which brings the widgets in line.
 * Insertions and prompts go to the controller instead. Hovering passes through the view state,
 * which updates the tiles and the footer without a full refresh. Scrolling and resizing tell the
 * entries which area is visible.
 */
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersView.h"

#include "Shared/SpecialCharacterKit/SpecialCharacterBuiltIn.h"
#include "Shared/SpecialCharacterKit/SpecialCharacterInfo.h"
#include "Shared/SpecialCharacterKit/SpecialCharacterStore.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemSettings.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharacterEntries.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersFooter.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersBeep.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersPanel.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersPanelController.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersViewState.h"
#include "TovelText/Font.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette colours = line->palette();
    // A plain line frame is drawn in the WindowText colour, so that is the role to change. The
    // colour is resolved once, when the line is made.
    colours.setColor(QPalette::WindowText, ZanthTheme::dividerColor().resolved());
    line->setPalette(colours);
    return line;
}

QIcon symbol(const QString &name, const QWidget *widget)
{
    // The icon takes the widget's button text colour at the time of the call, so it does not
    // follow later palette changes by itself.
    return SymbolIcon::named(name).icon(widget->palette().color(QPalette::ButtonText));
}

QColor secondaryText()
{
    return ZanthTheme::textSecondary().resolved();
}

} // namespace

// All widgets, including the footer and the add row, have to exist before the closing refresh(),
// which touches them. The signals are connected by then too, so rebuildChooser() and refresh()
// rely on m_updatingChooser to keep their own changes out of the store.
SpecialCharactersView::SpecialCharactersView(SpecialCharacterStore &store, SpecialCharactersViewState &viewState,
                                             const SpecialCharactersStrings &strings,
                                             SpecialCharactersPanelController &controller, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_viewState(viewState)
    , m_strings(strings)
    , m_controller(controller)
{
    setMinimumSize(SpecialCharactersPanel::minimumContentSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 6, 8, 6);
    headerRow->setSpacing(6);
    column->addWidget(header);
    m_chooser = new QComboBox(header);
    m_chooser->setAccessibleName(m_strings.chooseSet);
    m_chooser->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The width is based on six characters instead of the longest item, so a long set name does
    // not force the panel wider.
    m_chooser->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_chooser->setMinimumContentsLength(6);
    headerRow->addWidget(m_chooser, 1);

    auto *modes = new QWidget(header);
    modes->setAccessibleName(m_strings.viewMode);
    auto *modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(0);
    auto *modeGroup = new QButtonGroup(modes);
    // Exclusive checking keeps one mode button down even when the checked one is clicked again.
    modeGroup->setExclusive(true);
    auto makeMode = [&](const QString &icon, const QString &text) {
        auto *button = new QToolButton(modes);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIcon(symbol(icon, this));
        button->setAccessibleName(text);
        button->setToolTip(text);
        modeGroup->addButton(button);
        modeRow->addWidget(button);
        return button;
    };
    m_gridButton = makeMode(QStringLiteral("square.grid.2x2"), m_strings.grid);
    m_listButton = makeMode(QStringLiteral("list.bullet"), m_strings.list);
    headerRow->addWidget(modes);

    m_actionsButton = new QToolButton(header);
    m_actionsButton->setAutoRaise(true);
    m_actionsButton->setIcon(symbol(QStringLiteral("ellipsis.circle"), this));
    m_actionsButton->setToolTip(m_strings.setActions);
    m_actionsButton->setAccessibleName(m_strings.setActions);
    m_actionsButton->setPopupMode(QToolButton::InstantPopup);
    m_actionsButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    m_actionsMenu = new QMenu(m_actionsButton);
    m_actionsMenu->addAction(m_strings.newSet, this, [this] { m_controller.promptForNewSet(); });
    m_actionsMenu->addSeparator();
    // The selected set is looked up when the action is triggered, so the menu is built once and
    // serves whichever set is shown. refresh() disables this action and the delete action for sets
    // that are not the user's.
    m_renameAction = m_actionsMenu->addAction(m_strings.renameSet, this,
                                              [this] { m_controller.promptToRename(selectedID()); });
    m_deleteAction = m_actionsMenu->addAction(m_strings.deleteSet, this,
                                              [this] { m_controller.confirmDelete(selectedID()); });
    m_actionsButton->setMenu(m_actionsMenu);
    headerRow->addWidget(m_actionsButton);

    column->addWidget(divider(this));

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content is sized by hand in refresh() and eventFilter(), because its height follows the
    // entries, or the viewport when there are none.
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    // The entries and the empty label share the content widget, and refresh() shows one or the
    // other.
    m_entries = new SpecialCharacterEntries(content);
    m_emptyLabel = new QLabel(content);
    m_emptyLabel->setWordWrap(true);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setContentsMargins(20, 20, 20, 20);
    m_emptyLabel->setFont(Font::systemFont(12).qfont());
    QPalette quiet = m_emptyLabel->palette();
    quiet.setColor(QPalette::WindowText, secondaryText());
    m_emptyLabel->setPalette(quiet);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);

    column->addWidget(divider(this));
    buildFooter();
    column->addWidget(m_footer);
    m_addDivider = divider(this);
    column->addWidget(m_addDivider);
    buildAddRow();
    column->addWidget(m_addRow);

    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &SpecialCharactersView::updateVisibleArea);
    connect(m_chooser, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Filling an empty combo box makes its first item current. Without the flag, a rebuild
        // would store that first set as the user's selection. A negative index means no item is
        // current.
        if (m_updatingChooser || index < 0)
            return;
        m_store.setSelectedSetID(m_chooser->itemData(index).toString());
    });
    // The click only changes the stored mode; refresh() then sets which button is checked, so a
    // change made elsewhere shows up the same way.
    connect(m_gridButton, &QToolButton::clicked, this,
            [this] { m_store.setDisplayMode(SpecialCharacterStore::DisplayMode::grid); });
    connect(m_listButton, &QToolButton::clicked, this,
            [this] { m_store.setDisplayMode(SpecialCharacterStore::DisplayMode::list); });
    connect(&m_store, &SpecialCharacterStore::userSetsChanged, this, [this] {
        // The chooser is rebuilt first because refresh() searches it for the selected set's ID.
        rebuildChooser();
        refresh();
    });
    connect(&m_store, &SpecialCharacterStore::recentChanged, this, &SpecialCharactersView::refresh);
    connect(&m_store, &SpecialCharacterStore::selectedSetIDChanged, this, &SpecialCharactersView::refresh);
    connect(&m_store, &SpecialCharacterStore::displayModeChanged, this, &SpecialCharactersView::refresh);
    connect(&m_viewState, &SpecialCharactersViewState::hoveredChanged, this, [this] {
        const std::optional<QString> &hovered = m_viewState.hovered();
        // Tiles are matched by their text, and the comparison also clears the highlight on the
        // tile the pointer has left.
        for (SpecialCharacterTile *tile : m_entries->tiles())
            tile->setHovered(hovered && *hovered == tile->character());
        updateFooter();
    });
    rebuildChooser();
    refresh();
}

SpecialCharactersView::~SpecialCharactersView() = default;

QSize SpecialCharactersView::minimumSizeHint() const
{
    return SpecialCharactersPanel::minimumContentSize;
}

void SpecialCharactersView::buildFooter()
{
    m_footer = new SpecialCharactersFooter(this);
    m_footer->setFixedHeight(22);
    auto *row = new QHBoxLayout(m_footer);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(8);
    const QFont caption = Font::systemFont(10).qfont();
    m_footerName = new QLabel(QStringLiteral(" "), m_footer);
    m_footerName->setFont(caption);
    m_footerName->setTextFormat(Qt::PlainText);
    // The name asks for no width of its own, so a long one is cut off rather than widening the
    // panel or pushing the code points aside.
    m_footerName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_footerName, 1);
    row->addSpacing(4);
    m_footerCodePoints = new QLabel(m_footer);
    // Digits of equal width keep the code points from jittering as the pointer moves.
    m_footerCodePoints->setFont(Font::monospacedFont(10).qfont());
    m_footerCodePoints->setTextFormat(Qt::PlainText);
    QPalette quiet = m_footerCodePoints->palette();
    quiet.setColor(QPalette::WindowText, secondaryText());
    m_footerCodePoints->setPalette(quiet);
    row->addWidget(m_footerCodePoints);
}

void SpecialCharactersView::buildAddRow()
{
    m_addRow = new QWidget(this);
    auto *column = new QVBoxLayout(m_addRow);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(6);
    m_addField = new QLineEdit(m_addRow);
    m_addField->setPlaceholderText(m_strings.addFieldPlaceholder);
    // The filter lets the panel take the keyboard when the field is clicked and give it up when
    // the field loses focus.
    m_addField->installEventFilter(this);
    fieldRow->addWidget(m_addField, 1);
    m_addButton = new QToolButton(m_addRow);
    m_addButton->setText(m_strings.add);
    // Splits the button in two: the main part runs addTyped(), and the arrow opens the menu with
    // addAsOne().
    m_addButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_addButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *addMenu = new QMenu(m_addButton);
    addMenu->addAction(m_strings.addAsOne, this, &SpecialCharactersView::addAsOne);
    m_addButton->setMenu(addMenu);
    fieldRow->addWidget(m_addButton);
    column->addLayout(fieldRow);
    m_addSelectionButton = new QPushButton(m_strings.addSelection, m_addRow);
    column->addWidget(m_addSelectionButton, 0, Qt::AlignLeft);

    connect(m_addField, &QLineEdit::textChanged, this, &SpecialCharactersView::updateAddButton);
    connect(m_addField, &QLineEdit::returnPressed, this, &SpecialCharactersView::addTyped);
    connect(m_addButton, &QToolButton::clicked, this, &SpecialCharactersView::addTyped);
    connect(m_addSelectionButton, &QPushButton::clicked, this,
            [this] { m_controller.addSelection(selectedID()); });
    // The field starts empty and has sent no textChanged yet, so the button's first state is set
    // here.
    updateAddButton();
}

QString SpecialCharactersView::selectedID() const
{
    return m_store.selectedSetID();
}

// Lists the built-in sets, then the user's sets if there are any, each item carrying its set ID.
// Separators take up positions as well: if the recent set is first it has index 0, the separator 1
// and the next built-in 2. Items must therefore be found by ID and not by position.
void SpecialCharactersView::rebuildChooser()
{
    m_updatingChooser = true;
    m_chooser->clear();
    const auto &builtIns = SpecialCharacterBuiltIns::allCases();
    for (SpecialCharacterBuiltIn builtIn : builtIns) {
        m_chooser->addItem(m_strings.name(builtIn), SpecialCharacterBuiltIns::setID(builtIn));
        if (builtIn == SpecialCharacterBuiltIn::recent)
            m_chooser->insertSeparator(m_chooser->count());
    }
    if (!m_store.userSets().isEmpty()) {
        m_chooser->insertSeparator(m_chooser->count());
        for (const SpecialCharacterSet &set : m_store.userSets())
            m_chooser->addItem(set.name, set.id);
    }
    // An ID that is not in the list gives -1, which leaves the chooser with nothing selected.
    m_chooser->setCurrentIndex(m_chooser->findData(selectedID()));
    m_updatingChooser = false;
}

// Brings the widgets in line with the store, and may be called at any time after construction.
// Tiles come first, then the sizes that depend on them, then the scroll position and visible area,
// and last the footer.
void SpecialCharactersView::refresh()
{
    const QString id = selectedID();
    const bool userSet = m_store.isUserSet(id);
    m_updatingChooser = true;
    m_chooser->setCurrentIndex(m_chooser->findData(id));
    m_updatingChooser = false;
    const bool grid = m_store.displayMode() == SpecialCharacterStore::DisplayMode::grid;
    m_gridButton->setChecked(grid);
    m_listButton->setChecked(!grid);
    m_renameAction->setEnabled(userSet);
    m_deleteAction->setEnabled(userSet);

    const QStringList entries = m_store.characters(id);
    const auto style = grid ? SpecialCharacterTile::Style::tile : SpecialCharacterTile::Style::row;
    // Tiles slide to new places only while an entry is being dragged, and not when the system asks
    // for reduced motion. Other changes appear at once.
    const bool slide = m_dragging.has_value() && !SystemSettings::shared().reduceMotion();
    m_entries->show(
        entries, style,
        [this, id, userSet, style](SpecialCharacterTile &tile, const QString &entry, int) {
            // A kept tile shows the same entry: only what can differ is set again, so that one
            // change to a large set does not redo every tile's names.
            const bool fresh = tile.property("fresh").toBool();
            const std::optional<QString> customName = m_store.customName(entry, id);
            if (fresh || tile.customName() != customName || tile.style() != style)
                tile.setEntry(entry, customName, style);
            tile.setHovered(m_viewState.hovered() && *m_viewState.hovered() == entry);
            // Handlers are attached once per tile. Connecting again on each refresh would make one
            // click insert the entry several times. Capturing the entry is sound because a kept
            // tile goes on showing the same one.
            if (fresh) {
                // Leaving clears the hover only if it still belongs to this entry. When the
                // pointer moves from A to B and B reports first, the state is already B, so A's
                // late exit does not erase it.
                tile.onHover = [this, entry](bool inside) {
                    if (inside)
                        m_viewState.setHovered(entry);
                    else if (m_viewState.hovered() == entry)
                        m_viewState.setHovered(std::nullopt);
                };
                // The entry being dragged is shared with the drop delegates by pointer and also
                // decides whether refresh() slides the tiles.
                tile.onDrag = [this, entry](bool started) {
                    if (started)
                        m_dragging = entry;
                    else
                        m_dragging.reset();
                };
                connect(&tile, &QAbstractButton::clicked, this, [this, entry] { m_controller.insert(entry); });
            }
            // Set on every refresh, since a kept tile may have been shown for another set before.
            // Sets that are not the user's accept no drops on their tiles.
            if (userSet)
                tile.setDropDelegate(TileDropDelegate{entry, id, &m_store, &m_dragging});
            else
                tile.setDropDelegate(std::nullopt);
        },
        slide);
    m_entries->setVisible(!entries.isEmpty());
    m_emptyLabel->setVisible(entries.isEmpty());
    m_emptyLabel->setText(id == SpecialCharacterBuiltIns::setID(SpecialCharacterBuiltIn::recent) ? m_strings.emptyRecent
                                                                                                   : m_strings.emptySet);
    const int width = m_scroll->viewport()->width();
    // The width is passed on before the height is read, so the height fits that width. In a
    // viewport of 240 by 180, entries 900 high give content of 240 by 900, while an empty set
    // gives 240 by 180, filled by the label.
    m_entries->setContentWidth(width);
    m_scroll->widget()->resize(width, entries.isEmpty() ? m_scroll->viewport()->height() : m_entries->height());
    m_emptyLabel->setGeometry(0, 0, width, m_scroll->viewport()->height());
    // The list returns to the top only when a different set is shown. Adding an entry or switching
    // the mode does not reset the position.
    if (id != m_shownSetID) {
        m_shownSetID = id;
        m_scroll->verticalScrollBar()->setValue(0);
    }
    // Needed even after the scroll bar was set: a bar already at 0 sends no signal, yet the tiles
    // or their size may have changed.
    updateVisibleArea();

    m_addDivider->setVisible(userSet);
    m_addRow->setVisible(userSet);
    // The hovered entry can have another custom name now, or none in the newly selected set.
    updateFooter();
}

// Watches the scroll viewport and the add field. Events are passed on and not consumed, so both
// widgets still handle them as usual.
bool SpecialCharactersView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        // Repeats the sizing done in refresh() for the new width, without going through the tiles
        // again.
        const int width = m_scroll->viewport()->width();
        m_entries->setContentWidth(width);
        const bool empty = m_entries->count() == 0;
        m_scroll->widget()->resize(width, empty ? m_scroll->viewport()->height() : m_entries->height());
        m_emptyLabel->setGeometry(0, 0, width, m_scroll->viewport()->height());
        updateVisibleArea();
    }
    if (watched == m_addField && event->type() == QEvent::MouseButtonPress) {
        // The panel takes the keyboard only while its field is being edited.
        if (auto *panel = qobject_cast<SpecialCharactersPanel *>(window())) {
            // The filter runs before the field sees the press, so the panel already accepts focus
            // when the field handles the click. Accepting has to come before activating.
            panel->setAcceptsFocus(true);
            panel->activateWindow();
        }
    }
    if (watched == m_addField && event->type() == QEvent::FocusOut) {
        if (auto *panel = qobject_cast<SpecialCharactersPanel *>(window()))
            panel->setAcceptsFocus(false);
    }
    return QWidget::eventFilter(watched, event);
}

void SpecialCharactersView::updateVisibleArea()
{
    const QSize shown = m_scroll->viewport()->size();
    // The area is in the content's coordinates: scrolled down by 300 in a viewport of 240 by 180,
    // it starts at (0, 300) with that size. The left edge stays 0 because the content is as wide
    // as the viewport.
    m_entries->setVisibleArea(QRect(QPoint(0, m_scroll->verticalScrollBar()->value()), shown));
}

void SpecialCharactersView::updateFooter()
{
    const std::optional<QString> &hovered = m_viewState.hovered();
    if (!hovered) {
        m_footerName->setText(QStringLiteral(" "));
        m_footerCodePoints->clear();
        return;
    }
    // The custom name is looked up in the selected set, so one entry can be named differently from
    // set to set.
    const QString name = SpecialCharacterInfo::stripName(*hovered, m_store.customName(*hovered, selectedID()));
    m_footerName->setText(name);
    m_footerCodePoints->setText(SpecialCharacterInfo::codePoints(*hovered));
}

void SpecialCharactersView::updateAddButton()
{
    // Judges the text by the same function as addTyped(), so the button is enabled exactly when
    // adding would go ahead.
    m_addButton->setEnabled(!SpecialCharacterStore::charactersIn(m_addField->text()).isEmpty());
}

void SpecialCharactersView::addTyped()
{
    const QString text = m_addField->text();
    // Return in the field leads here as well and is not stopped by the disabled button, so the
    // check is repeated.
    if (SpecialCharacterStore::charactersIn(text).isEmpty())
        return;
    m_store.addCharacters(text, selectedID());
    // Clearing sends textChanged, which disables the add button again.
    m_addField->clear();
}

void SpecialCharactersView::addAsOne()
{
    // The whole text is offered as a single entry. If the store refuses it, the text stays in the
    // field to be corrected.
    if (m_store.addEntry(m_addField->text(), selectedID()))
        m_addField->clear();
    else
        SpecialCharactersBeep::beep();
}

QList<SpecialCharacterTile *> SpecialCharactersView::tiles() const
{
    return m_entries->tiles();
}

int SpecialCharactersView::entryIndex(const QWidget *tile) const
{
    return m_entries->indexOf(tile);
}

// The index counts entries of the selected set, in the order the tiles are shown. One outside the
// range gives null, which callers must check. Otherwise the menu belongs to the given parent.
QMenu *SpecialCharactersView::makeContextMenu(int index, QWidget *parent)
{
    const QString id = selectedID();
    const QStringList entries = m_store.characters(id);
    if (index < 0 || index >= entries.size())
        return nullptr;
    const QString entry = entries[index];
    auto *menu = new QMenu(parent);
    menu->addAction(m_strings.insert, this, [this, entry] { m_controller.insert(entry); });
    QList<SpecialCharacterSet> others;
    // The set on display is left out as a target. With user sets A and B and A selected, only B is
    // offered; with a built-in set selected, both are.
    for (const SpecialCharacterSet &set : m_store.userSets())
        if (set.id != id)
            others.append(set);
    if (!others.isEmpty()) {
        QMenu *submenu = menu->addMenu(m_strings.addToSet);
        for (const SpecialCharacterSet &set : others) {
            // The actions run after this method has returned, so they capture their own copies of
            // the entry and the set ID.
            const QString target = set.id;
            submenu->addAction(set.name, this, [this, entry, target] { m_store.addEntry(entry, target); });
        }
    }
    if (m_store.isUserSet(id)) {
        menu->addSeparator();
        menu->addAction(m_strings.renameCharacter, this,
                        [this, entry, id] { m_controller.promptToRenameCharacter(entry, id); });
        // Removal goes by position in the set, whereas renaming above goes by the entry's text.
        menu->addAction(m_strings.removeFromSet, this, [this, index, id] { m_store.removeCharacter(index, id); });
    }
    return menu;
}

void SpecialCharactersView::contextMenuEvent(QContextMenuEvent *event)
{
    const int index = m_entries->indexOf(childAt(event->pos()));
    // A click beside the tiles gets the default handling, which lets the event travel on to the
    // parent.
    if (index < 0) {
        QWidget::contextMenuEvent(event);
        return;
    }
    QMenu *menu = makeContextMenu(index, this);
    if (!menu)
        return;
    // popup() returns at once and each request builds a new menu, so the menu has to delete itself
    // on closing or they would pile up under this view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
