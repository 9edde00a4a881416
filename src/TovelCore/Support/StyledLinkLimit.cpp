/*
 * Counts link openers by comparing each character with the one before it, and words the notice
 * with the limit formatted for the default locale.
 */
#include "TovelCore/Support/StyledLinkLimit.h"

#include <QLocale>

QString StyledLinkLimit::notice()
{
    return QStringLiteral("This note holds more than ") + QLocale().toString(qlonglong(limit))
        + QStringLiteral(" links, so it is shown as plain text.");
}

bool StyledLinkLimit::isPast(const QString &text)
{
    qsizetype links = 0;
    const QChar *chars = text.constData();
    for (qsizetype at = 1; at < text.size(); ++at) {
        const QChar c = chars[at];
        if ((c == u'[' && chars[at - 1] == u'[') || (c == u'(' && chars[at - 1] == u']')) {
            // Exactly 10,000 links still pass; the next one ends the scan.
            if (++links > limit)
                return true;
            ++at; // "[[[" opens one link, not two
        }
    }
    return false;
}
