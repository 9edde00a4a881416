#include "Shared/MarkdownSyntax/MarkdownDiagramSyntax.h"

#include "TovelCore/Support/TextRules.h"

bool MarkdownDiagramSyntax::isMermaid(const QString &language)
{
    // Only the space separates words: "mermaid\tgraph" names no diagram.
    const QString info = TextRules::trimmedHorizontally(language).toLower();
    return info.split(u' ', Qt::SkipEmptyParts).value(0) == u"mermaid";
}
