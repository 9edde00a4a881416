/*
 * Fills the View menu with the settings items and keeps their titles, checks and enabled states in
 * step with the store. The constructor creates the items once and wires each to a small handler;
 * most handlers only write a preference or call the store, and refresh later reads that state back
 * into the items. Zoom items have two meanings, canvas zoom or text size, decided by the selected
 * note at the moment of use. The caret submenu keeps its own list of rows, which refreshCaret and
 * nameColours walk, so those rows must exist before either runs.
 */
#include "Tovel/Menus/ViewSettingsMenu.h"

#include "Tovel/CommandRouter.h"
#include "Tovel/Menus/TextSizeStep.h"
#include "Tovel/Theme/TovelCaret.h"
#include "Tovel/TovelCommands.h"
#include "Tovel/TovelEditorFont.h"
#include "TovelCore/Url/AppSignals.h"
#include "TovelEditorKit/EditorCaretStyle.h"
#include "TovelStore/VaultStore.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace {

const QString focusModeKey = QStringLiteral("TovelFocusMode");
const QString typewriterModeKey = QStringLiteral("TovelTypewriterMode");
const QString writingAidsKey = QStringLiteral("TovelWritingAids");

} // namespace

ViewSettingsMenu::ViewSettingsMenu(TovelCommands &commands, VaultStore &store, QMenu *view)
    : QObject(&commands), m_commands(commands), m_store(store)
{
    const std::pair<const char *, CanvasZoomCommand> zooms[] = {
        {"zoomIn", CanvasZoomCommand::zoomIn},
        {"zoomOut", CanvasZoomCommand::zoomOut},
        {"actualSize", CanvasZoomCommand::actualSize},
        {"zoomToFit", CanvasZoomCommand::zoomToFit},
    };
    for (const auto &[name, command] : zooms) {
        // The title is left empty because it depends on whether a canvas is selected; refresh
        // supplies it.
        QAction *item = commands.add(view, QString::fromLatin1(name), QString());
        connect(item, &QAction::triggered, this, [this, command = command] { zoom(command); });
    }
    view->addSeparator();
    connect(commands.add(view, QStringLiteral("toggleFocus"), QStringLiteral("Focus")), &QAction::triggered, this, [this] { m_store.toggleFocus(); });
    QAction *dim = commands.add(view, QStringLiteral("dimOtherSentences"), QStringLiteral("Dim Other Sentences"));
    dim->setCheckable(true);
    // Qt flips the item's check by itself when it is chosen, while this flips the stored value.
    // The stored value is the one that counts, and refresh sets the check from it again.
    connect(dim, &QAction::triggered, this, [this] { toggle(focusModeKey); });
    QAction *typewriter = commands.add(view, QStringLiteral("typewriterMode"), QStringLiteral("Typewriter Mode"));
    typewriter->setCheckable(true);
    connect(typewriter, &QAction::triggered, this, [this] { toggle(typewriterModeKey); });
    view->addSeparator();

    // The editor answers these along the focus chain; with no editor focused they do nothing.
    const struct {
        const char *name, *title, *selector;
    } folds[] = {{"foldSection", "Fold Section", "tovelFoldSection:"},
                 {"unfoldSection", "Unfold Section", "tovelUnfoldSection:"},
                 {"unfoldAll", "Unfold All", "tovelUnfoldAll:"}};
    for (const auto &fold : folds) {
        const QString selector = QString::fromLatin1(fold.selector);
        connect(commands.add(view, QString::fromLatin1(fold.name), QString::fromLatin1(fold.title)), &QAction::triggered, this,
                [selector] { CommandRouter::send(selector); });
    }
    view->addSeparator();

    connect(commands.add(view, QStringLiteral("writingGoal"), QStringLiteral("Writing Goal...")), &QAction::triggered, this, [this] {
        // The prompt is tied to the note selected now; with no selection the command does nothing.
        if (const std::optional<QString> id = m_store.selectedNoteID())
            m_store.setWritingGoalPrompt(VaultStore::WritingGoalPrompt::note(*id));
    });
    QAction *aids = commands.add(view, QStringLiteral("writingAids"), QStringLiteral("Writing Aids"));
    aids->setCheckable(true);
    connect(aids, &QAction::triggered, this, [this] { toggle(writingAidsKey); });
    m_caret = view->addMenu(QStringLiteral("Caret"));
    buildCaretMenu();
    // The tone names follow the accent and the appearance, which the menu does not observe.
    nameColours();
    connect(m_caret, &QMenu::aboutToShow, this, &ViewSettingsMenu::nameColours);
    view->addSeparator();
}

// Adds one checkable row per value under four headings and records each row with its preference
// key and raw value, which is all that refreshCaret needs to find the current choice.
void ViewSettingsMenu::buildCaretMenu()
{
    const auto addRow = [this](const QString &key, const QString &raw, const QString &label) {
        QAction *row = m_caret->addAction(label);
        row->setObjectName(QStringLiteral("caret.") + key + QLatin1Char('.') + raw);
        row->setCheckable(true);
        connect(row, &QAction::triggered, this, [this, key, raw] {
            // The rows are not in an exclusive action group, so Qt would leave the former choice
            // checked. Refreshing right after the write clears it, and also restores the check
            // when the row already in force is chosen again.
            m_store.defaults().setValue(key, raw);
            refreshCaret();
        });
        m_caretRows.append({key, raw, row});
    };
    m_caret->addSection(QStringLiteral("Shape"));
    for (const EditorCaretStyle::Shape shape : EditorCaretStyle::Shape::allCases())
        addRow(shapeKey, shape.rawValue(), shape.label());
    m_caret->addSection(QStringLiteral("Colour"));
    // The label stays empty until nameColours runs, which the constructor does straight after this
    // method.
    for (const TovelCaret::Colour colour : TovelCaret::Colour::allCases())
        addRow(colourKey, colour.rawValue(), QString());
    m_caret->addSection(QStringLiteral("Thickness"));
    for (const EditorCaretStyle::Weight weight : EditorCaretStyle::Weight::allCases())
        addRow(weightKey, weight.rawValue(), weight.label());
    m_caret->addSection(QStringLiteral("Blink"));
    for (const EditorCaretStyle::Blink blink : EditorCaretStyle::Blink::allCases())
        addRow(blinkKey, blink.rawValue(), blink.label());
}

// The suffix is compared in lower case, so "Plan.CANVAS" counts too. No selection gives false.
bool ViewSettingsMenu::canvasSelected() const
{
    const std::optional<TovelNote> note = m_store.selectedNote();
    return note && QFileInfo(note->fileUrl).suffix().toLower() == QLatin1String("canvas");
}

// Falls back to the default size while the user has never changed it.
double ViewSettingsMenu::textSize() const
{
    return m_store.defaults().doubleValue(TovelEditorFont::sizeKey).value_or(TovelEditorFont::defaultSize);
}

// A canvas takes the raw command as an application-wide signal and the text size stays untouched.
// Otherwise the size preference moves one step, and it is not written when the step would change
// nothing, as at either end of the ladder or for zoom to fit.
void ViewSettingsMenu::zoom(CanvasZoomCommand command)
{
    if (canvasSelected()) {
        AppSignals::instance().post(AppSignals::canvasZoomName, CanvasZoomCommands::rawValue(command));
        return;
    }
    if (const std::optional<double> size = TextSizeStep::next(command, textSize()))
        m_store.defaults().setValue(TovelEditorFont::sizeKey, *size);
}

// A preference that was never set reads as off, so the first toggle stores true. The check in
// refresh uses the same fallback, and the two must agree.
void ViewSettingsMenu::toggle(const QString &key)
{
    m_store.defaults().setValue(key, !m_store.defaults().boolValue(key).value_or(false));
}

// Brings every item into line with the selection, the editor mode and the preferences. It looks
// the items up by the names given in the constructor, so a renamed item has to be renamed here as
// well.
void ViewSettingsMenu::refresh()
{
    const bool hasNote = m_store.selectedNoteID().has_value();
    // Focus and folding need an editor to act on, so reading mode disables them even with a note
    // selected.
    const bool editable = hasNote && m_store.editorMode() != EditorViewMode::read;
    const bool canvas = hasNote && canvasSelected();
    const double size = textSize();
    const auto item = [this](const char *name) { return m_commands.action(QString::fromLatin1(name)); };

    item("zoomIn")->setText(canvas ? QStringLiteral("Zoom In") : QStringLiteral("Bigger Text"));
    item("zoomOut")->setText(canvas ? QStringLiteral("Zoom Out") : QStringLiteral("Smaller Text"));
    item("actualSize")->setText(canvas ? QStringLiteral("Actual Size") : QStringLiteral("Actual Text Size"));
    item("zoomToFit")->setText(QStringLiteral("Zoom to Fit"));
    // A text row is enabled exactly when choosing it changes the size.
    for (const auto &[name, command] : {std::pair{"zoomIn", CanvasZoomCommand::zoomIn}, std::pair{"zoomOut", CanvasZoomCommand::zoomOut},
                                        std::pair{"actualSize", CanvasZoomCommand::actualSize}})
        item(name)->setEnabled(hasNote && (canvas || TextSizeStep::next(command, size).has_value()));
    // Text has no size to fit to, so this item is available for a canvas alone.
    item("zoomToFit")->setEnabled(canvas);

    item("toggleFocus")->setText(m_store.isFocusing() ? QStringLiteral("Leave Focus") : QStringLiteral("Focus"));
    item("toggleFocus")->setEnabled(editable);
    const Preferences &defaults = m_store.defaults();
    item("dimOtherSentences")->setChecked(defaults.boolValue(focusModeKey).value_or(false));
    item("typewriterMode")->setChecked(defaults.boolValue(typewriterModeKey).value_or(false));
    item("writingAids")->setChecked(defaults.boolValue(writingAidsKey).value_or(false));
    for (const char *name : {"foldSection", "unfoldSection", "unfoldAll"})
        item(name)->setEnabled(editable);
    item("writingGoal")->setEnabled(hasNote);
    refreshCaret();
}

void ViewSettingsMenu::refreshCaret()
{
    const Preferences &defaults = m_store.defaults();
    const QString colourValue = defaults.stringValue(colourKey).value_or(QStringLiteral("accent"));
    // The current raw value for each preference key. A row is checked when its own value equals
    // the entry under its key, which gives one comparison for all four groups. The colour passes
    // through stored, so the row compared is the one for the colour that the preference resolves
    // to.
    const QHash<QString, QString> current{
        {shapeKey, m_commands.caretShape()},
        {weightKey, m_commands.caretWeight()},
        {blinkKey, m_commands.caretBlink()},
        {colourKey, TovelCaret::Colour::stored(colourValue).rawValue()},
    };
    // The custom colour is chosen in the settings; the menu only offers to leave it.
    const bool customShown = colourValue == QLatin1String("custom");
    for (const CaretRow &row : std::as_const(m_caretRows)) {
        row.action->setChecked(current.value(row.key) == row.rawValue);
        if (row.key == colourKey)
            row.action->setVisible(row.rawValue != TovelCaret::Colour(TovelCaret::Colour::custom).rawValue() || customShown);
    }
}

// Touches the colour rows only; the other groups got fixed labels when they were built. It runs
// again each time the submenu is about to open, so the names are current whenever they are seen.
void ViewSettingsMenu::nameColours()
{
    for (const CaretRow &row : std::as_const(m_caretRows)) {
        if (row.key != colourKey)
            continue;
        if (const std::optional<TovelCaret::Colour> colour = TovelCaret::Colour::fromRawValue(row.rawValue))
            row.action->setText(colour->label());
    }
}
