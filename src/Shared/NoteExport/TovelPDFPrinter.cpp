#include "Shared/NoteExport/TovelPDFPrinter.h"

#include "Shared/MathReading/MarkdownMath.h"
#include "Shared/MarkdownSyntax/MarkdownDiagramSyntax.h"
#include "Shared/MermaidReading/Mermaid.h"
#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidStyle.h"
#include "TovelCore/Support/VaultPath.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <memory>

namespace {

// Clears the typesetter's math setting however the rendering ends.
struct MathSubstitutionScope {
    MathSubstitutionScope()
    {
        MarkdownPDF::mathSubstitution = [](const AttributedString &text) {
            return MarkdownMath::substituting(text, 11, QColor(Qt::black));
        };
    }
    ~MathSubstitutionScope() { MarkdownPDF::mathSubstitution = nullptr; }
    MathSubstitutionScope(const MathSubstitutionScope &) = delete;
    MathSubstitutionScope &operator=(const MathSubstitutionScope &) = delete;
};

// Diagrams print as their drawing, vectors on the page, whatever their size: no bitmap to cap or
// blur. Cleared however the rendering ends.
struct DiagramFigureScope {
    DiagramFigureScope()
    {
        MarkdownPDF::codeFigures = [](const QString &language, const QString &code) -> std::optional<MarkdownPDF::Figure> {
            if (!MarkdownDiagramSyntax::isMermaid(language))
                return std::nullopt;
            const MermaidStyle style = MermaidStyle::print();
            std::optional<MermaidScene> scene = Mermaid::scene(code, style);
            if (!scene)
                return std::nullopt;
            const auto shared = std::make_shared<const MermaidScene>(std::move(*scene));
            return MarkdownPDF::Figure{shared->size, [shared, style](QPainter &painter, const QRectF &rect) {
                                           painter.save();
                                           painter.translate(rect.topLeft());
                                           painter.scale(rect.width() / shared->size.width(), rect.height() / shared->size.height());
                                           shared->draw(painter, style);
                                           painter.restore();
                                       }};
        };
    }
    ~DiagramFigureScope() { MarkdownPDF::codeFigures = nullptr; }
    DiagramFigureScope(const DiagramFigureScope &) = delete;
    DiagramFigureScope &operator=(const DiagramFigureScope &) = delete;
};

} // namespace

QByteArray TovelPDFPrinter::pdf(const TovelNote &note, const std::optional<QString> &vaultRoot,
                                const MarkdownPDF::Page &page, const QString &attachmentsFolder)
{
    const QString noteFolder = QFileInfo(note.fileUrl).absolutePath();
    QStringList folders{noteFolder};
    QStringList roots;
    if (vaultRoot) {
        folders.append(*vaultRoot);
        if (const auto attachments = VaultPath::confinedFolder(*vaultRoot, attachmentsFolder))
            folders.append(*attachments);
        roots.append(*vaultRoot);
    }

    const MathSubstitutionScope math;
    const DiagramFigureScope diagrams;
    const QString title = QFileInfo(note.fileUrl).completeBaseName();
    return MarkdownPDF::pdf(title, note.body, QStringLiteral("Tovel"), folders, page, roots);
}
