#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Executor;
struct TovelNote;

// Hands the notes of the open vault to the desktop's search index, so that a search there finds
// them by title, excerpt and tags, and choosing a result opens its "tovel://noteid/..." URL.
// Every item lives in one domain of the application's own: indexing a vault replaces the items of
// the vault indexed before.
class SpotlightIndexer {
public:
    // One note as it goes to the index.
    struct Entry {
        QString id;          // the note id (vault-relative path with extension)
        QString title;       // the file name without folder and extension
        QString description; // the first 300 user-perceived characters of the body
        QStringList keywords; // the tags of the frontmatter
        std::optional<QString> fileUrl;

        // The item's unique identifier, and the URL that opens the note again.
        QString identifier() const;
        bool operator==(const Entry &) const = default;
    };

    // A searchable item as the index keeps it.
    struct Item {
        QString identifier;
        QString domainIdentifier;
        QString contentType;
        QString title;
        QString displayName;
        QString contentDescription;
        std::optional<QStringList> keywords; // absent when the note has no tags
        std::optional<QString> contentUrl;
        QString containerDisplayName; // the vault's name
        bool operator==(const Item &) const = default;
    };

    static const QString domainIdentifier;
    static constexpr int descriptionLength = 300;

    static Entry entry(const TovelNote &note);
    static Item item(const Entry &entry, const QString &vaultName);
    // The keywords of a flattened frontmatter "tags" value: "[a, b]" gives "a" and "b".
    static QStringList keywords(const QString &tagsValue);

    virtual ~SpotlightIndexer() = default;

    // Replaces the domain's items by one per note, in the notes' order. Returns at once.
    void index(const QList<TovelNote> &notes, const QString &vaultName);
    virtual void index(const QList<Entry> &entries, const QString &vaultName) = 0;
    // Removes every item of the domain. Returns at once.
    virtual void clear() = 0;
};

// The Linux index: one JSON file per user, readable by the user only, replaced atomically by a
// background job. A job overtaken by a later call is dropped, so the file always ends with the
// items of the last call.
class FileSpotlightIndexer final : public SpotlightIndexer {
public:
    FileSpotlightIndexer(QString indexFile, Executor &executor);

    // "SearchItems.json" in the application's support folder; absent when there is none.
    static std::optional<QString> defaultIndexFile();
    // The items of an index file; empty when it is missing or unreadable.
    static QList<Item> readItems(const QString &indexFile);

    using SpotlightIndexer::index;
    void index(const QList<Entry> &entries, const QString &vaultName) override;
    void clear() override;

private:
    struct State;
    void submit(std::optional<QList<Item>> items);

    QString m_indexFile;
    Executor &m_executor;
    std::shared_ptr<State> m_state;
};
