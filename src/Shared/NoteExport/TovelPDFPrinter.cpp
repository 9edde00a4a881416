#include "Shared/NoteExport/TovelPDFPrinter.h"

#include "Shared/MathReading/MarkdownMath.h"
#include "Shared/MermaidReading/MermaidFences.h"
#include "Shared/MermaidReading/MermaidStyle.h"
#include "TovelCore/Support/VaultPath.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QUuid>
#include <sys/stat.h>

namespace {

constexpr qreal diagramScale = 3; // as MermaidFences::pictures draws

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

// A folder of the owner's only, removed with its contents on the way out; removal never follows a
// symbolic link out of it.
class DiagramFolder {
public:
    DiagramFolder()
        : m_path(QDir(QDir::tempPath())
                     .filePath(QLatin1String(TovelPDFPrinter::temporaryFolderPrefix)
                               + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()))
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        m_created = ::mkdir(QFile::encodeName(m_path).constData(), 0700) == 0;
    }
    ~DiagramFolder()
    {
        if (m_created)
            QDir(m_path).removeRecursively(); // does not descend into linked folders
    }
    DiagramFolder(const DiagramFolder &) = delete;
    DiagramFolder &operator=(const DiagramFolder &) = delete;

    const QString &path() const { return m_path; }
    bool created() const { return m_created; }

private:
    QString m_path;
    bool m_created = false;
};

// The diagrams are drawn at three pixels a point; saying so in each file makes the typesetter print
// them at their drawn size rather than three times larger.
void markDiagramDensity(const QString &folder)
{
    constexpr int dotsPerMeter = int(72 * diagramScale / 0.0254 + 0.5);
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("mermaid-diagram-*.png")}, QDir::Files)) {
        QImage image;
        if (!image.load(dir.filePath(name)))
            continue;
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.save(dir.filePath(name), "PNG");
    }
}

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
    const DiagramFolder diagrams;
    const QString title = QFileInfo(note.fileUrl).completeBaseName();
    QString markdown = note.body;
    if (diagrams.created()) {
        markdown = MermaidFences::pictures(markdown, diagrams.path(), MermaidStyle::print());
        markDiagramDensity(diagrams.path());
        folders.prepend(diagrams.path());
        roots.append(diagrams.path());
    }
    return MarkdownPDF::pdf(title, markdown, QStringLiteral("Tovel"), folders, page, roots);
}
