#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Carries a template's frontmatter properties into an existing note when the template is inserted
// into it: list properties ("tags", "aliases") gain the template's new items, blank properties
// take the template's value, and everything the note already says stays as it is.
namespace TemplatePropertyMerge {

// Keys whose lower-cased form is here hold lists whose items are joined rather than replaced.
inline const QSet<QString> joinedKeys = {QStringLiteral("tags"), QStringLiteral("aliases")};

// The note's flat values with the template's merged in. Keys the flat map cannot hold faithfully
// (on either side) are left alone.
QHash<QString, QString> merge(const QHash<QString, QString> &templateValues, const QSet<QString> &templateUnrepresentable,
                              const QHash<QString, QString> &noteValues, const QSet<QString> &noteUnrepresentable);

struct Transplant {
    QString raw;      // the note's new raw frontmatter block
    QStringList keys; // the keys written, in the template's order
    friend bool operator==(const Transplant &, const Transplant &) = default;
};

// Copies the raw text of the template properties the note lacks (and of complex template
// properties the note leaves blank) into the note's raw block. Absent when nothing was written.
std::optional<Transplant> transplant(const std::optional<QString> &templateRaw, const std::optional<QString> &noteRaw,
                                     const QHash<QString, QString> &noteValues);

} // namespace TemplatePropertyMerge
