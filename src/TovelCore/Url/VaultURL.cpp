/*
 * Gets a vault name out of a URL and finds a name in a list. requestedName() prefers the query
 * over the path and passes either through clean(); match() compares in two passes, first by
 * normalized text and then by folded(). Both give nothing rather than a guess.
 */
#include "TovelCore/Url/VaultURL.h"

#include "TovelCore/Url/TovelURL.h"
#include "TovelCore/Url/UrlText.h"

namespace VaultURL {

namespace {

std::optional<QString> clean(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/')))
        return std::nullopt;
    return trimmed;
}

// Case- and accent-insensitive form: decomposed, combining marks dropped, case folded.
QString folded(const QString &text)
{
    // Accents can only be dropped while they are separate characters: "Café" becomes "Cafe" in the
    // loop, then "cafe" by case folding.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded().normalized(QString::NormalizationForm_C);
}

} // namespace

std::optional<QString> requestedName(const QUrl &url)
{
    if (url.scheme().toLower() != TovelURL::scheme() || url.host(QUrl::FullyEncoded).toLower() != QLatin1String("vault"))
        return std::nullopt;

    if (url.hasQuery()) {
        const QStringList items = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
        for (const QString &item : items) {
            const qsizetype equals = item.indexOf(QLatin1Char('='));
            const QString name = UrlText::percentDecodedOrSame(equals < 0 ? item : item.left(equals));
            if (name != QLatin1String("name"))
                continue;
            if (equals < 0)
                break; // named without a value: the path decides
            // Only the first "=" separates, so "name=a=b" asks for "a=b". An empty value ends here
            // with nothing and does not fall back to the path.
            return clean(UrlText::percentDecodedOrSame(item.mid(equals + 1)));
        }
    }

    const QString component = UrlText::percentDecodedOrSame(UrlText::lastEncodedPathComponent(url));
    if (component == QLatin1String("/"))
        return std::nullopt;
    return clean(UrlText::percentDecodedOrSame(component));
}

std::optional<qsizetype> match(const QString &name, const QStringList &names)
{
    // An "é" stored as one character or as "e" plus a combining accent counts as exact.
    const QString wanted = name.normalized(QString::NormalizationForm_C);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).normalized(QString::NormalizationForm_C) == wanted)
            return i;
    }
    // With "cafe" wanted, "Café" and "CAFE" both fold to it, so the result is nothing; either one
    // alone would be returned.
    const QString wantedFolded = folded(name);
    std::optional<qsizetype> found;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (folded(names.at(i)) != wantedFolded)
            continue;
        if (found)
            return std::nullopt; // ambiguous: never resolved by order
        found = i;
    }
    return found;
}

} // namespace VaultURL
