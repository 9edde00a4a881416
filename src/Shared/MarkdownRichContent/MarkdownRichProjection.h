#pragma once

#include "Shared/MarkdownRichContent/MarkdownRichContent.h"
#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>
#include <optional>
#include <set>

// A note's Markdown source beside a display text in which each rich object of the chosen kinds
// stands as one object character, with the maps between the two. Edits made to the display come
// back as source edits: prose passes through, anything cutting into an object is refused. An
// immutable value; nothing is cached, so any thread may read it.
class MarkdownRichProjection {
public:
    using Kind = MarkdownRichContent::Kind;
    using Kinds = std::set<Kind>;

    struct Object {
        Kind kind = Kind::table;
        TextRange sourceRange;
        TextRange displayRange; // always one unit long
        QString source;         // the object's own text
        friend bool operator==(const Object &, const Object &) = default;
    };

    struct SourceEdit {
        TextRange range;
        QString replacement;
        SourceEdit(TextRange range, QString replacement) : range(range), replacement(std::move(replacement)) {}
        friend bool operator==(const SourceEdit &, const SourceEdit &) = default;
    };

    // Which side of an object a source position strictly inside it maps to.
    enum class Affinity { before, after };

    static constexpr QChar objectCharacter{0xFFFC};
    static const Kinds &defaultKinds();

    MarkdownRichProjection(const QString &source, const Kinds &kinds);

    const QString &source() const { return m_source; }
    const QString &display() const { return m_display; }
    const QList<Object> &objects() const { return m_objects; }
    const Kinds &kinds() const { return m_kinds; }

    std::optional<qsizetype> sourceLocation(qsizetype displayLocation) const;
    std::optional<qsizetype> displayLocation(qsizetype sourceLocation, Affinity affinity) const;
    // A source range cutting into an object widens to its whole object character.
    std::optional<TextRange> displayRange(TextRange sourceRange) const;
    // A display range covering an object character covers that object's whole source.
    std::optional<TextRange> sourceRange(TextRange displayRange) const;

    // The source edit for replacing prose in the display; nothing when it would touch an object.
    std::optional<SourceEdit> editText(TextRange displayRange, const QString &replacement) const;
    // The source edit replacing the whole object whose character sits at `displayLocation`.
    std::optional<SourceEdit> editObject(qsizetype displayLocation, const QString &replacementSource) const;
    // A fresh projection with that object's source swapped; nothing unless the display stays the
    // same and the object keeps its kind.
    std::optional<MarkdownRichProjection> replacingObject(qsizetype displayLocation, const QString &source) const;
    // The prose edit that turns the display into `changedDisplay`, placed as late as the common
    // prefix allows.
    std::optional<SourceEdit> edit(const QString &changedDisplay) const;
    // The projection after a prose edit, without parsing again: later objects shift. An edit that
    // makes or breaks a rich object shows only at the next full build.
    std::optional<MarkdownRichProjection> applyingProseEdit(const SourceEdit &edit, const QString &changedDisplay) const;

private:
    MarkdownRichProjection() = default;
    // The first object whose display range ends after `location`.
    QList<Object>::const_iterator firstDisplayEndingAfter(qsizetype location) const;
    // The first object whose source range ends at or after `location`.
    QList<Object>::const_iterator firstSourceEndingAtOrAfter(qsizetype location) const;

    QString m_source;
    QString m_display;
    QList<Object> m_objects;
    Kinds m_kinds;
};
