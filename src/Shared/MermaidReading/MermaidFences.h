#pragma once

#include "Shared/MermaidReading/MermaidStyle.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

// Rewrites a note's Markdown before an export renders it, so that its Mermaid diagrams travel as
// inline SVG figures (HTML) or as PNG pictures beside the document (PDF).
namespace MermaidFences {

// Given a diagram's body and its number among the replaced fences, the text to put in place of
// the whole fence, or nothing to leave it as written.
using Transform = std::function<std::optional<QString>(const QString &body, int index)>;

// The Markdown with every closed Mermaid fence that `transform` answers replaced; the number
// advances only for fences that were replaced. Text outside replaced fences comes back byte for
// byte.
QString replace(const QString &markdown, const Transform &transform);

// The Markdown with a token paragraph in place of every drawable diagram, and the figure (an SVG
// document in a `figure` element of class `figureClass`) for each token's paragraph.
std::pair<QString, QHash<QString, QString>> tokenised(const QString &markdown, const MermaidStyle &style,
                                                      const QString &figureClass);

// The rendered HTML with every token paragraph replaced by its figure.
QString substitute(const QHash<QString, QString> &figures, const QString &html);

// The Markdown with an image reference in place of every diagram whose picture could be written
// into `folder` as "mermaid-diagram-<n>.png" (at scale 3); the reference is the bare file name.
QString pictures(const QString &markdown, const QString &folder, const MermaidStyle &style);

} // namespace MermaidFences
