/*
 * Builds each message from the limit's own constant, so the two cannot disagree. The fixed English
 * locale writes 10000 as 10,000 whatever the system's language.
 */
#include "Tovel/InputLimits.h"

#include <QLocale>

QString InputLimits::queryLimitMessage()
{
    return QStringLiteral("Search text is limited to ") + QLocale(QLocale::English).toString(queryCharacters)
        + QStringLiteral(" characters.");
}

QString InputLimits::capturedLineLimitMessage()
{
    return QStringLiteral("A captured line is limited to ") + QLocale(QLocale::English).toString(capturedLineCharacters)
        + QStringLiteral(" characters.");
}
