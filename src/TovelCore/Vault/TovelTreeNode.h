#pragma once

#include "TovelCore/Vault/NoteSortOrder.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <optional>

// A node of the sidebar's folder tree: a folder with its children, or a note. A value whose
// contents are shared between copies: a level of thousands of entries is copied whenever the
// store changes it while a reader (the sidebar) holds it, and each entry then costs a reference.
class TovelTreeNode {
public:
    enum class Kind { folder, note };

    static TovelTreeNode folder(QString path, QString name, QList<TovelTreeNode> children);
    static TovelTreeNode note(TovelNote note);

    Kind kind() const { return data().kind; }
    bool isFolder() const { return data().kind == Kind::folder; }
    // "folder:" and the folder's path, or the note's id.
    QString id() const;
    // The folder's path and name (empty for a note).
    const QString &path() const { return data().path; }
    const QString &name() const { return data().name; }
    // A folder's children; absent for a note.
    std::optional<QList<TovelTreeNode>> children() const;
    // The folder's children without a copy (empty for a note).
    const QList<TovelTreeNode> &childNodes() const { return data().children; }
    // The note of a note node.
    const std::optional<TovelNote> &noteValue() const { return data().note; }

    friend bool operator==(const TovelTreeNode &a, const TovelTreeNode &b);

private:
    struct Data : QSharedData {
        Kind kind = Kind::note;
        QString path;
        QString name;
        QList<TovelTreeNode> children;
        std::optional<TovelNote> note;
    };
    // A node made by neither factory (a default one) reads as a note node without a note.
    const Data &data() const { return m_data ? *m_data : empty(); }
    static const Data &empty();

    QExplicitlySharedDataPointer<const Data> m_data;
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
