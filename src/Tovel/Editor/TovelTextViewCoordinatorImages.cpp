// Inline images, the block-picture providers and link clicks of the editor's coordinator.
#include "Tovel/Editor/TovelTextViewCoordinator.h"

#include "Shared/MathReading/MarkdownMath.h"
#include "Shared/MermaidReading/MermaidTiles.h"
#include "Shared/MermaidReading/TovelMermaidBlock.h"
#include "Shared/Themes/SystemColors.h"
#include "Tovel/Editor/TovelImageAttachment.h"
#include "Tovel/TovelEditorFont.h"
#include "Tovel/Workspace/TovelExternalAccess.h"
#include "Tovel/Workspace/Workspace.h"
#include "TovelCore/Markdown/TovelParser.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/RunnableFile.h"
#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Url/UrlText.h"
#include "TovelEditorKit/BlockImages.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPalette>
#include <QPainter>

#include <array>

using MarkdownHighlighter::PicturePointer;

namespace {

// Big enough for a photograph from any camera, small enough that a hostile file can't take the
// editor's memory.
constexpr int imageAllocationLimitMegabytes = 256;
constexpr int largestImageSide = 16384;

// A file that is executable but plainly a document, as on drives that mark every file executable.
bool isPlainDocument(const QMimeType &type)
{
    static const QStringList documentPrefixes{QStringLiteral("image/"), QStringLiteral("audio/"), QStringLiteral("video/"),
                                              QStringLiteral("application/vnd.oasis.opendocument."),
                                              QStringLiteral("application/vnd.openxmlformats-officedocument.")};
    if (!type.isValid())
        return false;
    if (type.inherits(QStringLiteral("application/pdf")) || type.inherits(QStringLiteral("application/msword")))
        return true;
    for (const QString &prefix : documentPrefixes) {
        if (type.name().startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

bool TovelTextViewCoordinator::fileLinkCouldRun(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return false;
    if (RunnableFile::isRunnable(path))
        return true;
    if (!info.isFile() || !info.isExecutable())
        return false;
    const QMimeDatabase database;
    // Both readings must agree that it is a document: a name can lie about the content.
    return !(isPlainDocument(database.mimeTypeForFile(path, QMimeDatabase::MatchExtension))
             && isPlainDocument(database.mimeTypeForFile(path, QMimeDatabase::MatchContent)));
}

// -- Image resolution and loading -------------------------------------------------------------

std::optional<QString> TovelTextViewCoordinator::resolveImage(const QString &path) const
{
    if (path.startsWith(QLatin1String("http")))
        return std::nullopt;
    const QString fileName = UrlText::percentDecodedOrSame(path);
    const std::optional<QString> &root = parent.vaultRoot;
    const std::optional<QString> &noteFolder = parent.noteFolder;
    // A note in a linked folder lives outside the vault root; its own folder bounds what it reaches.
    const auto allowed = [&](const QString &candidate) {
        if (root && VaultPath::isInside(*root, candidate))
            return true;
        return noteFolder && !(root && VaultPath::isInside(*root, *noteFolder)) && VaultPath::isInside(*noteFolder, candidate);
    };
    QStringList bases;
    if (root)
        bases.append(*root);
    if (noteFolder)
        bases.append(*noteFolder);
    if (root)
        bases.append(QDir(*root).filePath(TovelVaultFolders::attachments(m_defaults)));
    for (const QString &base : std::as_const(bases)) {
        if (base.isEmpty() || !QFileInfo(base).isDir())
            continue;
        const QString candidate = QDir::cleanPath(QDir(base).filePath(fileName));
        if (allowed(candidate) && QFileInfo(candidate).isFile())
            return candidate;
    }
    return std::nullopt;
}

QImage TovelTextViewCoordinator::loadImage(const QString &file)
{
    const QFileInfo info(file);
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    if (const auto cached = m_imageCache.constFind(file);
        cached != m_imageCache.cend() && cached->modified == modified && cached->size == size)
        return cached->image;
    QImageReader reader(file);
    reader.setAllocationLimit(imageAllocationLimitMegabytes);
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    QImage image;
    if (!declared.isValid() || (declared.width() <= largestImageSide && declared.height() <= largestImageSide))
        image = reader.read();
    m_imageCache.insert(file, {modified, size, image});
    return image;
}

void TovelTextViewCoordinator::substituteImages(const QList<TextRange> &within)
{
    if (!textView || !textView->textStorage())
        return;
    TextStorage &storage = *textView->textStorage();
    static const Regex pattern(TovelParser::imagePatternSource);
    if (!pattern.isValid())
        return;
    qsizetype caret = textView->selectedRange().location;
    const QString text = storage.string();
    QList<Regex::Match> matches;
    // An image link stays on its line: those of the lines given are all a restyle of them made.
    for (const TextRange &range : within) {
        const qsizetype start = std::clamp<qsizetype>(range.location, 0, text.size());
        const TextRange lines = TextRange::fromBounds(start, std::clamp<qsizetype>(range.end(), start, text.size()));
        pattern.forEachMatch(text, lines, Regex::NoMatchingOptions, [&](const Regex::Match &match) {
            matches.append(match);
            return true;
        });
    }
    bool replaced = false;
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const std::optional<TextRange> group = match->range(2) ? match->range(2) : match->range(3);
        if (!group)
            continue;
        const std::optional<QString> file = resolveImage(group->of(text));
        if (!file)
            continue;
        const QImage image = loadImage(*file);
        if (image.isNull())
            continue;
        const TextRange range = match->range();
        TextAttributes attributes{
            {TextAttribute::attachment, std::make_shared<TovelImageAttachment>(image.deviceIndependentSize(), image)},
            {EditorAttribute::tovelImageSource, range.of(text)}};
        if (const std::optional<ParagraphStyle> style = storage.attribute(TextAttribute::paragraphStyle, range.location).paragraphStyle())
            attributes.insert(TextAttribute::paragraphStyle, *style);
        storage.replaceCharacters(range, QString(QChar(attachmentCharacter)), attributes);
        replaced = true;
        // The caret stays beside the same text: after the picture when it was after its source
        // (as after typing the closing parenthesis or pasting the picture), so typing goes on there.
        if (caret >= range.end())
            caret -= range.length - 1;
        else if (caret > range.location)
            caret = range.location + 1;
    }
    if (replaced)
        textView->setSelectedRange({std::min(caret, storage.length()), 0});
}

// -- Block pictures ---------------------------------------------------------------------------

PicturePointer TovelTextViewCoordinator::keptPicture(const QString &key, const std::function<PicturePointer()> &draw)
{
    auto kept = m_keptPictures.find(key);
    if (kept == m_keptPictures.end())
        kept = m_keptPictures.insert(key, KeptPicture{draw(), 0});
    kept->pass = m_picturePass;
    return kept->picture;
}

void TovelTextViewCoordinator::forgetUnaskedPictures(quint64 since)
{
    m_keptPictures.removeIf([since](QHash<QString, KeptPicture>::iterator entry) { return entry->pass < since; });
}

PicturePointer TovelTextViewCoordinator::mathImage(const QString &latex, bool display, const Preferences &defaults)
{
    const qreal size = TovelEditorFont::body(defaults).pointSize() * (display ? 1.15 : 1);
    // A typeset formula is a bitmap in one colour, while the view around it may turn light or dark
    // without restyling: the formula is set for each appearance it is drawn in, the first time it
    // is drawn there.
    const auto typeset = [latex, size, display](Appearance appearance) {
        QImage image = MarkdownMath::image(latex, size, SystemColors::label().resolved(appearance), display);
        image.setDevicePixelRatio(MarkdownMath::textImageScale);
        return image;
    };
    const Appearance now = Color::currentAppearance() == Appearance::dark ? Appearance::dark : Appearance::light;
    const QImage first = typeset(now);
    if (first.isNull())
        return nullptr;
    auto images = std::make_shared<std::array<QImage, 2>>();
    (*images)[now == Appearance::dark] = first;
    return BlockPicture::fromDrawing(first.deviceIndependentSize(), [images, typeset](QPainter &painter, const QRectF &rect, bool dark) {
        QImage &image = (*images)[dark];
        if (image.isNull())
            image = typeset(dark ? Appearance::dark : Appearance::light);
        painter.drawImage(rect, image.isNull() ? (*images)[!dark] : image);
    });
}

PicturePointer TovelTextViewCoordinator::diagramImage(const QString &source, const TextView *view, const Preferences &defaults)
{
    const bool dark = view && view->layoutManager() ? view->layoutManager()->darkAppearance()
                                                    : QPalette().color(QPalette::Window).lightness() < 128;
    const QString themeKey = defaults.stringValue(QStringLiteral("TovelTheme")).value_or(QStringLiteral("system"));
    const std::optional<MermaidPicture> picture = TovelMermaidBlock::picture(source, themeKey, dark);
    if (!picture || !picture->isDrawn())
        return nullptr;
    // A tall diagram draws the tiles the painter shows; any other its bitmap.
    const auto drawPicture = [](QPainter &painter, const QRectF &rect, const MermaidPicture &shown) {
        if (shown.tiles)
            shown.tiles->paint(painter, rect);
        else
            painter.drawImage(rect, shown.bitmap);
    };
    // Drawn in the other appearance, the diagram takes that appearance's picture (the block keeps
    // it cached), so that turning the view dark needs no restyling.
    return BlockPicture::fromDrawing(picture->size, [shown = *picture, drawPicture, source, themeKey, dark](QPainter &painter, const QRectF &rect, bool drawnDark) {
        if (drawnDark != dark) {
            const std::optional<MermaidPicture> other = TovelMermaidBlock::picture(source, themeKey, drawnDark);
            if (other && other->isDrawn()) {
                drawPicture(painter, rect, *other);
                return;
            }
        }
        drawPicture(painter, rect, shown);
    });
}

qreal TovelTextViewCoordinator::embedCardWidth(qreal columnWidth)
{
    return columnWidth < 240 ? 520 : std::min<qreal>(columnWidth, 560);
}

std::function<PicturePointer(const QString &)> TovelTextViewCoordinator::embedCardProvider(const Font &body)
{
    QPointer<TovelNSTextView> view = textView;
    // The pass that made the provider holds it no longer than the coordinator lives.
    return [this, view, body](const QString &target) -> PicturePointer {
        if (!embedBody)
            return nullptr;
        const std::optional<QString> text = embedBody(target);
        if (!text || !view || !view->textContainer())
            return nullptr;
        const TextContainer &container = *view->textContainer();
        const qreal width = embedCardWidth(container.width() - 2 * container.lineFragmentPadding());
        return BlockImages::embedCard(target, *text, width, body, SystemColors::text(), SystemColors::secondaryLabel(),
                                      SystemColors::quaternaryLabel().withAlpha(0.06));
    };
}

// -- Links ------------------------------------------------------------------------------------

std::optional<QUrl> TovelTextViewCoordinator::linkURL(const QString &target)
{
    const QString trimmed = [&] {
        qsizetype start = 0;
        qsizetype end = target.size();
        while (start < end && (target.at(start) == u' ' || target.at(start) == u'\t'))
            ++start;
        while (end > start && (target.at(end - 1) == u' ' || target.at(end - 1) == u'\t'))
            --end;
        return target.mid(start, end - start);
    }();
    const QStringList pieces = trimmed.split(u' ', Qt::SkipEmptyParts);
    const QString first = pieces.isEmpty() ? target : pieces.first();
    const QUrl url(first);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

bool TovelTextViewCoordinator::clickedOnLink(TextView &, const QUrl &link, qsizetype)
{
    if (!link.isValid() || link.scheme().isEmpty())
        return false;
    const QString scheme = link.scheme().toLower();
    if (scheme == u"file") {
        const QString path = link.toLocalFile();
        const std::function<void(const QString &)> refuse = [onRefused = parent.onExternalLinkRefused](const QString &message) {
            if (onRefused)
                onRefused(message);
        };
        // Checked here as well: a file link in a note must never start a program, whichever way
        // the access layer decides.
        if (fileLinkCouldRun(path)) {
            refuse(TovelExternalAccess::runnableMessage(QFileInfo(QDir::cleanPath(path)).fileName()));
            return true;
        }
        TovelExternalAccess::open(path, refuse);
        return true;
    }
    if (scheme == u"tovel") {
        if (parent.onAppLink)
            parent.onAppLink(link);
        return true;
    }
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto") {
        Desktop::workspace().openUrl(link);
        return true;
    }
    return false;
}
