/*
 * Typesets one note either as PDF bytes or onto a paged paint device, both through the same
 * preparation step. That step derives the title and the image folders from the note's path and the
 * vault, installs two hooks in the typesetter, then calls the entry point's lambda with the
 * results. The hooks are state belonging to the typesetter, so scope objects hold them for exactly
 * as long as that lambda runs.
 */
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
    // A copy's destructor would null the hook while the first scope is still in use, so copying is
    // ruled out.
    MathSubstitutionScope(const MathSubstitutionScope &) = delete;
    MathSubstitutionScope &operator=(const MathSubstitutionScope &) = delete;
};

// Diagrams print as their drawing, vectors on the page, whatever their size: no bitmap to cap or
// blur. Cleared however the rendering ends.
struct DiagramFigureScope {
    DiagramFigureScope()
    {
        MarkdownPDF::codeFigures = [](const QString &language, const QString &code) -> std::optional<MarkdownPDF::Figure> {
            // An empty result, here or for a scene that cannot be made, means there is no figure
            // for this block.
            if (!MarkdownDiagramSyntax::isMermaid(language))
                return std::nullopt;
            const MermaidStyle style = MermaidStyle::print();
            std::optional<MermaidScene> scene = Mermaid::scene(code, style);
            if (!scene)
                return std::nullopt;
            // The drawing closure outlives this call, so it shares ownership of the scene instead
            // of referring to a local.
            const auto shared = std::make_shared<const MermaidScene>(std::move(*scene));
            return MarkdownPDF::Figure{shared->size, [shared, style](QPainter &painter, const QRectF &rect) {
                                           painter.save();
                                           // Translating before scaling keeps the offset in page
                                           // units. A 400 by 200 scene in a 200 by 100 rectangle
                                           // is drawn at half size from the rectangle's corner.
                                           // The two axes scale separately, so a rectangle of
                                           // other proportions stretches the drawing.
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

// Runs `typeset` with the note's title, its Markdown with the diagrams drawn as vectors, and the
// folders its images are looked up in and confined to, math switched on for the call.
template <typename Typeset>
auto prepared(const TovelNote &note, const std::optional<QString> &vaultRoot, const QString &attachmentsFolder, Typeset typeset)
{
    const QString noteFolder = QFileInfo(note.fileUrl).absolutePath();
    QStringList folders{noteFolder};
    QStringList roots;
    // Without a vault the note's own folder is the one place listed and the roots stay empty.
    if (vaultRoot) {
        folders.append(*vaultRoot);
        if (const auto attachments = VaultPath::confinedFolder(*vaultRoot, attachmentsFolder))
            folders.append(*attachments);
        roots.append(*vaultRoot);
    }

    // Both scopes must exist before the call and are destroyed after its result is computed, so
    // `typeset` has to finish its work before it returns.
    const MathSubstitutionScope math;
    const DiagramFigureScope diagrams;
    // Drops just the last suffix: "Plan.v2.md" gives "Plan.v2".
    const QString title = QFileInfo(note.fileUrl).completeBaseName();
    return typeset(title, note.body, folders, roots);
}

} // namespace

QByteArray TovelPDFPrinter::pdf(const TovelNote &note, const std::optional<QString> &vaultRoot,
                                const MarkdownPDF::Page &page, const QString &attachmentsFolder)
{
    return prepared(note, vaultRoot, attachmentsFolder,
                    [&](const QString &title, const QString &markdown, const QStringList &folders, const QStringList &roots) {
                        return MarkdownPDF::pdf(title, markdown, QStringLiteral("Tovel"), folders, page, roots);
                    });
}

bool TovelPDFPrinter::draw(const TovelNote &note, const std::optional<QString> &vaultRoot, const MarkdownPDF::Page &page,
                           const QString &attachmentsFolder, QPagedPaintDevice &device)
{
    return prepared(note, vaultRoot, attachmentsFolder,
                    [&](const QString &title, const QString &markdown, const QStringList &folders, const QStringList &roots) {
                        return MarkdownPDF::draw(device, title, markdown, folders, page, roots);
                    });
}
