/*
 * Moves between linked notes: to the homepage, to the link under the caret, and step by step
 * through the notes linked with one origin. Link targets are resolved by m_index, and links open
 * through openInFocusedPane. A walk remembers its origin in m_linkWalkAnchor, so that further
 * steps follow the origin's links and not those of the note just reached. Requests to reveal a
 * heading and toggled tasks are handled here too.
 */
#include "TovelStore/VaultStore.h"

#include "TovelCore/Markdown/MarkdownTask.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

static const QString homepagePrefix = QStringLiteral("TovelHomepage-");

std::optional<QString> VaultStore::homepageID() const
{
    return defaults().stringValue(perVaultKey(homepagePrefix));
}

void VaultStore::setHomepageID(const std::optional<QString> &id)
{
    if (id)
        defaults().setValue(perVaultKey(homepagePrefix), *id);
    else
        defaults().remove(perVaultKey(homepagePrefix));
    // The id lives in the preferences, not in a member, so this counter is what tells listeners
    // that it changed.
    bump(m_homepageGeneration, Prop::homepageGeneration);
}

void VaultStore::openHomepageIfSet()
{
    if (m_selectedNoteID)
        return;
    const std::optional<QString> home = homepageID();
    // The stored id can outlive its note; then nothing opens and the preference is left as it is.
    if (!home || !m_notesByID.contains(*home))
        return;
    setSelectedNoteID(*home);
    promoteTab(*home);
}

std::optional<TovelParser::LinkNode> VaultStore::linkUnderCaret() const
{
    const std::optional<TovelNote> note = selectedNote();
    if (!note)
        return std::nullopt;
    // Unsaved typing comes first, because the caret stands in the text as typed. With no recorded
    // position the search starts at offset 0.
    const QString text = liveDraft(note->id()).value_or(note->body);
    const auto position = m_editorPositions.constFind(note->id());
    return LinkNavigation::link(position != m_editorPositions.constEnd() ? position->location : 0, text);
}

void VaultStore::openLinkUnderCaret()
{
    const std::optional<TovelParser::LinkNode> link = linkUnderCaret();
    if (!link)
        return;
    const std::optional<QString> target = m_index->noteId(link->target, m_selectedNoteID);
    if (!target)
        return;
    openInFocusedPane(*target);
}

void VaultStore::openInFocusedPane(const QString &id)
{
    // Comes before showing: a stub has an empty body until its file is read.
    hydrateStub(id);
    show(id, m_focusedPane);
    promoteTab(id);
}

// Collects the notes this one links to and those linking to it. Links that resolve to no note are
// dropped; backlinks are looked up by title, not by id.
QStringList VaultStore::linkedDestinations(const QString &id) const
{
    const auto note = m_notesByID.constFind(id);
    if (note == m_notesByID.constEnd())
        return {};
    QStringList outgoing;
    for (const TovelParser::LinkNode &link : m_index->outgoingLinks().value(id)) {
        if (const auto target = m_index->noteId(link.target, id))
            outgoing.append(*target);
    }
    return LinkNavigation::destinations(id, outgoing, m_index->backlinkIds(note->title()));
}

// The anchor holds while the current note is the one the walk reached. After a step from A to B
// the origin at B is A; once the user opens C by other means, the origin is C itself.
QString VaultStore::linkWalkOrigin(const QString &current) const
{
    return m_linkWalkAnchor && m_linkWalkAnchor->at == current ? m_linkWalkAnchor->from : current;
}

void VaultStore::stepLinkedNote(LinkNavigation::Direction direction)
{
    const std::optional<QString> current = noteID(m_focusedPane);
    if (!current)
        return;
    const QString origin = linkWalkOrigin(*current);
    // A fresh walk starts at the first (or last) linked note; a walk under way moves on from
    // the note it reached.
    const std::optional<QString> from = origin == *current ? std::nullopt : current;
    const std::optional<QString> next = LinkNavigation::step(direction, from, linkedDestinations(origin));
    if (!next)
        return;
    openInFocusedPane(*next);
    // With A linking to B and C, the first step records A and B. The next, made at B, asks for the
    // neighbour of B among A's links and records A again.
    m_linkWalkAnchor = LinkWalkAnchor{origin, *next};
}

bool VaultStore::canStepLinkedNote() const
{
    const std::optional<QString> current = noteID(m_focusedPane);
    if (!current)
        return false;
    const QString origin = linkWalkOrigin(*current);
    const auto note = m_notesByID.constFind(origin);
    if (note == m_notesByID.constEnd())
        return false;
    // Asked by the menus after every change: answered once per index, and by the first
    // destination found rather than by every link of a note that may have a million.
    if (m_linkStepAnswer.generation == m_indexGeneration && m_linkStepAnswer.origin == origin)
        return m_linkStepAnswer.canStep;
    const auto stepsSomewhere = [&] {
        for (const TovelParser::LinkNode &link : m_index->outgoingLinks().value(origin)) {
            // A link from the note to itself leads nowhere new and does not count.
            if (const auto target = m_index->noteId(link.target, origin); target && *target != origin)
                return true;
        }
        const QStringList backlinks = m_index->backlinkIds(note->title());
        return std::any_of(backlinks.cbegin(), backlinks.cend(), [&](const QString &id) { return id != origin; });
    };
    // Stored with the index generation and origin it was worked out for, so a change of either
    // asks again. A "no" is kept as well, which spares a note without links the repeated search.
    m_linkStepAnswer = {m_indexGeneration, origin, stepsSomewhere()};
    return m_linkStepAnswer.canStep;
}

void VaultStore::revealHeading(const QString &heading, std::optional<int> index, std::optional<QString> noteID)
{
    // The growing number makes two requests for the same heading differ, so the second is not
    // mistaken for the first.
    ++m_outlineRequests;
    setOutlineTarget(OutlineTarget{heading, m_outlineRequests, index, noteID ? noteID : m_selectedNoteID});
}

std::optional<VaultStore::OutlineTarget> VaultStore::outlineTarget(const QString &id) const
{
    // A target without a note id matches no note.
    if (m_outlineTarget && m_outlineTarget->noteID == id)
        return m_outlineTarget;
    return std::nullopt;
}

std::optional<TextRange> VaultStore::editorPosition(const QString &id) const
{
    const auto found = m_editorPositions.constFind(id);
    if (found == m_editorPositions.constEnd())
        return std::nullopt;
    return *found;
}

// Changes a copy and passes it to save, so the caller's note stays as it was. False means that the
// line gave nothing to toggle and nothing was saved.
bool VaultStore::toggleTask(const TovelNote &note, qsizetype line)
{
    const std::optional<QString> toggled = MarkdownTask::toggled(note.body, line);
    if (!toggled)
        return false;
    TovelNote changed = note;
    changed.body = *toggled;
    save(changed);
    return true;
}
