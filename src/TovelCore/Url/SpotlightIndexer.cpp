/*
 * Turns notes into searchable items and keeps them in a JSON file that is replaced as a whole. A
 * note becomes an Entry through entry(), then an Item through item(); submit() numbers the
 * finished list and hands it to the executor, whose job writes it with writeItems(), and
 * readItems() reads it back. Calls and jobs share one State, where the numbers let a job see that
 * a newer one has already run. The item identifier is the note's own URL, so a search result can
 * be turned back into a note.
 */
#include "TovelCore/Url/SpotlightIndexer.h"

#include "TovelCore/Support/Executor.h"
#include "TovelCore/Support/TextRules.h"
#include "TovelCore/Support/TovelSupportDirectory.h"
#include "TovelCore/Url/TovelURL.h"
#include "TovelCore/Vault/TovelNote.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTextBoundaryFinder>
#include <QtDebug>

const QString SpotlightIndexer::domainIdentifier = QStringLiteral("app.tovel.notes");

namespace {

// Walks grapheme boundaries rather than UTF-16 units, so the cut does not split a surrogate pair
// or part a letter from its combining accent. toNextBoundary() gives -1 past the end, which means
// the text has fewer than `count` characters and is returned whole.
QString firstCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

bool isEdgeMark(QChar c)
{
    return c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char(' ');
}

// fromJson() reads these same keys, so a key renamed here must be renamed there too. An absent
// optional leaves its key out altogether, which is how absent keywords stay distinct from an empty
// list.
QJsonObject toJson(const SpotlightIndexer::Item &item)
{
    QJsonObject object{
        {QStringLiteral("identifier"), item.identifier},
        {QStringLiteral("domainIdentifier"), item.domainIdentifier},
        {QStringLiteral("contentType"), item.contentType},
        {QStringLiteral("title"), item.title},
        {QStringLiteral("displayName"), item.displayName},
        {QStringLiteral("contentDescription"), item.contentDescription},
        {QStringLiteral("containerDisplayName"), item.containerDisplayName},
    };
    if (item.keywords)
        object.insert(QStringLiteral("keywords"), QJsonArray::fromStringList(*item.keywords));
    if (item.contentUrl)
        object.insert(QStringLiteral("contentURL"), *item.contentUrl);
    return object;
}

SpotlightIndexer::Item fromJson(const QJsonObject &object)
{
    SpotlightIndexer::Item item;
    item.identifier = object.value(QStringLiteral("identifier")).toString();
    item.domainIdentifier = object.value(QStringLiteral("domainIdentifier")).toString();
    item.contentType = object.value(QStringLiteral("contentType")).toString();
    item.title = object.value(QStringLiteral("title")).toString();
    item.displayName = object.value(QStringLiteral("displayName")).toString();
    item.contentDescription = object.value(QStringLiteral("contentDescription")).toString();
    item.containerDisplayName = object.value(QStringLiteral("containerDisplayName")).toString();
    if (object.contains(QStringLiteral("keywords"))) {
        QStringList keywords;
        for (const QJsonValue &value : object.value(QStringLiteral("keywords")).toArray())
            keywords.append(value.toString());
        item.keywords = keywords;
    }
    if (object.contains(QStringLiteral("contentURL")))
        item.contentUrl = object.value(QStringLiteral("contentURL")).toString();
    return item;
}

// Writes the items, readable and writable by the user only; the old file stays whole on failure.
bool writeItems(const QString &path, const QList<SpotlightIndexer::Item> &items, QString *error)
{
    QJsonArray array;
    for (const SpotlightIndexer::Item &item : items)
        array.append(toJson(item));
    const QJsonObject root{{QStringLiteral("domainIdentifier"), SpotlightIndexer::domainIdentifier},
                           {QStringLiteral("items"), array}};
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        FileAccess::writeAtomically(path, QJsonDocument(root).toJson(QJsonDocument::Compact), true);
    } catch (const FileError &failure) {
        *error = failure.message();
        return false;
    }
    return true;
}

} // namespace

QString SpotlightIndexer::Entry::identifier() const
{
    return TovelURL::noteID(id).absoluteString();
}

// Brackets and spaces are stripped from both ends before the split at commas: "[a, b]" becomes "a,
// b", then "a" and " b", and the trim of each piece removes the inner space. An empty value gives
// an empty list.
QStringList SpotlightIndexer::keywords(const QString &tagsValue)
{
    qsizetype start = 0;
    qsizetype end = tagsValue.size();
    while (start < end && isEdgeMark(tagsValue.at(start)))
        ++start;
    while (end > start && isEdgeMark(tagsValue.at(end - 1)))
        --end;
    QStringList result;
    for (const QString &piece : tagsValue.mid(start, end - start).split(QLatin1Char(','), Qt::SkipEmptyParts))
        result.append(TextRules::trimmedHorizontally(piece));
    return result;
}

SpotlightIndexer::Entry SpotlightIndexer::entry(const TovelNote &note)
{
    const auto tags = note.frontmatter.constFind(QStringLiteral("tags"));
    // A note without a "tags" key gets an empty keyword list, which item() turns into an absent
    // one.
    return Entry{note.relativePath, note.title(), firstCharacters(note.body, descriptionLength),
                 tags == note.frontmatter.cend() ? QStringList() : keywords(*tags), note.fileUrl};
}

SpotlightIndexer::Item SpotlightIndexer::item(const Entry &entry, const QString &vaultName)
{
    Item item;
    item.identifier = entry.identifier();
    item.domainIdentifier = domainIdentifier;
    item.contentType = QStringLiteral("text/plain");
    item.title = entry.title;
    item.displayName = entry.title;
    item.contentDescription = entry.description;
    if (!entry.keywords.isEmpty())
        item.keywords = entry.keywords;
    item.contentUrl = entry.fileUrl;
    item.containerDisplayName = vaultName;
    return item;
}

void SpotlightIndexer::index(const QList<TovelNote> &notes, const QString &vaultName)
{
    QList<Entry> entries;
    entries.reserve(notes.size());
    for (const TovelNote &note : notes)
        entries.append(entry(note));
    index(entries, vaultName);
}

// Held by shared_ptr, because a queued job may still run after the indexer is gone.
struct FileSpotlightIndexer::State {
    QMutex mutex;
    quint64 issued = 0;  // guarded by mutex
    quint64 written = 0; // the newest call that reached the file; guarded by mutex
};

FileSpotlightIndexer::FileSpotlightIndexer(QString indexFile, Executor &executor)
    : m_indexFile(std::move(indexFile)), m_executor(executor), m_state(std::make_shared<State>())
{
}

std::optional<QString> FileSpotlightIndexer::defaultIndexFile()
{
    const std::optional<QString> folder = TovelSupportDirectory::tovelFolder();
    if (!folder)
        return std::nullopt;
    return QDir(*folder).filePath(QStringLiteral("SearchItems.json"));
}

QList<SpotlightIndexer::Item> FileSpotlightIndexer::readItems(const QString &indexFile)
{
    QFile file(indexFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Text that is not JSON parses to a null document, whose object is empty, so the loop below
    // finds no items.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QList<Item> items;
    for (const QJsonValue &value : root.value(QStringLiteral("items")).toArray())
        items.append(fromJson(value.toObject()));
    return items;
}

void FileSpotlightIndexer::index(const QList<Entry> &entries, const QString &vaultName)
{
    QList<Item> items;
    items.reserve(entries.size());
    for (const Entry &entry : entries)
        items.append(item(entry, vaultName));
    submit(std::move(items));
}

void FileSpotlightIndexer::clear()
{
    submit(std::nullopt);
}

// `items` absent removes the file (the domain's items) instead of writing it.
void FileSpotlightIndexer::submit(std::optional<QList<Item>> items)
{
    quint64 call;
    {
        QMutexLocker lock(&m_state->mutex);
        // Numbers start at 1 and follow the order of the calls, whatever order the executor runs
        // the jobs in.
        call = ++m_state->issued;
    }
    // The job captures copies and the shared state, not `this`, so it does not depend on the
    // indexer's lifetime.
    m_executor.runInBackground([state = m_state, path = m_indexFile, call, items = std::move(items)] {
        // The lock is held until the file is written or removed, so checking the number and
        // touching the file are one step for competing jobs.
        QMutexLocker lock(&state->mutex);
        if (call < state->written)
            return; // a later call has already replaced the items
        // With calls 1 and 2 pending, if 2 runs first `written` becomes 2 and job 1 then stops at
        // 1 < 2. The number is set before the write, so a failed write also keeps older jobs out.
        state->written = call;
        if (!items) {
            QFile::remove(path);
            return;
        }
        QString error;
        if (!writeItems(path, *items, &error))
            qWarning().noquote() << QStringLiteral("Tovel: Spotlight indexing failed - ") + error;
    });
}
