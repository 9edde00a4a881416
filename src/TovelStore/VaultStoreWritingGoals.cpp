/*
 * Keeps word-count goals for notes and folders, counts the words that go towards them and starts
 * writing sprints. A note's goal is a frontmatter property and is changed through the same calls
 * as other properties. Folder goals are one map per vault in the preferences; loadedFolderGoals
 * reads it into a cache tagged with its key, and setFolderGoal replaces cache and stored map
 * before bumping the generation. Word counts take the live draft before the stored body.
 */
#include "TovelStore/VaultStore.h"

#include "TovelCore/Daily/WordCount.h"
#include "TovelCore/Vault/FileName.h"

#include <QFileInfo>
#include <limits>

namespace {

QString folderGoalsKey(const Vault &vault)
{
    return QStringLiteral("TovelFolderGoals-") + FileName::lastComponent(vault.rootUrl());
}

// A goal as the preferences hold it: an integer, or a whole number read back from the file as a
// double. Text, fractions and anything else are not goals.
std::optional<int> storedGoal(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // 500.0 survives the trip through qint64, while 500.5 comes back as 500.0 and is refused.
        if (!ok || number != double(qint64(number)) || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(number);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

QString VaultStore::WritingGoalPrompt::id() const
{
    return (kind == Kind::note ? QStringLiteral("note:") : QStringLiteral("folder:")) + target;
}

int VaultStore::wordCountOfNote(const QString &id) const
{
    const auto note = m_notesByID.constFind(id);
    if (note == m_notesByID.constEnd())
        return 0;
    // The draft wins over the stored body, so the count follows typing that is not saved yet.
    return WordCount::count(liveDraft(id).value_or(note->body));
}

int VaultStore::wordCountOfFolder(const QString &folder) const
{
    int total = 0;
    for (const TovelNote &note : notes(folder)) {
        if (note.isCanvas() || note.isDocument() || !m_notesByID.contains(note.id()))
            continue;
        total += wordCountOfNote(note.id());
    }
    return total;
}

std::optional<int> VaultStore::noteGoal(const QString &id) const
{
    const auto note = m_notesByID.constFind(id);
    if (note == m_notesByID.constEnd())
        return std::nullopt;
    return WritingGoals::target(note->frontmatter);
}

bool VaultStore::setNoteGoal(std::optional<int> goal, const QString &id)
{
    // No range check: a goal below 1 is written as given and reads back as no goal.
    if (!goal)
        return removeProperty(WritingGoals::frontmatterKey, id);
    return setProperty(QString::number(*goal), WritingGoals::frontmatterKey, id);
}

const QHash<QString, int> &VaultStore::loadedFolderGoals()
{
    static const QHash<QString, int> none;
    if (!m_vault)
        return none;
    const QString key = folderGoalsKey(*m_vault);
    // The cache answers for the key it was filled under; with another key the map is read again.
    // An empty result is cached too.
    if (m_folderGoalsCacheVault == key)
        return m_folderGoalsCache;
    QHash<QString, int> goals;
    if (const auto stored = defaults().mapValue(key)) {
        for (auto entry = stored->constBegin(); entry != stored->constEnd(); ++entry) {
            const std::optional<int> goal = storedGoal(entry.value());
            if (!goal) {
                // One value of the wrong kind and the whole dictionary is disregarded.
                goals.clear();
                // Going on would insert the entries after the bad one: {A: 300, B: text, C: 200}
                // must give no goals, not C alone.
                break;
            }
            goals.insert(entry.key(), *goal);
        }
    }
    m_folderGoalsCache = std::move(goals);
    m_folderGoalsCacheVault = key;
    return m_folderGoalsCache;
}

std::optional<int> VaultStore::folderGoal(const QString &folder)
{
    const auto &goals = loadedFolderGoals();
    const auto goal = goals.constFind(folder);
    if (goal == goals.constEnd())
        return std::nullopt;
    return *goal;
}

void VaultStore::setFolderGoal(std::optional<int> goal, const QString &folder)
{
    if (!m_vault)
        return;
    // A copy, because the call returns the cache itself. It also leaves the cache tagged with this
    // vault's key, so the tag needs no update below.
    QHash<QString, int> goals = loadedFolderGoals();
    // Zero and negative goals remove the entry, just as no goal does.
    if (!goal || *goal < 1)
        goals.remove(folder);
    else
        goals.insert(folder, *goal);
    QVariantMap stored;
    for (auto entry = goals.constBegin(); entry != goals.constEnd(); ++entry)
        stored.insert(entry.key(), qint64(entry.value()));
    // Moving empties goals, so the map to store has to be built before this.
    m_folderGoalsCache = std::move(goals);
    defaults().setValue(folderGoalsKey(*m_vault), stored);
    bump(m_folderGoalsGeneration, Prop::folderGoalsGeneration);
}

void VaultStore::startSprint(int minutes, int words)
{
    // Words already in the selected note when the sprint starts; without a selection the baseline
    // is 0.
    const int baseline = m_selectedNoteID ? wordCountOfNote(*m_selectedNoteID) : 0;
    setSprint(WritingSprint(m_services.clock->now(), minutes, words, baseline));
}
