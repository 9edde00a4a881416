/*
 * Keeps the state around the editor: overlay, inspector, explore mode, focus mode and formatting
 * bar. Entering explore or focus mode leaves the other. Focus remembers which panels were open,
 * hides them and puts them back on leaving. While it lasts, typing and pointer movement share one
 * scheduled task that fades the chrome.
 */
#include "TovelStore/VaultStore.h"

#include "TovelCore/Daily/WordCount.h"

#include <QFileInfo>
#include <QPointer>

std::optional<VaultStore::InspectorTab> VaultStore::InspectorTab::fromRawValue(const QString &rawValue)
{
    // Searches through rawValue(), so the spellings stand in one place; an unknown string gives no
    // tab.
    for (InspectorTab tab : allCases()) {
        if (tab.rawValue() == rawValue)
            return tab;
    }
    return std::nullopt;
}

QString VaultStore::InspectorTab::rawValue() const
{
    switch (m_case) {
    case backlinks: return QStringLiteral("backlinks");
    case outgoing: return QStringLiteral("outgoing");
    case tags: return QStringLiteral("tags");
    case properties: return QStringLiteral("properties");
    case outline: return QStringLiteral("outline");
    }
    return {};
}

void VaultStore::setOverlay(Overlay overlay)
{
    // Setting the overlay that is already up keeps its query; only a real change clears it.
    if (overlay == m_overlay)
        return;
    m_overlay = overlay;
    emit changed(Prop::overlay);
    setOverlayQuery(QString());
}

void VaultStore::showInspector(InspectorTab tab)
{
    setInspectorTab(tab);
    setIsInspectorShown(true);
}

void VaultStore::toggleInspector(InspectorTab tab)
{
    // Hides only the tab on show: with tags open, asking for outline switches to outline and the
    // inspector stays.
    if (m_isInspectorShown && m_inspectorTab == tab) {
        setIsInspectorShown(false);
        return;
    }
    showInspector(tab);
}

void VaultStore::toggleExplore()
{
    if (m_isExploring) {
        setIsExploring(false);
        return;
    }
    if (!m_selectedNoteID)
        return;
    // Leaving through toggleFocus() brings back the panels saved on entering focus.
    if (m_isFocusing)
        toggleFocus();
    setExploreCentreID(m_selectedNoteID);
    setIsExploring(true);
}

void VaultStore::openFromExplore(const QString &id)
{
    if (!m_notesByID.contains(id))
        return;
    // The selection would not change here, so explore mode is left directly.
    if (m_selectedNoteID == id) {
        setIsExploring(false);
        return;
    }
    // The selection's follow-up leaves explore mode.
    setSelectedNoteID(id);
}

void VaultStore::exploreRecentre(const QString &id)
{
    if (m_notesByID.contains(id))
        setExploreCentreID(id);
}

void VaultStore::toggleFocus()
{
    if (m_isFocusing) {
        setIsFocusing(false);
        if (m_panelsBeforeFocus) {
            const PanelVisibility saved = *m_panelsBeforeFocus;
            setIsSidebarShown(saved.sidebar);
            setIsGraphShown(saved.graph);
            setIsInspectorShown(saved.inspector);
        }
        setPanelsBeforeFocus(std::nullopt);
        // The scheduled fade does not check for focus mode itself: left pending, it could fade the
        // chrome after focus has ended.
        m_services.scheduler->cancel(m_focusFadeTask);
        setIsFocusChromeFaded(false);
        return;
    }

    const std::optional<TovelNote> selected = selectedNote();
    if (!selected)
        return;
    const TovelNote &note = *selected;
    // Only Markdown text can be written in focus: boards and documents have no editor text.
    const QString extension = QFileInfo(note.id()).suffix().toLower();
    if (extension == QLatin1String("canvas") || DocumentFileKind::fromPathExtension(extension))
        return;
    if (m_editorMode == EditorViewMode::read)
        return;

    setIsExploring(false);
    // A live draft goes before the stored body, so the words in it belong to the baseline.
    setFocusBaselineWords(WordCount::count(liveDraft(note.id()).value_or(note.body)));
    // Taken before the panels are hidden below; afterwards it would record three closed panels.
    setPanelsBeforeFocus(PanelVisibility{m_isSidebarShown, m_isGraphShown, m_isInspectorShown});
    setIsSidebarShown(false);
    setIsGraphShown(false);
    setIsInspectorShown(false);
    setIsFocusChromeFaded(false);
    setIsFocusing(true);
}

void VaultStore::focusTyped()
{
    if (!m_isFocusing)
        return;
    // Each keystroke restarts the wait, so the chrome fades only after a pause of
    // focusFadeDelayMs.
    m_services.scheduler->cancel(m_focusFadeTask);
    QPointer<VaultStore> self(this);
    m_focusFadeTask = m_services.scheduler->schedule(focusFadeDelayMs, [self] {
        if (self)
            self->setIsFocusChromeFaded(true);
    });
}

void VaultStore::focusPointerMoved()
{
    if (!m_isFocusing)
        return;
    m_services.scheduler->cancel(m_focusFadeTask);
    setIsFocusChromeFaded(false);
}

void VaultStore::setShowFormattingBar(bool show)
{
    if (show == m_showFormattingBar)
        return;
    assignShowFormattingBar(show);
    defaults().setValue(QStringLiteral("TovelShowFormattingBar"), show);
}

void VaultStore::setFormattingBarItems(QList<FormatItem> items)
{
    QStringList raw;
    raw.reserve(items.size());
    for (FormatItem item : items)
        raw.append(FormatItems::rawValue(item));
    // The list is moved away here, which is why the raw names are collected first.
    assignFormattingBarItems(std::move(items));
    defaults().setValue(QStringLiteral("TovelFormattingBarItems"), raw);
}
