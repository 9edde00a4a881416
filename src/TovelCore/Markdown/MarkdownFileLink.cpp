/*
 * Writes a link to a vault file so that neither its label nor its path can break the Markdown
 * around it. markdown() chooses the image or plain form by the last component of the path, then
 * joins the escaped label and the encoded path.
 */
#include "TovelCore/Markdown/MarkdownFileLink.h"

#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/ImageFiles.h"

#include <QUrl>

namespace {

QString escapeLabel(const QString &label)
{
    QString escaped;
    escaped.reserve(label.size());
    for (qsizetype i = 0; i < label.size(); ++i) {
        const QChar c = label[i];
        switch (c.unicode()) {
        case u'\\': case u'[': case u']': case u'*': case u'_': case u'`': case u'!': case u'<': case u'>':
            escaped += u'\\';
            escaped += c;
            break;
        // An "&" is written as an entity so that a label such as "&lt;" shows as typed. Line
        // breaks become entities too, which keeps the link on one line.
        case u'&':
            escaped += QStringLiteral("&amp;");
            break;
        case u'\n':
            escaped += QStringLiteral("&#10;");
            break;
        case u'\r':
            escaped += QStringLiteral("&#13;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

QString MarkdownFileLink::encodePath(const QString &path)
{
    // Spaces and parentheses are encoded, so they cannot end the link's address early: "a b/c
    // (1).md" becomes "a%20b/c%20%281%29.md".
    return QString::fromLatin1(QUrl::toPercentEncoding(path, QByteArrayLiteral("/")));
}

QString MarkdownFileLink::markdown(const QString &path, const QString &label)
{
    const bool image = ImageFiles::isImage(FileName::lastComponent(path));
    return (image ? QStringLiteral("![") : QStringLiteral("[")) + escapeLabel(label) + QStringLiteral("](")
        + encodePath(path) + u')';
}
