#pragma once

#include "Tovel/Editor/TovelTextView.h"
#include "TovelCore/Markdown/BackgroundParse.h"
#include "TovelCore/Markdown/IncrementalRestyle.h"
#include "TovelCore/Markdown/StylingBacklog.h"
#include "TovelEditorKit/BlockTypography.h"
#include "TovelEditorKit/EditorMarkerLayoutDelegate.h"
#include "TovelEditorKit/MarkdownHighlighter.h"
#include "TovelText/TextEditTrail.h"
#include "TovelText/TextViewDelegate.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <optional>

class Executor;
class LineNumberGutter;
class Preferences;
class Scheduler;

// The editor view's delegate and the working half of its host: after each edit it writes the
// note's Markdown back to the binding and re-styles the changed part of the text, after each
// selection change it finishes a deferred setext heading and reports the selection, and it paints
// the search wash and moves to a requested heading.
class TovelTextViewCoordinator : public TextViewDelegate {
public:
    TovelTextViewCoordinator(const TovelTextView &parent, Preferences &defaults);
    ~TovelTextViewCoordinator() override;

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
    std::function<bool(const QString &)> wikilinkResolves;
    std::function<std::optional<QString>(const QString &)> embedBody;
    int wikilinkRevision = 0;
    std::optional<bool> lastHighlightedRendered;
    std::optional<TextRange> pendingSetextUnderline;
    // Silences the completion popups until the caret leaves their trigger; Escape calls it before
    // an open popup sees the key. Set by the completion triggers.
    std::function<void()> suppressActivePopups;

    // Where styling left for later runs, in slices; without it every pass styles all it must at once.
    Scheduler *mainQueue = nullptr;
    // A pass over the whole of a text this long or longer styles the blocks around the caret at
    // once, so that the first screen shows styled, and the rest in slices on the main queue.
    static constexpr qsizetype visibleFirstLength = 256 * 1024;
    qsizetype visibleFirstFrom = visibleFirstLength;
    // How the work is divided: the stretch styled at once around the caret (more than a tall
    // screen of dense text, wherever scrolling the caret into view leaves it), what one step
    // parses or styles, and a slice's share of a frame; each slice takes at least one step.
    struct SliceSizes {
        qsizetype beforeCaret = 16 * 1024;
        qsizetype afterCaret = 32 * 1024;
        qsizetype parsedPerStep = 24 * 1024;
        qsizetype styledPerStep = 16 * 1024;
        qint64 milliseconds = 8;
        // While the whole text is parsed in the background the slices look for that parse this
        // often and do nothing else, for at most `parseWaitMs` after the open; past that they cut
        // and parse the text themselves until the parse lands.
        qint64 parseLookMs = 4;
        qint64 parseWaitMs = 3000;
    };
    SliceSizes slices;
    // Where a text styled in slices is parsed whole meanwhile, so that the slices style from that
    // one parse instead of parsing their parts again beside the definitions they use; without it,
    // or until that parse is done, they parse as they go.
    Executor *backgroundWork = nullptr;
    // Whether part of the text still waits for its slice.
    bool isStylingInSlices() const { return !m_backlog.isEmpty(); }

    // The display text with each inline image's Markdown source put back.
    QString currentMarkdown() const;
    // One styling pass over what changed since the last one (the whole note when that is unknown).
    void applyHighlighting();
    // The next pass styles the whole text.
    void forgetHighlighted();
    // Whether the text as it stands is the text last styled.
    bool highlightedIsCurrent() const;
    // A stretch of the styled text around `selection` that parses alone as it parses in the whole
    // text, so that a question about the caret's block need not parse the note; absent when the
    // styling does not know the text as it stands.
    std::optional<TextRange> blockContext(TextRange selection) const;
    // The stretches of the styled text that define a label `context` (a block context) brackets,
    // ascending; absent when the styling does not know the text as it stands.
    std::optional<QList<TextRange>> definitionsFor(TextRange context) const;
    // A line start at or before `position` where the text's blocks start as at its start (no
    // code fence is open there), so that the paragraph rules need not read the text above it: a
    // restart point of the styling's parts, one part before the position's own. 0 when the
    // styling does not know the text as it stands.
    qsizetype freshBlockStart(qsizetype position) const;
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

    // -- Completion triggers. Run after every change of text or selection, the wikilink check first.
    void checkWikilinkTrigger();
    void checkSlashTrigger();
    // Replaces the query after the open "[[" (and a closing pair right after the caret) with the
    // title and one closing pair; the wikilink popup is dismissed either way.
    void completeWikilink(const QString &title);
    // The caret's rectangle on screen, 2 wide: where the popups hang.
    QRectF triggerAnchor() const;

    // -- Inline images and links.
    // The vault file an image path names: at the vault root, beside the note, or in the
    // attachments folder, never outside the vault; none for a web address.
    std::optional<QString> resolveImage(const QString &path) const;
    // The URL of a link target: the part before a title, when it has a scheme.
    static std::optional<QUrl> linkURL(const QString &target);
    bool clickedOnLink(TextView &view, const QUrl &link, qsizetype characterIndex) override;
    static MarkdownHighlighter::PicturePointer mathImage(const QString &latex, bool display, const Preferences &defaults);
    static MarkdownHighlighter::PicturePointer diagramImage(const QString &source, const TextView *view, const Preferences &defaults);
    // The width of an embed card for a column.
    static qreal embedCardWidth(qreal columnWidth);
    // Whether handing the file to the desktop could run it: a program, library, script or desktop
    // entry, or an executable file that is not plainly a document.
    static bool fileLinkCouldRun(const QString &path);

private:
    struct TriggerContext {
        QString text;
        qsizetype caret = 0;
    };
    std::optional<TriggerContext> triggerContext() const;
    void suppressPopups();
    // Pictures in place of the image links inside `within` (ranges of whole lines, ascending).
    void substituteImages(const QList<TextRange> &within);
    std::function<MarkdownHighlighter::PicturePointer(const QString &)> embedCardProvider(const Font &body);
    // A picture read once per version of its file (its time and size); a null image for a file
    // that is no image, too large or unreadable.
    QImage loadImage(const QString &file);
    struct CachedImage {
        QDateTime modified;
        qint64 size = 0;
        QImage image;
    };
    QHash<QString, CachedImage> m_imageCache;

    // The pictures of the note's formulas and diagrams by what each is drawn from, whatever their
    // size: a keystroke elsewhere in the note finds its picture here instead of laying the diagram
    // out again. A picture no pass over the whole text asked for is let go then.
    struct KeptPicture {
        MarkdownHighlighter::PicturePointer picture;
        quint64 pass = 0;
    };
    QHash<QString, KeptPicture> m_keptPictures;
    quint64 m_picturePass = 0;
    MarkdownHighlighter::PicturePointer keptPicture(const QString &key, const std::function<MarkdownHighlighter::PicturePointer()> &draw);
    // Lets go of the pictures no styling asked for since pass `since`.
    void forgetUnaskedPictures(quint64 since);

    void styleLive(TextStorage &storage, const QString &text, TextRange scope, const MarkdownNode &tree);
    // `ranges` (runs of whole parts, ascending, apart) widened to the parts of every formula of
    // `sources` they hold only in part.
    QList<TextRange> wholePartsOverSources(const QList<TextRange> &sources, QList<TextRange> ranges) const;
    void styleSource(TextStorage &storage, TextRange scope);
    // The view's text as it stands is the text styled.
    void rememberHighlighted();
    // Where the text now differs from the text last styled, and what stood there, from the
    // storage's own edits: a comparison of the texts would need a copy of the last one, which
    // kept the storage's text shared so that every key copied the whole note; and a paste that
    // repeats the text beside it compares as made elsewhere than it was. Absent when unknown.
    struct EditSinceStyled {
        TextRange range;
        QString replaced;
    };
    std::optional<EditSinceStyled> editSinceHighlighted(qsizetype previousLength, qsizetype length) const;
    TextEditTrail m_editTrail;
    // The edits since the pane was last handed the text, and that text's length: handed with the
    // text, they spare its readers a comparison of the whole note. Only where the view's text is
    // the Markdown itself (no pictures standing for their sources) do the two agree on positions.
    std::optional<TextEdit> editSinceHandedOver(const TextStorage &storage) const;
public:
    // The view's text was set from the pane's draft: the draft is the text handed over last.
    void textHandedIn();
private:
    TextEditTrail m_handOverTrail;
    std::optional<qsizetype> m_handedOverLength;
    // The length of the text last styled; none before the first pass or once forgotten.
    std::optional<qsizetype> m_highlightedLength;
    // The footnotes' numbers, carried over the edits.
    BlockTypography::FootnoteTally m_footnotes;

    // -- Styling in slices.
    // Styles the parts around the caret of a text none of which is known and leaves the rest to
    // the slices; false when the text is too short for that to pay.
    bool styleVisibleFirst(TextStorage &storage, const QString &text);
    void styleSlice();
    void scheduleSlice(qint64 delayMs = 1);
    void stopSlicing();
    // `range` widened to whole parts that hold every formula and diagram they touch.
    TextRange wholePartsWithPictures(TextRange range) const;
    // Where the text still waits for its styling.
    StylingBacklog m_backlog;
    // The stretches styled in slices that hold image links, for the pictures put in at the end.
    StylingBacklog m_imageStretches;
    qsizetype m_stepCharacters = 0;
    quint64 m_sliceTask = 0;
    qsizetype m_sliceFrom = 0;
    quint64 m_firstSlicedPicturePass = 0;
    // The slices styled the parts that were there before the whole text was parsed once more
    // beside what it defines.
    bool m_restyledBesideDefinitions = false;
    // The whole text parsed in the background while the slices run, and once it is done the
    // top-level blocks of that parse in text order: valid until the text next changes.
    BackgroundParse m_wholeParse;
    qint64 m_slicingSince = 0;
    std::optional<QList<MarkdownNode>> m_wholeBlocks;
    // Takes the background parse when it is done and is of `text`; answers whether the slices
    // style from it.
    bool adoptWholeParse(const QString &text);
    // The part of the whole parse inside `range`, as a tree of its own.
    MarkdownNode wholeParseWithin(TextRange range) const;

    // The blocks of the live text, so that an edit restyles only what it can change.
    IncrementalRestyle m_restyle;
    // Where the formulas and diagrams of the last live pass's text stand.
    QList<TextRange> m_pairedSources;
    // Whether m_pairedSources are those of the text last styled: then an edit that moves no
    // delimiter carries them over without reading the whole text.
    bool m_pairedSourcesKnown = false;

    Preferences &m_defaults;
};
