#pragma once

#include <QList>
#include <QMimeType>
#include <QString>
#include <optional>

// A content type the application knows: a reverse-DNS identifier, the MIME type that names the
// same content on this system, the filename extension files of the type are given, and a
// description for people. Identifiers compare ignoring letter case; the table below holds each
// identifier once, in its usual spelling.
struct UniformType {
    QString identifier;
    QString mimeTypeName;
    QString preferredFilenameExtension;
    QString description;

    bool operator==(const UniformType &) const = default;

    // The system's MIME type of this name (invalid when the MIME database lacks it).
    QMimeType mimeType() const;

    // The known type with this identifier in any letter case: an identifier "forms a type" when
    // this gives one.
    static std::optional<UniformType> fromIdentifier(const QString &identifier);
    // The known type with this MIME type name.
    static std::optional<UniformType> fromMimeTypeName(const QString &name);
    static const QList<UniformType> &knownTypes();

    static QString markdownIdentifier() { return QStringLiteral("net.daringfireball.markdown"); }
    static QString plainTextIdentifier() { return QStringLiteral("public.plain-text"); }
};
