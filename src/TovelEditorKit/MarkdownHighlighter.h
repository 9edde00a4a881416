#pragma once

#include "TovelCore/Markdown/MarkdownNode.h"
#include "TovelEditorKit/BlockPicture.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/Color.h"
#include "TovelText/Font.h"
#include "TovelText/SystemFonts.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class TextStorage;

// The first styling pass of the live-preview editor. From a stretch of a note's parsed tree it
// adds fonts, colours, paragraph styles, links and the editor attributes to the characters each
// node covers, and marks the Markdown syntax that live preview hides. It only adds: the host
// resets the scope before every pass, and no character ever changes.
namespace MarkdownHighlighter {

// The zig-zag underline of an unresolved wikilink.
inline const QString &wavyUnderlineKey = EditorAttribute::wavyUnderline;
// Alpha of a highlight's pill.
constexpr qreal highlightWashAlpha = 0.22;

// The three quiet colours: secondary for quieted text (quotes, callouts, checked tasks, struck
// text, code comments), tertiary for visible marks and rules, quaternary for backgrounds.
struct Tiers {
    Color secondary;
    Color tertiary;
    Color quaternary;
    // The platform's secondary, tertiary and quaternary label colours.
    static Tiers system();
    friend bool operator==(const Tiers &, const Tiers &) = default;
};

// Heading sizes and spacing. A level beyond an array takes its last entry; neither may be empty.
struct HeadingStyle {
    QList<qreal> sizes;         // font size per level, from level 1
    QList<qreal> spacingBefore; // paragraph spacing before, per level
    qreal lineSpacing = 0;
    qreal spacingAfter = 0;

    // Sizes 24, 19, 16; spacing before 18, 14, 10; line spacing 6; spacing after 6.
    static HeadingStyle standard();
    // Size multiples of the body size for levels 1, 2, 3, and 4 and deeper.
    static const QList<qreal> &bodyMultiples();
    // The heading size of a level (clamped to 1...4) at the body size, rounded to a whole point.
    static qreal scaledSize(int level, qreal body);
    // Sizes that follow the body size, with the spacing given.
    static HeadingStyle proportional(qreal body, const QList<qreal> &spacingBefore, qreal lineSpacing, qreal spacingAfter);

    friend bool operator==(const HeadingStyle &, const HeadingStyle &) = default;
};

// The look of a highlight named by a "{.name}" suffix.
struct NamedHighlightLook {
    Color color;
    int underlineStyle = 0; // an underline style bit set; 0 for none
};

// A text style named by a "{.name}" suffix after a highlight.
struct NamedTextStyleLook {
    Font font;
    qreal tracking = 0; // applied as kern
    std::optional<Color> color;
};

using PicturePointer = std::shared_ptr<const BlockPicture>;

// What the host passes to every pass.
struct Options {
    // Live preview: marks may be hidden, rules drawn, pictures made. Off: every mark stays visible
    // and only colours and fonts apply.
    bool renderMarkdown = true;
    // Link attributes may be added to links, wikilinks and tags.
    bool linkAttributesAreSafe = true;
    Color accent;
    // Colour of Markdown link text; the accent when absent.
    std::optional<Color> linkInk;
    Tiers tiers = Tiers::system();
    HeadingStyle heading = HeadingStyle::standard();
    Font bodyFont;
    // Headings take their size and line spacing from the body size; fonts follow the body family.
    bool followsBodyFamily = false;
    // The URL of a Markdown link's destination.
    std::function<std::optional<QUrl>(const QString &destination)> link;
    // Whether a wikilink target is an existing note; absent counts as resolved.
    std::function<bool(const QString &target)> wikiIsResolved;
    bool wikiLinkMarks = false;
    bool solidLinkMarks = false;
    std::function<std::optional<NamedHighlightLook>(const QString &name)> namedHighlight;
    std::function<std::optional<NamedTextStyleLook>(const QString &name)> namedTextStyle;
    // The caret, read only to defer a setext underline that is being typed.
    std::optional<qsizetype> caret;
    // Told the underline line (with its terminator) of a deferred setext heading.
    std::function<void(TextRange underline)> onSetextDeferral;
    // Fonts are made from the body font's own face instead of the system font.
    bool typesetInBodyFace = false;
    // Whether a wikilink target resolves; an unresolved one gets a dotted accent underline.
    std::function<bool(const QString &target)> wikilinkResolves;
    // Width available to a typeset table; absent keeps tables as monospaced source.
    std::optional<qreal> tableWidthLimit;
    std::function<PicturePointer(const QString &latex, bool display)> mathImage;
    std::function<PicturePointer(const QString &target)> embedImage;
    std::function<PicturePointer(const QString &diagram)> diagramImage;
    // The whole lines the host reset for this pass (absent: the whole text). The scans that are no
    // part of the tree (block anchors, pictures) style only what reaches into them.
    std::optional<TextRange> scope;
    // Where the formulas and diagrams of the text stand (BlockImages::pairedSources()), when the
    // host already knows: the picture passes then read only those that reach the scope.
    const QList<TextRange> *knownSources = nullptr;
};

// The text style handed down the tree. A rule changes a copy for its node's children; the change
// never reaches siblings or parents.
struct Style {
    qreal size = 15;
    QFont::Weight weight = QFont::Normal;
    bool italic = false;
    bool mono = false;
    FontDesign design = FontDesign::standard;
    std::optional<Font> face;
    std::optional<Font> family;

    Font font() const;
    Font facedFont(const Font &face) const;
};

// Styles `storage` from the tree under `node` (usually the scope's document root, with absolute
// ranges). `source` is the storage's text.
void apply(const MarkdownNode &node, TextStorage &storage, const QString &source, const Options &options);

// The serif design when the font's family name contains "Serif", else the standard design.
FontDesign design(const Font &font);

} // namespace MarkdownHighlighter
