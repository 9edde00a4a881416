/*
 * Turns a note into a single HTML string that carries its styles and images with it. The path
 * starts in html, which takes folder and title from the note's file path, has renderBlocks turn
 * the body into a fragment, runs that through the math step and wraps it in the page. While the
 * body renders, the renderer calls back into imageOutput, which asks resolveImage for a file and
 * mimeType for its label. An image that cannot be had becomes its alt text, so this path reports
 * no errors. The only state kept here between calls is the stylesheet.
 */
#include "Shared/NoteExport/TovelExporter.h"

#include "Shared/MarkdownReading/MarkdownRenderer.h"
#include "Shared/MathReading/MarkdownMath.h"
#include "Shared/MermaidReading/MermaidFences.h"
#include "Shared/MermaidReading/MermaidStyle.h"
#include "TovelCore/Html/CalloutPalette.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Url/UrlText.h"
#include "TovelCore/Vault/AttachmentPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

QString escaped(const QString &text)
{
    QString out = text;
    // The ampersand has to go first: replaced later, it would escape the ampersands that the other
    // three replacements have just written. Quotes are covered too, so the result also fits inside
    // a double-quoted attribute.
    out.replace(u'&', QLatin1String("&amp;"));
    out.replace(u'<', QLatin1String("&lt;"));
    out.replace(u'>', QLatin1String("&gt;"));
    out.replace(u'"', QLatin1String("&quot;"));
    return out;
}

// Expects a plain file path, as QFileInfo does not parse URL schemes; a relative path is taken
// from the current directory.
QString folderOf(const QString &fileUrl)
{
    return QFileInfo(fileUrl).absolutePath();
}

QString titleOf(const QString &fileUrl)
{
    // Drops only the last suffix, so "Plan.v2.md" gives "Plan.v2".
    return QFileInfo(fileUrl).completeBaseName();
}

bool isFile(const QString &path)
{
    // A symbolic link to a file counts as one; a folder or a missing path does not.
    return QFileInfo(path).isFile();
}

} // namespace

QString TovelExporter::mimeType(const QString &fileName)
{
    // Goes by the name alone, in any letter case: "Photo.PNG" gives "png". The file's content is
    // not looked at.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == u"png")
        return QStringLiteral("image/png");
    if (extension == u"gif")
        return QStringLiteral("image/gif");
    if (extension == u"svg")
        return QStringLiteral("image/svg+xml");
    if (extension == u"webp")
        return QStringLiteral("image/webp");
    if (extension == u"heic")
        return QStringLiteral("image/heic");
    // Also the answer for names with another suffix or none.
    return QStringLiteral("image/jpeg");
}

std::optional<QString> TovelExporter::resolveImage(const QString &path, const QString &noteFolder,
                                                   const std::optional<QString> &vaultRoot)
{
    // Web images are not fetched; without a file the caller falls back to the alt text.
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://")))
        return std::nullopt;
    if (vaultRoot) {
        // The shared lookup never offers a place outside the vault; the export tries the note's
        // own folder first.
        QStringList places = AttachmentPath::candidates(path, *vaultRoot, noteFolder, AttachmentPath::defaultFolder());
        const QString beside = QDir::cleanPath(noteFolder + u'/' + UrlText::percentDecodedOrSame(path));
        // removeOne both tests and removes, so the place beside the note moves to the front only
        // when the shared lookup offered it; one it left out is not added back. The comparison is
        // by exact string, which is why the path is decoded and cleaned first.
        if (places.removeOne(beside))
            places.prepend(beside);
        for (const QString &place : places) {
            // A place that is missing or leads out of the vault is passed over, and the next one
            // gets its turn.
            if (isFile(place) && VaultPath::resolvesInside(*vaultRoot, place))
                return place;
        }
        // With a vault the search ends here; the lookup below serves only notes without one.
        return std::nullopt;
    }
    // Joined as a relative path even when it starts with "/", then held to the note's folder with
    // ".." and symbolic links resolved.
    const QString place = QDir::cleanPath(noteFolder + u'/' + UrlText::percentDecodedOrSame(path));
    // In the folder "/n/day", "/img/a.png" has become "/n/day/img/a.png" and may pass, while
    // "../a.png" has become "/n/a.png" and is refused even if that file exists.
    if (VaultPath::isInside(noteFolder, place) && VaultPath::resolvesInside(noteFolder, place) && isFile(place))
        return place;
    return std::nullopt;
}

MarkdownHTMLRenderer::ImageOutput TovelExporter::imageOutput(const QString &source, const QString &alt,
                                                             const QString &noteFolder,
                                                             const std::optional<QString> &vaultRoot)
{
    // The alt text is first read as if it were all size, so "300" is handed over as "_|300". Only
    // when that yields no size is the alt text split as it stands, for one that brings its own
    // label.
    const MarkdownRenderer::EmbedSize sizeOnly = MarkdownRenderer::splitSize(QStringLiteral("_|") + alt).second;
    const MarkdownRenderer::EmbedSize size = sizeOnly.isEmpty() ? MarkdownRenderer::splitSize(alt).second : sizeOnly;
    const auto file = resolveImage(source, noteFolder, vaultRoot);
    if (!file)
        return MarkdownHTMLRenderer::ImageOutput::onlyAltText();
    QFile reader(*file);
    if (!reader.open(QIODevice::ReadOnly))
        return MarkdownHTMLRenderer::ImageOutput::onlyAltText();
    const QByteArray bytes = reader.readAll();
    // readAll returns whatever it got before a failure, so without this check a cut-off image
    // could be embedded.
    if (reader.error() != QFileDevice::NoError)
        return MarkdownHTMLRenderer::ImageOutput::onlyAltText();
    // The whole file sits in memory and grows by a third in base64: a 3 MB image adds about 4 MB
    // to the page.
    return MarkdownHTMLRenderer::ImageOutput::fromSource(
        QStringLiteral("data:") + mimeType(*file) + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64()),
        size.width, size.height);
}

QString TovelExporter::renderBlocks(const QString &markdown, const QString &noteFolder,
                                    const std::optional<QString> &vaultRoot)
{
    MarkdownHTMLRenderer renderer(true, true, false);
    renderer.allowListsRawHtml = true; // the page leaves the application: no live markup in it
    // The page's own title is the first-level heading, so the note's headings start one level
    // below it.
    renderer.headingLevelOffset = 1;
    // The captures are references to this call's arguments, which is sound because the renderer
    // does not outlive the call.
    renderer.imagePolicy = [&](const QString &source, const QString &alt) {
        return imageOutput(source, alt, noteFolder, vaultRoot);
    };
    CalloutPalette::tint(renderer, std::nullopt);

    // Diagrams are taken out before parsing and put back after rendering, so their drawings do not
    // pass through the renderer and its limits on raw HTML. The figures must come from the same
    // call as the tokenised text.
    const auto [tokenised, figures] = MermaidFences::tokenised(markdown, MermaidStyle::print(), QStringLiteral("tovel-diagram"));
    const QString fragment = renderer.render(TovelMarkdown::parse(tokenised));
    return MermaidFences::substitute(figures, fragment);
}

QString TovelExporter::renderProperties(const QHash<QString, QString> &frontmatter)
{
    // Returns nothing at all rather than an empty list element.
    if (frontmatter.isEmpty())
        return {};
    QStringList keys = frontmatter.keys();
    // A QHash has no fixed order, so sorting is what keeps the page the same from one export to
    // the next. Capitals sort before small letters: "Zeta" comes before "alpha".
    std::sort(keys.begin(), keys.end());
    QString entries;
    for (const QString &key : keys)
        entries += QLatin1String("<div><dt>") + escaped(key) + QLatin1String("</dt><dd>") + escaped(frontmatter.value(key))
            + QLatin1String("</dd></div>");
    return QLatin1String("<dl class=\"properties\">") + entries + QLatin1String("</dl>");
}

const QString &TovelExporter::stylesheet()
{
    // Initialising a local static is thread-safe, and the returned reference stays valid until the
    // process ends.
    static const QString css = [] {
        QString text = QStringLiteral(
            "\n:root { color-scheme: light dark; }\n"
            "body { margin: 0; padding: 48px 24px 96px; background: #ffffff; color: #1d1d1f; font: 16px/1.62 "
            "-apple-system, BlinkMacSystemFont, \"SF Pro Text\", \"Helvetica Neue\", sans-serif; "
            "-webkit-font-smoothing: antialiased; }\n"
            "article { max-width: 700px; margin: 0 auto; }\n"
            ".note-title { font-size: 2rem; font-weight: 600; letter-spacing: -0.01em; margin: 0 0 1.4rem; }\n"
            "h1, h2, h3, h4, h5, h6 { font-weight: 600; line-height: 1.3; margin: 2rem 0 0.6rem; }\n"
            "h2 { font-size: 1.45rem; }\n"
            "h3 { font-size: 1.2rem; }\n"
            "h4 { font-size: 1.05rem; }\n"
            "p { margin: 0 0 1rem; }\n"
            "ul { margin: 0 0 1rem; padding-left: 1.3rem; }\n"
            "li { margin: 0.2rem 0; }\n"
            "hr { border: 0; border-top: 1px solid rgba(0,0,0,0.12); margin: 2rem 0; }\n"
            "a { color: #567195; text-decoration: none; }\n"
            "code { font: 0.88em/1.5 ui-monospace, SFMono-Regular, Menlo, monospace; background: rgba(0,0,0,0.055); "
            "padding: 0.12em 0.35em; border-radius: 4px; }\n"
            "pre { background: rgba(0,0,0,0.045); padding: 14px 16px; border-radius: 8px; overflow-x: auto; "
            "margin: 0 0 1rem; }\n"
            "pre code { background: none; padding: 0; }\n"
            "/* Syntax hues that hold up in both appearances and in print; an unknown language gets none. */\n"
            ".tok-comment { color: #7c7c84; font-style: italic; }\n"
            ".tok-string { color: #2a7d3f; }\n"
            ".tok-number { color: #a3641a; }\n"
            ".tok-keyword { color: #7a3fa3; }\n"
            ".tok-type { color: #1f6f78; }\n"
            "/* A light wash, legible when printed in black and white. */\n"
            "mark { background: rgba(86, 113, 149, 0.22); color: inherit; padding: 0 .12em; border-radius: 2px; }\n"
            "del { color: #8a8172; }\n"
            "img { max-width: 100%; height: auto; border-radius: 6px; margin: 0.5rem 0; }\n"
            ".wikilink { color: #567195; border-bottom: 1px solid rgba(86,113,149,0.3); }\n"
            ".tag { color: #567195; background: rgba(86,113,149,0.1); padding: 0.1em 0.45em; border-radius: 999px; "
            "font-size: 0.85em; }\n"
            ".callout { border-left: 3px solid #567195; background: rgba(86,113,149,0.08); padding: 10px 14px; "
            "border-radius: 0 8px 8px 0; margin: 0 0 1rem; }\n"
            ".callout-title { font-weight: 600; display: block; margin-bottom: 0.3rem; }\n"
            ".callout p { margin: 0 0 0.5rem; }\n"
            ".callout p:last-child { margin-bottom: 0; }\n"
            "blockquote { margin: 0 0 1rem; padding: 2px 0 2px 16px; border-left: 3px solid rgba(0,0,0,0.14); "
            "color: rgba(0,0,0,0.62); font-style: italic; }\n"
            "blockquote p:last-child { margin-bottom: 0; }\n"
            "table { border-collapse: collapse; margin: 0 0 1.2rem; width: 100%; font-size: 0.95em; }\n"
            "th, td { padding: 7px 12px; text-align: left; vertical-align: top; }\n"
            "th { font-weight: 600; border-bottom: 1.5px solid rgba(0,0,0,0.22); }\n"
            "/* Column alignment arrives as an align attribute, which the left alignment above would override. */\n"
            "th[align=\"center\"], td[align=\"center\"] { text-align: center; }\n"
            "th[align=\"right\"], td[align=\"right\"] { text-align: right; }\n"
            "td { border-bottom: 1px solid rgba(0,0,0,0.08); }\n"
            ".properties { margin: 0 0 1.6rem; font-size: 0.9rem; }\n"
            ".properties div { display: flex; gap: 10px; padding: 3px 0; }\n"
            ".properties dt { min-width: 120px; color: rgba(0,0,0,0.5); }\n"
            "@media (prefers-color-scheme: dark) {\n"
            "body { background: #1e1e1e; color: #e8e8ea; }\n"
            "code, pre { background: rgba(255,255,255,0.07); }\n"
            "hr { border-color: rgba(255,255,255,0.14); }\n"
            "a, .wikilink, .tag { color: #889DBA; }\n"
            ".tok-comment { color: #9b9ba3; }\n"
            ".tok-string { color: #7ec98f; }\n"
            ".tok-number { color: #e0a45e; }\n"
            ".tok-keyword { color: #c496e3; }\n"
            ".tok-type { color: #6fc7d1; }\n"
            ".properties dt { color: rgba(255,255,255,0.5); }\n"
            "blockquote { border-left-color: rgba(255,255,255,0.18); color: rgba(255,255,255,0.62); }\n"
            "th { border-bottom-color: rgba(255,255,255,0.3); }\n"
            "td { border-bottom-color: rgba(255,255,255,0.12); }\n");
        // The dark-mode block is still open at this point, so the callout colours land inside it;
        // the brace added next closes it.
        text += CalloutPalette::darkRules();
        text += QLatin1String("\n}");
        // Print rules come last because media queries add no weight of their own: when dark mode
        // and print both apply, the later body rule wins and the page prints black on white.
        text += QLatin1String("\n@media print {\n"
                              "body { padding: 0; background: #fff; color: #000; }\n"
                              "article { max-width: none; }\n"
                              "h1, h2, h3, h4 { break-after: avoid; }\n"
                              "pre, img, .callout { break-inside: avoid; }\n"
                              "}\n");
        return text;
    }();
    return css;
}

QString TovelExporter::html(const TovelNote &note, const std::optional<QString> &vaultRoot)
{
    const QString noteFolder = folderOf(note.fileUrl);
    const QString title = escaped(titleOf(note.fileUrl));
    // Math runs on the finished fragment, after the diagrams are back in it.
    const QString body = MarkdownMath::html(renderBlocks(note.body, noteFolder, vaultRoot), 16,
                                            QColor::fromRgbF(0.11f, 0.11f, 0.12f, 1));
    // Title and properties arrive already escaped, while stylesheet and body are markup and go in
    // as they are. Escaping any of them here would show entities or tags as text.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" "
                          "content=\"width=device-width, initial-scale=1\">\n<title>")
        + title + QLatin1String("</title>\n<style>") + stylesheet()
        + QLatin1String("</style>\n</head>\n<body>\n<article>\n<h1 class=\"note-title\">") + title
        + QLatin1String("</h1>\n") + renderProperties(note.frontmatter) + QLatin1String("\n") + body
        + QLatin1String("\n</article>\n</body>\n</html>");
}
