/*
 * Draws named icons from SVG resources in a chosen colour. A name is looked up in a table parsed
 * on first use, which gives the symbol its resource path; svg reads that resource and writes the
 * colour in, and paint renders the result. image and the icon engine both go through paint, so
 * they share its placement and its cache of parsed renderers. An unknown name, an unreadable
 * resource or invalid SVG ends in nothing drawn.
 */
#include "Shared/Themes/SymbolIcon.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QThread>

#include <cmath>
#include <functional>
#include <memory>

namespace {

struct SymbolTable {
    QStringList names;
    QHash<QString, QString> paths;
};

// Parsed once from the compiled-in table: "<symbol name> <Lucide file stem>" a line, '#' comments.
const SymbolTable &table()
{
    static const SymbolTable parsed = [] {
        SymbolTable result;
        QFile file(QStringLiteral(":/symbols/SymbolTable.txt"));
        // Without the table resource the result stays empty for the whole run, and names then give
        // null symbols.
        if (!file.open(QIODevice::ReadOnly))
            return result;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (const QString &line : lines) {
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
                continue;
            const QStringList fields = trimmed.split(u' ', Qt::SkipEmptyParts);
            // Skips rows that do not have exactly two fields, and repeats of a name: the first row
            // wins, and names holds no duplicates.
            if (fields.size() != 2 || result.paths.contains(fields[0]))
                continue;
            result.names.append(fields[0]);
            result.paths.insert(fields[0], QStringLiteral(":/symbols/icons/%1.svg").arg(fields[1]));
        }
        return result;
    }();
    return parsed;
}

// Renders the symbol at whatever size and mode the icon is asked for.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(SymbolIcon symbol, QColor color) : m_symbol(std::move(symbol)), m_color(color) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = m_color;
        // Disabled icons keep 40 % of the colour's alpha, so 0.5 becomes 0.2.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4);
        m_symbol.paint(*painter, rect, color);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(), size), mode, state);
        painter.end();
        return QPixmap::fromImage(image);
    }

    QIconEngine *clone() const override { return new SymbolIconEngine(m_symbol, m_color); }
    bool isNull() override { return m_symbol.isNull(); }

private:
    SymbolIcon m_symbol;
    QColor m_color;
};

// Every row of a long list draws its symbol again on every repaint: parsing the SVG each time
// held the window for tens of milliseconds when a list or an overlay repainted. The drawing
// itself is unchanged; only the parse is kept, per symbol and colour, on the window's thread
// (a renderer belongs to the thread that made it).
QSvgRenderer *cachedRenderer(const QString &path, const QColor &color, const std::function<QByteArray()> &svg)
{
    // Null tells paint to make a renderer of its own. The check also keeps the static hash, which
    // has no lock, to one thread.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return nullptr;
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    // Colours come from the theme: a few hundred at most; past that the cache starts again.
    constexpr qsizetype limit = 512;
    // rgba() includes the alpha, so the same colour at another opacity is a separate entry.
    const QString key = path + QLatin1Char('\n') + QString::number(color.rgba(), 16);
    if (const auto found = renderers.constFind(key); found != renderers.cend())
        return found->get();
    // Clearing deletes the cached renderers, so a returned pointer holds only until a later call;
    // paint uses it at once and does not keep it.
    if (renderers.size() >= limit)
        renderers.clear();
    // The text is built only on a miss, so a hit reads no file. A renderer that failed to parse is
    // cached too, which is why paint checks isValid.
    auto renderer = std::make_shared<QSvgRenderer>(svg());
    return renderers.insert(key, std::move(renderer))->get();
}

} // namespace

SymbolIcon SymbolIcon::named(const QString &name)
{
    SymbolIcon symbol;
    symbol.m_name = name;
    // An unknown name leaves the path empty, which is what isNull tests; m_name still keeps the
    // name asked for.
    symbol.m_path = resourcePath(name);
    return symbol;
}

QStringList SymbolIcon::names()
{
    return table().names;
}

QString SymbolIcon::resourcePath(const QString &name)
{
    return table().paths.value(name);
}

QByteArray SymbolIcon::svg(const QColor &color) const
{
    if (isNull())
        return {};
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    const QColor opaque = QColor::fromRgb(color.red(), color.green(), color.blue());
    text.replace("currentColor", opaque.name(QColor::HexRgb).toLatin1());
    // The hex form above carries no alpha, so it goes in as an opacity attribute right after the
    // root tag's name, four bytes in. An alpha of 128 is written as 0.502.
    if (color.alpha() != 255) {
        const QByteArray opacity = " opacity=\"" + QByteArray::number(color.alphaF(), 'g', 4) + "\"";
        const qsizetype svgTag = text.indexOf("<svg");
        if (svgTag >= 0)
            text.insert(svgTag + 4, opacity);
    }
    return text;
}

void SymbolIcon::paint(QPainter &painter, const QRectF &rect, const QColor &color) const
{
    if (isNull() || rect.isEmpty())
        return;
    std::unique_ptr<QSvgRenderer> own;
    QSvgRenderer *renderer = cachedRenderer(m_path, color, [&] { return svg(color); });
    if (!renderer) {
        own = std::make_unique<QSvgRenderer>(svg(color));
        renderer = own.get();
    }
    if (!renderer->isValid())
        return;
    // The shorter side sets the size: a rectangle 40 by 24 gives a square of 24, starting 8 from
    // the left.
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    renderer->render(&painter, square);
    painter.restore();
}

QImage SymbolIcon::image(qreal pointSize, const QColor &color, qreal devicePixelRatio) const
{
    // Rounded to whole pixels: 16 points at a ratio of 1.5 make 24.
    const int pixels = int(std::lround(pointSize * devicePixelRatio));
    if (isNull() || pointSize < 1 || pixels < 1)
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is changed and returned.
        QPainter painter(&image);
        paint(painter, QRectF(0, 0, pixels, pixels), color);
    }
    // Set only after painting: with a ratio of 2 already in place, the painter would scale the
    // pixel coordinates again and draw the symbol twice too large.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QIcon SymbolIcon::icon(const QColor &color) const
{
    if (isNull())
        return {};
    // The QIcon takes ownership of the engine, which holds its own copy of the symbol.
    return QIcon(new SymbolIconEngine(*this, color));
}
