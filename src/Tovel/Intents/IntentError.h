#pragma once

#include "TovelCore/Support/TovelError.h"

#include <QString>

// An error an intent raises itself, as automation sees it: the application's identifier as the
// domain, a numeric code and a whole-sentence message. Errors of the daily-note rules and the
// file system are not wrapped in one: they reach the caller as they were raised.
class IntentError : public TovelError {
public:
    // The application's reverse-DNS identifier.
    static const QString domain;

    IntentError(int code, QString message) : TovelError(std::move(message)), m_code(code) {}
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

namespace IntentErrors {

IntentError noVault();
// `title` is the name the note would have had, without ".md".
IntentError duplicate(const QString &title);
IntentError notAFolder();
// Ours: a title that would make no file of its own directly in the vault folder.
IntentError unusableTitle(const QString &message);

} // namespace IntentErrors
