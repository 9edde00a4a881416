#pragma once

#include <QStringList>
#include <functional>
#include <optional>

class Document;
class SaveDialog;

// Starts a document's save dialog on the right file format: a document never saved and still of
// the type new documents are created with gets the application's preferred type for new
// documents; any other document keeps the type it has. Once installed, the selection runs after
// every document's own preparation of its save dialog and never changes that preparation's answer.
namespace SavePanelFormat {

using TypeSource = std::function<std::optional<QString>()>;

// The type identifier the application prefers for documents that were never saved (none unless
// set).
extern TypeSource preferredNewDocumentType;
// The type identifier new documents are created with (the application's default document type
// unless set).
extern TypeSource createdType;

// The type new documents get when nothing else says: Markdown.
QString defaultDocumentType();

// Registers the selection with every document, once per process.
void install();
bool isInstalled();

// Runs the selection for `document` on `dialog`; does nothing off the GUI thread.
void selectFormat(SaveDialog &dialog, Document &document);

// The dialog's allowed types, or the document's types for "save as" when the dialog has none.
QStringList offeredTypes(const SaveDialog &dialog, const Document &document);

std::optional<QString> typeToOffer(const std::optional<QString> &fileType, bool isUntitled,
                                   const std::optional<QString> &defaultType,
                                   const std::optional<QString> &preferredNew, const QStringList &offered);

// Selects `type` in the dialog's type list and gives the name its extension.
void select(const QString &type, SaveDialog &dialog, const Document &document);

} // namespace SavePanelFormat
