#pragma once

#include "Tovel/Pdf/PdfMarks.h"

#include <QWidget>
#include <optional>

class QLabel;
class PdfPageView;
class VaultStore;

// A PDF of the vault with the user's marks drawn over it, in a note (a fixed 480 points tall) or
// filling a document tab (at least 200 points). Selecting text and choosing "Highlight" adds a
// mark, saved in the PDF's sidecar; the footer names the file, counts the marks and warns when
// the PDF changed since they were made. A PDF outside the vault shows one line saying so.
class TovelPDFReaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int noteHeight = 480;
    static constexpr int minimumPaneHeight = 200;

    // `path` as the embed or document gives it, relative to the vault, maybe percent-encoded;
    // `fileUrl` when the caller already has the file.
    TovelPDFReaderView(VaultStore &store, QString path, std::optional<int> page, std::optional<QString> fileUrl,
                       bool fillsPane, QWidget *parent = nullptr);

    // The PDF's file in the vault; none when it is not in the vault.
    std::optional<QString> url() const;

    // Reads the marks again (each time the reader comes on screen) and updates what it shows.
    void load();
    // The highlight callback of the surface.
    void add(const TovelPDFAnnotation &mark);

    const PdfMarks &marks() const { return m_marks; }
    // None when the PDF is not in the vault.
    PdfPageView *surface() const { return m_surface; }
    QWidget *frame() const { return m_frame; }

    // The footer's texts as shown, left to right, of the visible items only.
    QStringList footerTexts() const;
    // The not-in-vault line; empty when the reader shows the PDF.
    QString missingText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    VaultStore &m_store;
    QString m_path;
    std::optional<QString> m_fileUrl;
    PdfMarks m_marks;
    PdfPageView *m_surface = nullptr;
    QWidget *m_frame = nullptr;
    QLabel *m_missing = nullptr;
    QLabel *m_name = nullptr;
    QWidget *m_changed = nullptr;
    QLabel *m_changedText = nullptr;
    QLabel *m_orphans = nullptr;
    QLabel *m_count = nullptr;
};
