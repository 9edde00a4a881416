#pragma once

#include "TovelCore/Markdown/MarkdownNode.h"

#include <QStringList>
#include <functional>
#include <optional>

// Renders a Markdown tree to an HTML fragment (no document wrapper, stylesheet or script). Each
// caller picks its policy through the flags and callbacks: the HTML export, the rich-text copy and
// the reading view's image test all use it.
class MarkdownHTMLRenderer {
public:
    // How an image is written, as an image policy decides.
    struct ImageOutput {
        bool altTextOnly = false;          // write only the alternative text, emphasised
        QString source;                    // else an img element with this source...
        std::optional<double> width;       // ...and these sizes in points
        std::optional<double> height;

        static ImageOutput fromSource(QString source, std::optional<double> width = std::nullopt,
                                      std::optional<double> height = std::nullopt)
        {
            return {false, std::move(source), width, height};
        }
        static ImageOutput onlyAltText() { return {true, {}, {}, {}}; }
    };

    bool filtersUnsafeTags;    // raw HTML passes through filterUnsafeTags()
    int headingLevelOffset = 0; // added to heading levels, the sum kept in 1...6
    // The href of a wikilink (target, heading); absent or no value renders a span.
    std::function<std::optional<QString>(const QString &target, const QString &heading)> wikilinkHref;
    std::function<ImageOutput(const QString &url, const QString &alt)> imagePolicy;
    // CSS colours of a callout kind, on a light page and (as --callout-dark) on a dark one.
    std::function<std::optional<QString>(const QString &kind)> calloutTint;
    std::function<std::optional<QString>(const QString &kind)> calloutTintDark;
    bool highlightsCode;        // code blocks get token spans
    bool collapsesNestedStrong; // a strong directly inside a strong writes no tags
    // Raw HTML keeps only the elements, attributes and addresses of RawHtmlAllowList, the rest
    // escaped; takes the place of the unsafe-tag filter for pages that leave the application.
    bool allowListsRawHtml = false;

    MarkdownHTMLRenderer(bool filtersUnsafeTags, bool highlightsCode, bool collapsesNestedStrong)
        : filtersUnsafeTags(filtersUnsafeTags), highlightsCode(highlightsCode), collapsesNestedStrong(collapsesNestedStrong)
    {
    }

    // The children of `node` (normally a document), rendered in order.
    QString render(const MarkdownNode &node) const;

    // The CommonMark + GFM parse of `markdown` (no application syntax), rendered with every flag off.
    static QString html(const QString &markdown);

    // The raw HTML tags that never pass when unsafe tags are filtered.
    static const QStringList &unsafeTags();

    static QString escapeHTML(const QString &text);
    static QString escapeHref(const QString &url);
    // Neutralises the opening "<" of the unsafe tags, drops event-handler attributes ("onerror=")
    // and drops href/src-like attributes whose URL would run a script.
    static QString filterUnsafeTags(const QString &html);
    // Code escaped for HTML with its tokens wrapped in "tok-" spans; only escaped for an unknown language.
    static QString highlighted(const QString &code, const QString &language);
    // True when the target's path extension names an image.
    static bool looksLikeImage(const QString &target);
    // True when a URL's scheme runs script when followed ("javascript:", "vbscript:") or, unless
    // it is an image's source, carries a document inline ("data:").
    static bool isScriptUrl(const QString &url, bool forImage);

private:
    void render(const MarkdownNode &node, QString &out, bool tight, bool insideStrong) const;
    void renderChildren(const MarkdownNode &node, QString &out, bool tight, bool insideStrong) const;
    void renderRow(const MarkdownNode &row, QString &out, const QString &cellTag,
                   const QList<MarkdownNode::TableAlignment> &alignments) const;
    void renderImage(const QString &url, const QString &alt, QString &out) const;
    void renderCallout(const MarkdownNode &node, QString &out) const;
    void renderTable(const MarkdownNode &node, QString &out) const;
};
