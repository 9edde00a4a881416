#pragma once

#include "Tovel/Editor/TovelTextView.h"
#include "TovelEditorKit/EditorMarkerLayoutDelegate.h"
#include "TovelText/TextViewDelegate.h"

#include <QPointer>
#include <optional>

class LineNumberGutter;
class Preferences;

// The editor view's delegate and the working half of its host: after each edit it writes the
// note's Markdown back to the binding and re-styles the changed part of the text, after each
// selection change it finishes a deferred setext heading and reports the selection, and it paints
// the search wash and moves to a requested heading.
class TovelTextViewCoordinator : public TextViewDelegate {
public:
    TovelTextViewCoordinator(const TovelTextView &parent, Preferences &defaults);

    // The record the coordinator was made from; its callbacks and binding stay in use.
    const TovelTextView parent;
    QPointer<TovelNSTextView> textView;
    bool renderMarkdown = true;
    EditorMarkerLayoutDelegate markerLayout{true};
    bool plainSource = false;
    QPointer<LineNumberGutter> gutter;
    std::optional<TextRange> pendingSelection;
    std::optional<QString> appliedHighlightKey;
    std::optional<qint64> appliedOutlineRequest;
    std::optional<qsizetype> suppressedWikilinkOffset;
    std::optional<qsizetype> suppressedSlashLineStart;
    std::optional<QString> lastHighlightedText;
    std::function<bool(const QString &)> wikilinkResolves;
    std::function<std::optional<QString>(const QString &)> embedBody;
    int wikilinkRevision = 0;
    std::optional<bool> lastHighlightedRendered;
    std::optional<TextRange> pendingSetextUnderline;
    // Silences the completion popups until the caret leaves their trigger; Escape calls it before
    // an open popup sees the key. Set by the completion triggers.
    std::function<void()> suppressActivePopups;

    // The display text with each inline image's Markdown source put back.
    QString currentMarkdown() const;
    // One styling pass over what changed since the last one (the whole note when that is unknown).
    void applyHighlighting();
    void applySearchWash(const std::optional<QString> &query, const std::optional<int> &occurrence);
    void scrollToHeading(const std::optional<VaultStore::OutlineTarget> &target);

    // The line spacing of every paragraph: the stored density's.
    qreal paragraphLineSpacing() const;

    void textDidChange(TextView &view) override;
    void textViewDidChangeSelection(TextView &view) override;

    // Alpha of the search wash over the accent colour.
    static constexpr qreal searchWashAlpha = 0.3;
    // Alpha of a tag pill's background over the accent colour.
    static constexpr qreal tagPillAlpha = 0.1;

private:
    void styleLive(TextStorage &storage, const QString &text, TextRange scope);
    void styleSource(TextStorage &storage, TextRange scope);

    Preferences &m_defaults;
};
