#pragma once

#include "TovelCore/Vault/NoteSortOrder.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A node of the sidebar's folder tree: a folder with its children, or a note.
class TovelTreeNode {
public:
    enum class Kind { folder, note };

    static TovelTreeNode folder(QString path, QString name, QList<TovelTreeNode> children);
    static TovelTreeNode note(TovelNote note);

    Kind kind() const { return m_kind; }
    bool isFolder() const { return m_kind == Kind::folder; }
    // "folder:" and the folder's path, or the note's id.
    QString id() const;
    // The folder's path and name (empty for a note).
    const QString &path() const { return m_path; }
    const QString &name() const { return m_name; }
    // A folder's children; absent for a note.
    std::optional<QList<TovelTreeNode>> children() const;
    // The folder's children without a copy (empty for a note).
    const QList<TovelTreeNode> &childNodes() const { return m_children; }
    // The note of a note node.
    const std::optional<TovelNote> &noteValue() const { return m_note; }

    friend bool operator==(const TovelTreeNode &, const TovelTreeNode &) = default;

private:
    Kind m_kind = Kind::note;
    QString m_path;
    QString m_name;
    QList<TovelTreeNode> m_children;
    std::optional<TovelNote> m_note;
};

namespace TovelTreeBuilder {

// The top-level nodes of the tree of `notes` and the vault-relative `folders` (which add the
// folders that hold no notes), each level ordered by `order`: folders first, then notes.
QList<TovelTreeNode> build(const QList<TovelNote> &notes, const QStringList &folders = {},
                           NoteSortOrder order = NoteSortOrder::nameAscending);

// Makes every level of `tree` that equals the level of `base` at the same folder take over
// `base`'s storage, so that a reader holding `base` finds what stayed by its storage alone.
void shareUnchanged(QList<TovelTreeNode> &tree, const QList<TovelTreeNode> &base);

} // namespace TovelTreeBuilder
