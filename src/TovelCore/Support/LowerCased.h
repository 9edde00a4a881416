#pragma once

#include <QString>

// QString::toLower() for keys that are mostly ASCII, such as tags: text without upper-case ASCII
// letters and without anything past ASCII is handed back as it is (shared, not copied), other
// ASCII text is lowered here, and only text past ASCII goes through Qt's case tables. The result
// is always the same as text.toLower()'s.
inline QString lowerCased(const QString &text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    bool hasUpper = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i];
        if (c >= 0x80)
            return text.toLower();
        hasUpper = hasUpper || (c >= u'A' && c <= u'Z');
    }
    if (!hasUpper)
        return text;
    QString lowered(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(lowered.data());
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i];
        out[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
    }
    return lowered;
}
