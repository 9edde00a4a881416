/*
 * Filters, sorts and cuts a list of notes for a query, and groups and summarises notes by field. A
 * field name is resolved once into a Field, whose valueIn() supplies the text that conditions,
 * sort keys, groups and summaries work on. Ordering comparisons wrap texts in Ranked and go
 * through rank(); conditions and sorting differ only in the text order they pass for its last
 * tier. run() prepares tags and conditions once, filters the notes, sorts those kept and applies
 * the limit last.
 */
#include "TovelCore/Query/NoteQueryEngine.h"

#include "TovelCore/Query/QueryText.h"
#include "TovelCore/Support/LocalizedCompare.h"
#include "TovelCore/Support/TextRules.h"

#include <QDate>
#include <QSet>
#include <cmath>

namespace NoteQueryEngine {

namespace {

enum class Builtin { title, path, folder, tags, modified, property };

// Expects a lower-cased name. Built-in names win, so a frontmatter property called "title" cannot
// be reached through a Field.
Builtin builtinOf(const QString &lowered)
{
    if (lowered == u"title")
        return Builtin::title;
    if (lowered == u"path")
        return Builtin::path;
    if (lowered == u"folder")
        return Builtin::folder;
    if (lowered == u"tags" || lowered == u"tag")
        return Builtin::tags;
    if (lowered == u"modified")
        return Builtin::modified;
    return Builtin::property;
}

// The fixed width matters: leadingDay() reads this text back, which is how a modification day is
// compared with a resolved "today" as a day.
QString isoDay(const QDate &date)
{
    return date.toString(u"yyyy-MM-dd");
}

// A field name read once per run rather than once per note.
struct Field {
    explicit Field(const QString &name) : name(name), builtin(builtinOf(name.toLower())) {}

    std::optional<QString> valueIn(const QueryNote &note) const
    {
        switch (builtin) {
        case Builtin::title: return note.title;
        case Builtin::path: return note.path;
        case Builtin::folder: return note.folder();
        // A note without tags yields an empty text, not an absent value; holds() and grouped()
        // treat the two alike.
        case Builtin::tags: return note.tags.join(QStringLiteral(", "));
        case Builtin::modified:
            if (!note.modified)
                return std::nullopt;
            return isoDay(note.modified->toLocalTime().date());
        case Builtin::property:
            break;
        }
        // The exact spelling is a quick lookup and settles the choice between properties that
        // differ only in letter case. Without an exact match the scan below returns the first one
        // it meets, and a QHash has no defined order.
        const auto exact = note.properties.constFind(name);
        if (exact != note.properties.cend())
            return *exact;
        for (auto it = note.properties.cbegin(); it != note.properties.cend(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        }
        return std::nullopt;
    }

    QString name;
    Builtin builtin;
};

// The day that the first ten characters of `text` write as "yyyy-MM-dd"; invalid otherwise.
QDate leadingDay(const QString &text)
{
    // The length test comes first because the indexes below need ten characters. Text after them
    // is ignored, so a date followed by a time still reads as its day.
    if (text.size() < 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return {};
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const char16_t c = text[i].unicode();
            if (c < '0' || c > '9')
                return {};
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    return QDate(parts[0], parts[1], parts[2]); // invalid for a month or day out of range
}

// A text with the readings the ranking tiers need, worked out once.
struct Ranked {
    // `this->text` is needed because the parameter of the same name has been moved from by then.
    // It also relies on `text` being declared before `number`, since members are initialised in
    // declaration order.
    explicit Ranked(QString text) : text(std::move(text)), number(QueryText::number(this->text)) {}

    // Read on first use, as rank() does not need the day when both sides are numbers. The cache is
    // written from a const method without a lock, so one Ranked belongs to one thread.
    const QDate &day() const
    {
        if (!dayRead) {
            dayValue = leadingDay(text);
            dayRead = true;
        }
        return dayValue;
    }

    QString text;
    std::optional<double> number;

private:
    mutable QDate dayValue;
    mutable bool dayRead = false;
};

template<typename T>
int threeWay(const T &a, const T &b)
{
    if (a < b)
        return -1;
    if (a == b)
        return 0;
    return 1; // also where a NaN is involved: it ranks after
}

// Numbers when both read as numbers, else days when both start with one, else `textOrder`.
template<typename TextOrder>
int rank(const Ranked &a, const Ranked &b, TextOrder textOrder)
{
    // The tier is chosen for each pair, so "9" comes before "10" as a number, yet a number against
    // a word is compared as text. With a plain text order this can run in a circle: "10" before
    // "1a", "1a" before "9", "9" before "10".
    if (a.number && b.number)
        return threeWay(*a.number, *b.number);
    if (a.day().isValid() && b.day().isValid())
        return threeWay(a.day(), b.day());
    return textOrder(a.text, b.text);
}

int caseInsensitiveOrder(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A stable merge sort that takes the right element only when `before(right, left)` holds. It stays
// in bounds and returns a permutation whatever `before` answers, which matters because the query
// order is not a strict weak ordering over mixed numbers, dates and texts.
template<typename Before>
void mergeSort(QList<qsizetype> &items, Before before)
{
    const qsizetype n = items.size();
    QList<qsizetype> buffer(n);
    for (qsizetype width = 1; width < n; width *= 2) {
        for (qsizetype left = 0; left < n; left += 2 * width) {
            // Both ends are held to `n`. With n = 5 and width = 2 the last run starts at 4 with
            // mid = right = 5, so its single element is copied unchanged.
            const qsizetype mid = std::min(left + width, n);
            const qsizetype right = std::min(left + 2 * width, n);
            qsizetype i = left, j = mid, k = left;
            while (i < mid && j < right)
                buffer[k++] = before(items[j], items[i]) ? items[j++] : items[i++];
            while (i < mid)
                buffer[k++] = items[i++];
            while (j < right)
                buffer[k++] = items[j++];
        }
        // Each pass writes all `n` elements into the buffer, so after the swap `items` holds the
        // merged state, whatever the number of passes.
        std::swap(items, buffer);
    }
}

// A condition with its field and value read ahead of the loop over the notes, so holds() does not
// parse them again for each note.
struct PreparedCondition {
    Field field;
    NoteQuery::Comparison comparison;
    Ranked value;
};

// Replaces a value that is exactly one of the three words, in any letter case, and returns other
// text unchanged. run() applies it to every condition, whatever the field or comparison.
QString resolvedDateWord(const QString &value, const QDateTime &now, const QTimeZone &timeZone)
{
    const QString lowered = value.toLower();
    int days;
    if (lowered == u"today")
        days = 0;
    else if (lowered == u"yesterday")
        days = -1;
    else if (lowered == u"tomorrow")
        days = 1;
    else
        return value;
    // The day depends on the zone: at 23:30 UTC, a zone two hours ahead is already in the next
    // day.
    const QDate today = now.toTimeZone(timeZone).date();
    const QDate day = today.addDays(days);
    return isoDay(day.isValid() ? day : today);
}

// A value in square brackets is read as a list that equals any of its items: "[red, Blue]" equals
// "blue". The bracketed text as a whole is not compared, and notEquals holds only when no item
// matches.
bool equalsValue(const QString &v, const QString &t)
{
    const QString trimmed = TextRules::trimmedHorizontally(v);
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')) && trimmed.size() >= 2) {
        const QString inner = trimmed.mid(1, trimmed.size() - 2);
        for (const QString &piece : inner.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (TextRules::trimmedHorizontally(piece).compare(t, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
    return v.compare(t, Qt::CaseInsensitive) == 0;
}

bool holds(const PreparedCondition &condition, const QueryNote &note)
{
    using C = NoteQuery::Comparison;
    const std::optional<QString> v = condition.field.valueIn(note);
    switch (condition.comparison) {
    // These two are answered before the absence check below, because for them an absent value is
    // an answer in itself.
    case C::empty: return !v || v->isEmpty();
    case C::notEmpty: return v && !v->isEmpty();
    default: break;
    }
    // Any other comparison fails on an absent value, notEquals included: "status != done" does not
    // pass a note that has no status.
    if (!v)
        return false;
    const QString &t = condition.value.text;
    switch (condition.comparison) {
    case C::equals: return equalsValue(*v, t);
    case C::notEquals: return !equalsValue(*v, t);
    // Every text contains the empty text, so without the first test an empty value would pass each
    // note that has the field.
    case C::contains: return !t.isEmpty() && v->contains(t, Qt::CaseInsensitive);
    default: break;
    }
    // Only the ordering comparisons get here. They go by number where they can, so "5.0" passes
    // ">= 5", while equals above compares texts and does not match the two.
    const int order = rank(Ranked(*v), condition.value, caseInsensitiveOrder);
    switch (condition.comparison) {
    case C::greater: return order > 0;
    case C::less: return order < 0;
    case C::atLeast: return order >= 0;
    case C::atMost: return order <= 0;
    default: return false;
    }
}

// Reads each sort key of each note once, then sorts indexes, so comparisons neither look up fields
// nor move notes. The notes are copied at the end, in their final order.
QList<QueryNote> sorted(const QList<QueryNote> &notes, const QList<NoteQuery::Sort> &sorts)
{
    const auto standardOrder = [](const QString &a, const QString &b) {
        const int c = LocalizedCompare::standardCompare(a, b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };

    // values[k][i]: key k of note i, absent values read as the empty text.
    QList<QList<Ranked>> values;
    for (const NoteQuery::Sort &sort : sorts) {
        const Field field(sort.field);
        QList<Ranked> column;
        column.reserve(notes.size());
        for (const QueryNote &note : notes)
            column.append(Ranked(field.valueIn(note).value_or(QString())));
        values.append(std::move(column));
    }

    const auto before = [&](qsizetype a, qsizetype b) {
        for (qsizetype k = 0; k < sorts.size(); ++k) {
            const Ranked &va = values[k][a];
            const Ranked &vb = values[k][b];
            // Equal texts leave the decision to the next sort key.
            if (va.text == vb.text)
                continue;
            // Notes with an empty or absent value go last in both directions, because this returns
            // before `ascending` is looked at.
            if (va.text.isEmpty())
                return false;
            if (vb.text.isEmpty())
                return true;
            const int order = rank(va, vb, standardOrder);
            // Texts that differ but rank equal, such as "5" and "5.0", also end here: neither goes
            // first, and the stable sort keeps their input order.
            return sorts[k].ascending ? order < 0 : order > 0;
        }
        // Reached when all keys are equal, and at once when there are no sorts, so an unsorted
        // query lists its notes by title.
        return LocalizedCompare::standardLess(notes[a].title, notes[b].title);
    };

    QList<qsizetype> order(notes.size());
    for (qsizetype i = 0; i < notes.size(); ++i)
        order[i] = i;
    mergeSort(order, before);
    QList<QueryNote> result;
    result.reserve(notes.size());
    for (const qsizetype i : order)
        result.append(notes[i]);
    return result;
}

// A summary's number: trimmed, one pair of double quotes dropped, trimmed again, read whole.
std::optional<double> summaryNumber(const QString &text)
{
    return QueryText::number(TextRules::trimmedHorizontally(QueryText::unquote(text)));
}

// Whole numbers lose their decimals and others get two: 3.0 gives "3" and 2.5 gives "2.50". The
// bound keeps the cast well inside the range of qint64.
QString format(double number)
{
    if (number == std::round(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    return QString::asprintf("%.2f", number);
}

} // namespace

std::optional<QString> value(const QString &field, const QueryNote &note)
{
    return Field(field).valueIn(note);
}

QList<QueryNote> run(const NoteQuery &query, const QList<QueryNote> &notes, const QDateTime &now,
                     const QTimeZone &timeZone)
{
    QList<QueryNote> kept;
    kept.reserve(notes.size());

    QSet<QString> wantedTags;
    for (const QString &tag : query.tags)
        wantedTags.insert(tag.toLower());
    QList<QList<PreparedCondition>> groups;
    for (const QList<NoteQuery::Condition> &group : query.filter.groups) {
        QList<PreparedCondition> prepared;
        // Date words are resolved once here, so all notes of a run are compared with the same day.
        for (const NoteQuery::Condition &c : group)
            prepared.append({Field(c.field), c.comparison, Ranked(resolvedDateWord(c.value, now, timeZone))});
        groups.append(std::move(prepared));
    }
    const QString folder = query.folder.value_or(QString());
    // The slash keeps the folder "Plan" from taking in "Planner/a.md".
    const QString folderPrefix = folder + QLatin1Char('/');

    for (const QueryNote &note : notes) {
        // The prefix takes in notes at any depth below the folder; the second test takes those
        // directly in it, in any letter case.
        if (!folder.isEmpty() && !note.path.startsWith(folderPrefix) &&
            note.folder().compare(folder, Qt::CaseInsensitive) != 0)
            continue;
        if (!wantedTags.isEmpty()) {
            QSet<QString> noteTags;
            for (const QString &tag : note.tags)
                noteTags.insert(tag.toLower());
            // Passes only when the note carries all wanted tags, not just one of them.
            if (!noteTags.contains(wantedTags))
                continue;
        }
        if (!groups.isEmpty()) {
            const bool passes = std::any_of(groups.cbegin(), groups.cend(), [&note](const auto &group) {
                return std::all_of(group.cbegin(), group.cend(), [&note](const auto &c) { return holds(c, note); });
            });
            if (!passes)
                continue;
        }
        kept.append(note);
    }

    QList<QueryNote> result = sorted(kept, query.sorts);
    // Cutting after the sort keeps the first notes in sorted order. A limit of 0 gives an empty
    // result.
    if (query.limit && *query.limit >= 0 && *query.limit < result.size())
        result.resize(*query.limit);
    return result;
}

QList<Group> grouped(const QList<QueryNote> &notes, const QString &fieldName)
{
    const Field field(fieldName);
    QList<Group> groups;
    QHash<QString, qsizetype> indexOfKey;
    qsizetype absentIndex = -1;
    for (const QueryNote &note : notes) {
        std::optional<QString> key = field.valueIn(note);
        // Folds empty values into the absent group, so no group has an empty text as its key.
        if (key && key->isEmpty())
            key.reset();
        // Inserts the key again with the index it already had, or -1 when new, to get a reference
        // into the hash. Assigning `index` below therefore records the new group, in the hash or
        // in `absentIndex`.
        qsizetype &index = key ? indexOfKey.insert(*key, indexOfKey.value(*key, -1)).value() : absentIndex;
        if (index < 0) {
            index = groups.size();
            groups.append({key, {}});
        }
        groups[index].second.append(note);
    }
    return groups;
}

std::optional<QString> summary(NoteQuery::Summary kind, const QString &fieldName, const QList<QueryNote> &notes)
{
    using S = NoteQuery::Summary;
    const Field field(fieldName);
    if (kind == S::count)
        return QString::number(notes.size());
    if (kind == S::filled) {
        qsizetype filled = 0;
        for (const QueryNote &note : notes) {
            const std::optional<QString> v = field.valueIn(note);
            // A value of blanks alone does not count as filled, though the notEmpty condition
            // accepts it.
            if (v && !TextRules::trimmedHorizontally(*v).isEmpty())
                ++filled;
        }
        return QString::number(filled);
    }
    QList<double> numbers;
    for (const QueryNote &note : notes) {
        if (const std::optional<QString> v = field.valueIn(note)) {
            if (const std::optional<double> number = summaryNumber(*v))
                numbers.append(*number);
        }
    }
    // Past this point the average cannot divide by zero, and min and max have an element to point
    // at. Values that are not numbers are left out of the divisor too: "3", "x" and "4" average to
    // "3.50".
    if (numbers.isEmpty())
        return std::nullopt;
    double total = 0;
    for (const double n : numbers)
        total += n;
    switch (kind) {
    case S::sum: return format(total);
    case S::average: return format(total / double(numbers.size()));
    case S::min: return format(*std::min_element(numbers.cbegin(), numbers.cend()));
    case S::max: return format(*std::max_element(numbers.cbegin(), numbers.cend()));
    default: return std::nullopt;
    }
}

} // namespace NoteQueryEngine
