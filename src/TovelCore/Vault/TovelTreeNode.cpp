#include "TovelCore/Vault/TovelTreeNode.h"

#include <QCollator>
#include <QHash>
#include <algorithm>

TovelTreeNode TovelTreeNode::folder(QString path, QString name, QList<TovelTreeNode> children)
{
    TovelTreeNode node;
    node.m_kind = Kind::folder;
    node.m_path = std::move(path);
    node.m_name = std::move(name);
    node.m_children = std::move(children);
    return node;
}

TovelTreeNode TovelTreeNode::note(TovelNote note)
{
    TovelTreeNode node;
    node.m_kind = Kind::note;
    node.m_note = std::move(note);
    return node;
}

QString TovelTreeNode::id() const
{
    if (m_kind == Kind::folder)
        return QStringLiteral("folder:") + m_path;
    return m_note ? m_note->id() : QString();
}

std::optional<QList<TovelTreeNode>> TovelTreeNode::children() const
{
    if (m_kind == Kind::folder)
        return m_children;
    return std::nullopt;
}

namespace TovelTreeBuilder {

namespace {

struct Context {
    NoteSortOrder order;
    QCollator collator;
};

struct Subfolder {
    QString name;
    QList<const TovelNote *> notes;
    QList<QStringList> folders;
    std::optional<QDateTime> date;
};

// One item to order: a name, a date (absent is the distant past) and its position on arrival.
struct Ranked {
    QCollatorSortKey key;
    std::optional<QDateTime> date;
    qsizetype index;
};

// Stable order of items by the sidebar's rule: name, or date with the name as tie-break.
QList<qsizetype> ordered(const QList<QString> &names, const QList<std::optional<QDateTime>> &dates, const Context &context)
{
    QList<Ranked> items;
    items.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        items.append(Ranked{context.collator.sortKey(names[i]), dates.value(i), i});
    const NoteSortOrder order = context.order;
    std::stable_sort(items.begin(), items.end(), [order](const Ranked &a, const Ranked &b) {
        switch (order) {
        case NoteSortOrder::nameAscending: return a.key.compare(b.key) < 0;
        case NoteSortOrder::nameDescending: return a.key.compare(b.key) > 0;
        case NoteSortOrder::modifiedNewest:
        case NoteSortOrder::modifiedOldest:
            if (a.date != b.date)
                return order == NoteSortOrder::modifiedNewest ? a.date > b.date : a.date < b.date;
            return a.key.compare(b.key) < 0;
        }
        return false;
    });
    QList<qsizetype> result;
    result.reserve(items.size());
    for (const Ranked &item : std::as_const(items))
        result.append(item.index);
    return result;
}

QStringList components(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QList<TovelTreeNode> buildLevel(const QList<const TovelNote *> &notes, const QList<QStringList> &folders,
                                const QStringList &prefix, const Context &context)
{
    QList<const TovelNote *> direct;
    QList<Subfolder> subfolders;
    QHash<QString, qsizetype> subfolderIndex;
    const auto subfolderNamed = [&](const QString &name) -> Subfolder & {
        auto it = subfolderIndex.constFind(name);
        if (it == subfolderIndex.cend()) {
            it = subfolderIndex.insert(name, subfolders.size());
            subfolders.append(Subfolder{name, {}, {}, std::nullopt});
        }
        return subfolders[*it];
    };

    for (const TovelNote *note : notes) {
        const QStringList parts = components(note->relativePath);
        if (parts.size() - prefix.size() < 2)
            direct.append(note);
        else
            subfolderNamed(parts[prefix.size()]).notes.append(note);
    }
    for (const QStringList &folder : folders) {
        if (folder.size() <= prefix.size() || !std::equal(prefix.cbegin(), prefix.cend(), folder.cbegin()))
            continue;
        subfolderNamed(folder[prefix.size()]).folders.append(folder);
    }

    const bool byDate = context.order == NoteSortOrder::modifiedNewest || context.order == NoteSortOrder::modifiedOldest;
    QList<QString> names;
    QList<std::optional<QDateTime>> dates;
    for (Subfolder &subfolder : subfolders) {
        names.append(subfolder.name);
        if (byDate) {
            for (const TovelNote *note : std::as_const(subfolder.notes)) {
                const auto &date = note->loadedModificationDate;
                if (!date)
                    continue;
                if (!subfolder.date || (context.order == NoteSortOrder::modifiedNewest ? *date > *subfolder.date : *date < *subfolder.date))
                    subfolder.date = date;
            }
        }
        dates.append(subfolder.date);
    }

    QList<TovelTreeNode> level;
    level.reserve(subfolders.size() + direct.size());
    for (qsizetype index : ordered(names, dates, context)) {
        const Subfolder &subfolder = subfolders[index];
        QStringList childPrefix = prefix;
        childPrefix.append(subfolder.name);
        QList<TovelTreeNode> children = buildLevel(subfolder.notes, subfolder.folders, childPrefix, context);
        level.append(TovelTreeNode::folder(childPrefix.join(QLatin1Char('/')), subfolder.name, std::move(children)));
    }

    names.clear();
    dates.clear();
    for (const TovelNote *note : std::as_const(direct)) {
        names.append(note->title());
        dates.append(note->loadedModificationDate);
    }
    for (qsizetype index : ordered(names, dates, context))
        level.append(TovelTreeNode::note(*direct[index]));
    return level;
}

} // namespace

QList<TovelTreeNode> build(const QList<TovelNote> &notes, const QStringList &folders, NoteSortOrder order)
{
    // The user's locale; the C locale would make the collator compare plain code units.
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    Context context{order, QCollator(locale)};
    // Finder-like: letter case ignored, runs of digits compared by value ("Note 2" before "Note 10").
    context.collator.setNumericMode(true);
    context.collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<const TovelNote *> pointers;
    pointers.reserve(notes.size());
    for (const TovelNote &note : notes)
        pointers.append(&note);
    QList<QStringList> folderParts;
    folderParts.reserve(folders.size());
    for (const QString &folder : folders)
        folderParts.append(components(folder));
    return buildLevel(pointers, folderParts, {}, context);
}

} // namespace TovelTreeBuilder
