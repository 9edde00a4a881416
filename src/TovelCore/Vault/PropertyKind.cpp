/*
 * Classifies a property value by trying one form after another on its trimmed text and taking the
 * first that fits, with plain text as the fallback. The order of the tests matters where forms
 * overlap, as with links and lists. A bracketed list is split by flowItems(), and its items become
 * the payload.
 */
#include "TovelCore/Vault/PropertyKind.h"

#include "TovelCore/Support/Regex.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

// The whole text reads as a double the way strtod reads it in the C locale, whatever the
// process's own locale is.
bool isNumber(const QString &text)
{
    // strtod skips leading blanks, so they must be refused here for the whole text to count as the
    // number.
    if (text.isEmpty() || text.front().isSpace())
        return false;
    for (QChar c : text) {
        if (c.unicode() == 0 || c.unicode() > 0x7F)
            return false;
    }
    // Created on first use and kept for the life of the process. In a locale with a decimal comma,
    // plain strtod would stop at the point in "1.5".
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray latin = text.toLatin1();
    char *end = nullptr;
    ::strtod_l(latin.constData(), &end, cLocale);
    // Parsing must reach the last byte: "12px" stops after two and is no number. Forms strtod
    // knows, such as "1e5", "0x1F" and "inf", do count.
    return end == latin.constData() + latin.size() && end != latin.constData();
}

} // namespace

PropertyKind PropertyKind::infer(const QString &flattenedValue)
{
    // Both patterns check the shape only, so "2024-13-45" still classifies as a date.
    static const Regex dateTimePattern(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?\\s*(Z|[+-]\\d{2}:?\\d{2})?$"));
    static const Regex datePattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));

    const QString t = FrontmatterCodec::trimmed(flattenedValue);
    const QString lower = t.toLower();
    if (lower == u"true")
        return {checkbox, true, {}, {}};
    if (lower == u"false")
        return {checkbox, false, {}, {}};
    if (dateTimePattern.matchesIn(t))
        return {dateTime, false, t, {}};
    if (datePattern.matchesIn(t))
        return {date, false, t, {}};
    if (isNumber(t))
        return {number, false, t, {}};
    // Must come before the list test, because "[[Note]]" also begins and ends with single
    // brackets. Its payload is "Note".
    if (t.size() >= 4 && t.startsWith(u"[[") && t.endsWith(u"]]"))
        return {link, false, t.mid(2, t.size() - 4), {}};
    if (t.size() >= 2 && t.startsWith(u'[') && t.endsWith(u']')) {
        QStringList found = flowItems(t.mid(1, t.size() - 2));
        // "[]" and "[ , ]" yield no items and fall through to text, brackets included.
        if (!found.isEmpty())
            return {list, false, {}, found};
    }
    return {text, false, t, {}};
}

QString PropertyKind::symbol() const
{
    switch (kind) {
    case checkbox: return QStringLiteral("checkmark.square");
    case date: return QStringLiteral("calendar");
    case dateTime: return QStringLiteral("calendar.badge.clock");
    case number: return QStringLiteral("number");
    case list: return QStringLiteral("list.bullet");
    case link: return QStringLiteral("link");
    case text: return QStringLiteral("textformat");
    }
    return {};
}

QStringList PropertyKind::flowItems(const QString &inner)
{
    QStringList raw;
    QString current;
    QChar quote;
    for (QChar c : inner) {
        // A null quote means the scan is outside quotes. The text "a, b", c gives two items, a, b
        // and c: the comma inside quotes is kept and the quote marks are dropped. A quote mark of
        // the other kind inside is ordinary text.
        if (quote.isNull()) {
            if (c == u'"' || c == u'\'')
                quote = c;
            else if (c == u',')
                raw.append(std::exchange(current, QString()));
            else
                current.append(c);
        } else if (c == quote) {
            quote = QChar();
        } else {
            current.append(c);
        }
    }
    // No comma follows the last item, so it is added here.
    raw.append(current);
    QStringList items;
    for (const QString &item : std::as_const(raw)) {
        QString trimmed = FrontmatterCodec::trimmed(item);
        // Blank items vanish: "a,,b" gives two items.
        if (!trimmed.isEmpty())
            items.append(trimmed);
    }
    return items;
}
