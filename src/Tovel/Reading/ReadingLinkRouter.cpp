#include "Tovel/Reading/ReadingLinkRouter.h"

#include "Tovel/Workspace/Workspace.h"
#include "TovelCore/Url/UrlText.h"
#include "TovelStore/VaultStore.h"

#include <QGuiApplication>
#include <QStringDecoder>

ReadingLinkRouter::ReadingLinkRouter(VaultStore &store, std::function<TovelNote()> shownNote, Modifiers modifiers)
    : m_store(&store), m_shownNote(std::move(shownNote)), m_modifiers(std::move(modifiers))
{
    if (!m_modifiers)
        m_modifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
}

QString ReadingLinkRouter::lastPathComponent(const QUrl &url)
{
    QString path = url.path(QUrl::FullyEncoded);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const QString component = path.mid(path.lastIndexOf(u'/') + 1);
    const QByteArray bytes = QByteArray::fromPercentEncoding(component.toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(bytes);
    return decoder.hasError() ? component : decoded;
}

void ReadingLinkRouter::handleExternalLink(const QUrl &url) const
{
    const QString scheme = url.scheme();
    const QString lowered = scheme.toLower();
    if (lowered == u"http" || lowered == u"https" || lowered == u"mailto") {
        Desktop::workspace().openUrl(url);
        return;
    }
    if (scheme != u"tovel")
        return;
    // A nested tag is one name across its slashes; a note is named by its last part.
    const QString name = url.host() == u"tag" ? UrlText::wholePathPayload(url) : lastPathComponent(url);
    // A link without a name names nothing; it must not make an untitled note.
    if (name.isEmpty())
        return;
    if (url.host() == u"note")
        openNote(name);
    else if (url.host() == u"tag")
        m_store->browseTag(name, m_modifiers().testFlag(Qt::AltModifier));
}

void ReadingLinkRouter::openNote(const QString &name) const
{
    const TovelNote shown = m_shownNote ? m_shownNote() : TovelNote();
    if (const std::optional<QString> id = m_store->index().noteId(name, shown.id())) {
        m_store->setSelectedNoteID(*id);
        return;
    }
    if (!m_store->vault())
        return;
    // A note that can't be made leaves the page as it was, without a message.
    const std::optional<QString> previousError = m_store->errorMessage();
    const std::optional<TovelNote> created = m_store->createNote(name, QString());
    if (!created) {
        m_store->setErrorMessage(previousError);
        return;
    }
    m_store->reloadNotes();
    m_store->setSelectedNoteID(created->id());
}
