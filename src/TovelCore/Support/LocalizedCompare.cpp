#include "TovelCore/Support/LocalizedCompare.h"

#include <QCollator>
#include <QLocale>

namespace LocalizedCompare {

namespace {

QLocale collationLocale()
{
    // The C locale has no collation rules at all (plain code-unit order); fall back to the
    // root ordering of English so that a machine without a locale still sorts like a person.
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return system;
}

// QCollator is not meant to be shared between threads; each thread keeps its own.
QCollator &collator()
{
    thread_local QCollator instance = [] {
        QCollator c(collationLocale());
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return instance;
}

QCollator &textCollator()
{
    thread_local QCollator instance = [] {
        QCollator c(collationLocale());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return instance;
}

} // namespace

int caseInsensitiveTextCompare(const QString &a, const QString &b)
{
    return textCollator().compare(a, b);
}

QCollatorSortKey caseInsensitiveTextSortKey(const QString &text)
{
    return textCollator().sortKey(text);
}

QCollatorSortKey standardSortKey(const QString &text)
{
    return collator().sortKey(text);
}

int caseInsensitiveCompare(const QString &a, const QString &b)
{
    return collator().compare(a, b);
}

int standardCompare(const QString &a, const QString &b)
{
    const int primary = collator().compare(a, b);
    if (primary != 0)
        return primary;
    // Equal but for case or width: a fixed order, lower case first as a file browser shows them.
    const int tie = QString::compare(a, b, Qt::CaseSensitive);
    return tie == 0 ? 0 : (tie > 0 ? -1 : 1);
}

} // namespace LocalizedCompare
