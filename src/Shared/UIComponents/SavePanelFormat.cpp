/*
 * Chooses which type a save dialog starts on and makes the file name's extension agree. Once
 * install() has run, the document's save-dialog hook calls selectFormat(), which gathers the
 * offered types, lets typeToOffer() decide and passes the result to select(). The two type sources
 * are asked on each run, so replacing one affects the next dialog.
 */
#include "Shared/UIComponents/SavePanelFormat.h"

#include "Shared/UIComponents/Document.h"
#include "Shared/UIComponents/SaveDialog.h"

#include <QCoreApplication>
#include <QThread>

namespace SavePanelFormat {

TypeSource preferredNewDocumentType = [] { return std::optional<QString>(); };
TypeSource createdType = [] { return std::optional<QString>(defaultDocumentType()); };

namespace {

bool installed = false;

// Returns the identifier as the offered list spells it. An exact match is tried first; after that,
// two identifiers match if they resolve to equal types.
std::optional<QString> offeredMatch(const std::optional<QString> &type, const QStringList &offered)
{
    if (!type)
        return std::nullopt;
    if (offered.contains(*type))
        return *type;
    const std::optional<UniformType> wanted = UniformType::fromIdentifier(*type);
    if (!wanted)
        return std::nullopt;
    for (const QString &identifier : offered) {
        if (UniformType::fromIdentifier(identifier) == wanted)
            return identifier;
    }
    return std::nullopt;
}

// The name without its extension, and the extension; a leading full stop starts no extension.
std::pair<QString, QString> splitExtension(const QString &name)
{
    // "notes.tar.gz" gives "notes.tar" and "gz", while ".profile" stays whole with an empty
    // extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot + 1)};
}

std::optional<QString> call(const TypeSource &source)
{
    // Calling an empty std::function throws, so a source that was cleared counts as having no
    // answer.
    return source ? source() : std::nullopt;
}

} // namespace

QString defaultDocumentType()
{
    return UniformType::markdownIdentifier();
}

void install()
{
    // A second hook would run the selection twice for each dialog.
    if (installed)
        return;
    installed = true;
    Document::addSaveDialogHook([](Document &document, SaveDialog &dialog) { selectFormat(dialog, document); });
}

bool isInstalled()
{
    return installed;
}

void selectFormat(SaveDialog &dialog, Document &document)
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Widgets may be touched only on the application's thread; elsewhere the dialog is left as it
    // is.
    if (!app || QThread::currentThread() != app->thread())
        return;
    const QStringList offered = offeredTypes(dialog, document);
    const std::optional<QString> type = typeToOffer(document.fileType(), document.isUntitled(), call(createdType),
                                                    call(preferredNewDocumentType), offered);
    if (type)
        select(*type, dialog, document);
}

QStringList offeredTypes(const SaveDialog &dialog, const Document &document)
{
    QStringList offered;
    for (const UniformType &type : dialog.allowedContentTypes())
        offered << type.identifier;
    return offered.isEmpty() ? document.writableTypesForSaveAs() : offered;
}

std::optional<QString> typeToOffer(const std::optional<QString> &fileType, bool isUntitled,
                                   const std::optional<QString> &defaultType,
                                   const std::optional<QString> &preferredNew, const QStringList &offered)
{
    // The preferred type replaces only a type nobody seems to have picked: an untitled document
    // with no type, the default one or the preferred one. If the default is A and the preference
    // B, an untitled A is offered as B, but a saved A stays A. When B is not offered, the
    // document's own type is tried.
    if (isUntitled && (!fileType || fileType == defaultType || fileType == preferredNew)) {
        if (std::optional<QString> match = offeredMatch(preferredNew, offered))
            return match;
    }
    return offeredMatch(fileType, offered);
}

void select(const QString &type, SaveDialog &dialog, const Document &)
{
    const std::optional<UniformType> wanted = UniformType::fromIdentifier(type);
    if (!wanted || !dialog.allowedContentTypes().contains(*wanted))
        return;
    // If the type is already selected, the name is left untouched, even without an extension.
    if (dialog.currentContentType() == wanted)
        return;
    // The dialog rewrites the name's extension when its type changes; the name is settled below
    // from the name the document had.
    const QString name = dialog.nameFieldStringValue();
    dialog.setCurrentContentType(*wanted);
    const QString &extension = wanted->preferredFilenameExtension;
    const auto [base, current] = splitExtension(name);
    QString settled = name;
    // Going to "txt", "note.md" becomes "note.txt" and "note" becomes "note.txt", while "note.TXT"
    // keeps its case. An empty name stays empty.
    if (!extension.isEmpty() && !base.isEmpty() && current.toLower() != extension.toLower())
        settled = base + QLatin1Char('.') + extension;
    if (dialog.nameFieldStringValue() != settled)
        dialog.setNameFieldStringValue(settled);
}

} // namespace SavePanelFormat
