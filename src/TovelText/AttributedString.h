#pragma once

#include "TovelText/RunList.h"
#include "TovelText/TextAttributes.h"
#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <functional>

// A string whose characters carry attributes, kept as runs of equal attribute dictionaries.
// Positions are UTF-16 offsets. Requests outside the string are clamped into it, never a crash:
// a query past the end reads no attributes, a change past the end changes nothing there.
//
// Neighbouring runs with equal attributes are always merged, so the runs are the coarsest
// description of the attributes and equal strings have equal runs.
class AttributedString {
public:
    using Run = AttributeRun;

    AttributedString() = default;
    explicit AttributedString(const QString &string, const TextAttributes &attributes = {});
    virtual ~AttributedString() = default;
    AttributedString(const AttributedString &other);
    AttributedString &operator=(const AttributedString &other);
    // The moved-from string is left empty.
    AttributedString(AttributedString &&other);
    AttributedString &operator=(AttributedString &&other);

    // A string of `length` characters that are never read, for a mirror of another string's
    // characters that carries runs of its own: edits move no characters, so mirroring a note of
    // megabytes costs its runs alone. Its string() is empty; edits give it lengths, not text.
    static AttributedString withoutCharacters(qsizetype length);

    const QString &string() const { return m_string; }
    qsizetype length() const { return m_length; }
    // How many attachment characters the string holds, kept with every edit so that asking
    // whether it holds any costs nothing, however long the string.
    qsizetype attachmentCount() const { return m_attachments; }

    // -- Reading

    // The attributes at `index` and the range of the run they hold over.
    TextAttributes attributes(qsizetype index, TextRange *effectiveRange = nullptr) const;
    // Same, with the range grown over neighbouring runs with equal attributes within `inRange`.
    TextAttributes attributes(qsizetype index, TextRange *longestEffectiveRange, TextRange inRange) const;
    // The value of `key` at `index` (invalid when absent) and the run it holds over.
    AttributeValue attribute(const QString &key, qsizetype index, TextRange *effectiveRange = nullptr) const;
    // Same, with the longest range within `inRange` over which the value is equal (absence counts
    // as a value).
    AttributeValue attribute(const QString &key, qsizetype index, TextRange *longestEffectiveRange, TextRange inRange) const;

    // Calls `body` for each maximal range inside `range` over which `key` has one value (the
    // invalid value where absent). Setting `stop` ends the walk.
    using AttributeVisitor = std::function<void(const AttributeValue &value, TextRange range, bool &stop)>;
    void enumerateAttribute(const QString &key, TextRange range, const AttributeVisitor &body) const;
    // Backwards, from the end of `range`.
    void enumerateAttributeReverse(const QString &key, TextRange range, const AttributeVisitor &body) const;
    using AttributesVisitor = std::function<void(const TextAttributes &attributes, TextRange range, bool &stop)>;
    void enumerateAttributes(TextRange range, const AttributesVisitor &body) const;
    // The same walk for readers that visit every run of a whole text, where a std::function call
    // per run shows: `body(attributes, range)` returns false to stop.
    template<class Body> void forEachRun(TextRange range, Body &&body) const
    {
        const TextRange r = range.clamped(length());
        if (r.isEmpty())
            return;
        const qsizetype count = m_runs.size();
        qsizetype run = runIndex(r.location);
        qsizetype start = m_runs.start(run);
        while (run < count && start < r.end()) {
            const qsizetype end = run + 1 < count ? m_runs.start(run + 1) : length();
            if (!body(m_runs.attributes(run), TextRange::fromBounds(std::max(start, r.location), std::min(end, r.end()))))
                return;
            ++run;
            start = end;
        }
    }

    AttributedString attributedSubstring(TextRange range) const;
    // The runs as one list, made for the asking: a reader of a few runs asks for them one by one.
    QList<Run> runs() const { return m_runs.toList(); }
    qsizetype runCount() const { return m_runs.size(); }
    // The run holding `position` (clamped into the string); -1 for the empty string.
    qsizetype runAt(qsizetype position) const { return m_runs.isEmpty() ? -1 : runIndex(std::clamp<qsizetype>(position, 0, length() - 1)); }
    qsizetype runStart(qsizetype run) const { return m_runs.start(run); }
    qsizetype runEnd(qsizetype run) const { return run + 1 < m_runs.size() ? m_runs.start(run + 1) : length(); }
    const TextAttributes &runAttributes(qsizetype run) const { return m_runs.attributes(run); }

    // -- Changing

    // New characters take the attributes of the first replaced character, or when nothing is
    // replaced, of the character before (the first character at the start).
    void replaceCharacters(TextRange range, const QString &string);
    void replaceCharacters(TextRange range, const QString &string, const TextAttributes &attributes);
    void replaceCharacters(TextRange range, const AttributedString &string);
    void setAttributedString(const AttributedString &string);
    void insert(qsizetype index, const AttributedString &string) { replaceCharacters({index, 0}, string); }
    void append(const AttributedString &string) { replaceCharacters({length(), 0}, string); }
    void deleteCharacters(TextRange range) { replaceCharacters(range, QString()); }

    void setAttributes(const TextAttributes &attributes, TextRange range);
    void addAttribute(const QString &key, const AttributeValue &value, TextRange range);
    void addAttributes(const TextAttributes &attributes, TextRange range);
    void removeAttribute(const QString &key, TextRange range);
    // Sets `key` to each span's value over its range in one pass over the runs. The spans are in
    // text order and do not overlap. Thousands of spans (find highlights, say) would otherwise
    // split and shift the run list once per span.
    struct Span {
        TextRange range;
        AttributeValue value;
    };
    void addAttributeSpans(const QString &key, const QList<Span> &spans);
    // Several keys' spans laid on in one pass, each key's spans in text order and not overlapping
    // one another; an invalid value removes its key. Within the `cleared` ranges (in text order,
    // not overlapping) every key given is removed wherever none of its spans lies, which replaces
    // the keys there in the same pass. Only the runs the spans and cleared ranges reach are
    // rebuilt, and a run whose values already match keeps its dictionary, so laying the same
    // spans again costs lookups, not copies. Reports one attributes-only edit over the range that
    // really changed and returns that range (empty when nothing did).
    struct KeySpans {
        QString key;
        QList<Span> spans;
    };
    TextRange addAttributeSpans(const QList<KeySpans> &keys, const QList<TextRange> &cleared = {});

    friend bool operator==(const AttributedString &a, const AttributedString &b)
    {
        return a.m_length == b.m_length && a.m_string == b.m_string && a.m_runs == b.m_runs;
    }

protected:
    enum EditedMask { editedAttributes = 1, editedCharacters = 2 };
    // Called after every change with what changed: the range in the new string and the change in
    // length. The text storage gathers these into its editing batches.
    virtual void edited(int mask, TextRange newRange, qsizetype changeInLength) {}
    // Called before the characters of `range` (clamped to the string) are replaced, while they
    // can still be read.
    virtual void willReplaceCharacters(TextRange range) {}
    // Closes the run list's spare slots up; what the runs say does not change. The list keeps its
    // spare slots where it was last changed otherwise.
    void closeRunGap() { m_runs.close(); }

private:
    qsizetype runIndex(qsizetype position) const { return m_runs.lastStartingAtOrBefore(position); }
    qsizetype splitAt(qsizetype position);
    void mergeAround(qsizetype firstRun, qsizetype lastRun);
    void replaceRuns(TextRange range, qsizetype newLength, const RunList &inserted);
    template<class Change> void changeAttributes(TextRange range, Change change);

    QString m_string;
    qsizetype m_length = 0; // the string's size, or the length of a string without characters
    bool m_withoutCharacters = false;
    qsizetype m_attachments = 0;
    RunList m_runs; // covers the string exactly; empty for the empty string
};
