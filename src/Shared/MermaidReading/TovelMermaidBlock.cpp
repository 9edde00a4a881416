#include "Shared/MermaidReading/TovelMermaidBlock.h"

#include "Shared/MermaidReading/Mermaid.h"
#include "Shared/MermaidReading/MermaidColourSource.h"
#include "Shared/MermaidReading/MermaidTiles.h"
#include "TovelCore/Support/PictureCap.h"

namespace {

QColor inSrgb(const QColor &colour)
{
    return colour.isValid() ? colour.toRgb() : colour;
}

} // namespace

std::optional<MermaidPicture> TovelMermaidBlock::picture(const QString &source, const QString &themeKey, bool dark)
{
    const QString cacheKey = key(source, themeKey, dark);
    if (std::optional<MermaidPicture> cached = cache().picture(cacheKey))
        return cached;
    const MermaidStyle drawing = style(dark);
    const std::optional<MermaidScene> scene = Mermaid::scene(source, drawing);
    if (!scene)
        return std::nullopt;
    // A scene one bitmap could hold only shrunk is drawn in tiles, each as sharp as a small diagram.
    if (const qreal fitted = PictureCap::fittedScale(scene->size, pictureScale); fitted > 0 && fitted < pictureScale) {
        const MermaidPicture tiled{scene->size, QImage(), std::make_shared<const MermaidTiles>(*scene, drawing)};
        cache().insert(cacheKey, tiled);
        return tiled;
    }
    MermaidPicture drawn = scene->image(drawing, pictureScale);
    // A scene too odd to rasterise shows like one that is not drawn, and is tried again next time.
    if (!drawn.hasBitmap())
        return std::nullopt;
    cache().insert(cacheKey, drawn);
    return drawn;
}

QString TovelMermaidBlock::key(const QString &source, const QString &themeKey, bool dark)
{
    return themeKey + u'|' + (dark ? QStringLiteral("true") : QStringLiteral("false")) + u'|' + source;
}

MermaidStyle TovelMermaidBlock::style(bool dark)
{
    const MermaidColours colours = MermaidColourSource::colours(dark);
    return MermaidStyle{inSrgb(colours.ink), inSrgb(colours.secondary), inSrgb(colours.page), inSrgb(colours.accent),
                        fontSize};
}

MermaidPictureCache &TovelMermaidBlock::cache()
{
    static MermaidPictureCache shared;
    return shared;
}
