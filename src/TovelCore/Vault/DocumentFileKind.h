#pragma once

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The office documents a vault lists and previews read-only, but never writes.
class DocumentFileKind {
public:
    enum Case : quint8 { pdf, word, powerpoint };

    constexpr DocumentFileKind(Case value) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<DocumentFileKind> allCases() { return {pdf, word, powerpoint}; }
    // The kind of a path extension given without its dot, in any letter case.
    static std::optional<DocumentFileKind> fromPathExtension(const QString &pathExtension);
    static std::optional<DocumentFileKind> fromRawValue(const QString &rawValue);
    // Every extension of the three kinds, lowercase.
    static const QSet<QString> &pathExtensions();

    QString rawValue() const;
    QString label() const;
    QString symbol() const;

private:
    Case m_case;
};

inline size_t qHash(DocumentFileKind kind, size_t seed = 0) noexcept
{
    return qHash(int(DocumentFileKind::Case(kind)), seed);
}
