/*
 * Builds comparison keys from tokens: "Well-known, FACT!" becomes "well-known fact", and text
 * without tokens gives an empty key.
 */
#include "Shared/WritingAids/WritingAids.h"

#include "Shared/WritingAids/Tokenizer.h"

namespace WritingAids {

QString normalisedKey(const QString &text)
{
    QString key;
    for (const Tokenizer::Token &token : Tokenizer::tokens(text, 0, text.size())) {
        if (!key.isEmpty())
            key.append(u' ');
        key.append(token.lower);
    }
    return key;
}

} // namespace WritingAids
