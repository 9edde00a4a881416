#pragma once

#include "Tovel/Pdf/DocumentConverter.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;
class PdfPageView;
class TovelPDFReaderView;
class VaultStore;

// What a pane shows for a document of the vault (a PDF, a Word document or a presentation):
// a header naming the file with a button that opens it in its default application, and below it
// the PDF reader, or for other documents a read-only preview. Without a system previewer the
// preview is a placeholder, replaced by the document converted to a PDF when a converter exists.
class TovelDocumentPreviewView : public QWidget {
    Q_OBJECT
public:
    // Makes the converter for office documents; none when there is none.
    using ConverterMaker = std::function<std::unique_ptr<DocumentConverter>()>;

    // The placeholder's line under the file name.
    static QString noPreviewText() { return QStringLiteral("No preview is available for this document."); }
    static QString openHelpTag() { return QStringLiteral("Open this file in the app this computer uses for it"); }

    TovelDocumentPreviewView(VaultStore &store, const TovelNote &note, ConverterMaker converters, QWidget *parent = nullptr);
    // The system's converter: LibreOffice when it is installed.
    static ConverterMaker systemConverters();

    // Shows another document, or the same one again (which keeps its preview as it is).
    void setNote(const TovelNote &note);
    const TovelNote &note() const { return m_note; }

    // "Open in " and the default application's name, or "Open in Default App".
    static QString openButtonTitle(const QString &fileUrl);

    // The parts, for those who look at them.
    QString symbolName() const { return m_symbolName; }
    QString kindLabel() const;
    // The file name as drawn, elided to the header's width.
    QString shownName() const;
    QPushButton *openButton() const { return m_open; }
    TovelPDFReaderView *reader() const { return m_reader; }
    QWidget *readerPadding() const { return m_readerPadding; }
    QWidget *placeholder() const { return m_placeholder; }
    PdfPageView *convertedView() const { return m_converted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildContent();
    void clearContent();
    void openFile();
    void showConverted(const QString &fileUrl, const std::optional<QString> &pdfPath);

    VaultStore &m_store;
    TovelNote m_note;
    ConverterMaker m_converters;
    std::unique_ptr<DocumentConverter> m_converter;
    QString m_symbolName;
    QLabel *m_symbol = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_kind = nullptr;
    QPushButton *m_open = nullptr;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_readerPadding = nullptr;
    TovelPDFReaderView *m_reader = nullptr;
    QWidget *m_placeholder = nullptr;
    PdfPageView *m_converted = nullptr;
};
