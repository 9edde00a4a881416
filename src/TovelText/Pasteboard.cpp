/*
 * Reads and writes typed clipboard contents through two virtual calls, mimeData() and
 * setMimeData(), so the same readers and write() serve the system clipboard and a pasteboard in
 * memory alike. Each reader fetches the MIME data afresh and gives an empty result when there is
 * none.
 */
#include "TovelText/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

class ClipboardPasteboard : public Pasteboard {
public:
    const QMimeData *mimeData() const override { return QGuiApplication::clipboard()->mimeData(); }
    void setMimeData(QMimeData *data) override { QGuiApplication::clipboard()->setMimeData(data); }
};

} // namespace

Pasteboard::~Pasteboard() = default;

Pasteboard &Pasteboard::general()
{
    // Built on the first call and shared from then on. It holds no contents itself: the clipboard
    // is looked up on each access, which needs a running QGuiApplication.
    static ClipboardPasteboard pasteboard;
    return pasteboard;
}

QStringList Pasteboard::types() const
{
    const QMimeData *data = mimeData();
    return data ? data->formats() : QStringList();
}

bool Pasteboard::hasType(const QString &type) const
{
    const QMimeData *data = mimeData();
    return data && data->hasFormat(type);
}

QString Pasteboard::string(const QString &type) const
{
    const QMimeData *data = mimeData();
    if (!data)
        return {};
    if (type == plainText)
        return data->text();
    if (type == html)
        return data->html();
    return QString::fromUtf8(data->data(type));
}

QByteArray Pasteboard::data(const QString &type) const
{
    const QMimeData *data = mimeData();
    return data ? data->data(type) : QByteArray();
}

QList<QUrl> Pasteboard::fileUrlList() const
{
    QList<QUrl> result;
    const QMimeData *data = mimeData();
    if (!data || !data->hasUrls())
        return result;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            result.append(url);
    }
    return result;
}

QImage Pasteboard::image() const
{
    const QMimeData *data = mimeData();
    if (!data)
        return {};
    // A ready image wins; PNG bytes are decoded only without one, and bytes that fail to decode
    // give a null image.
    if (data->hasImage())
        return qvariant_cast<QImage>(data->imageData());
    if (data->hasFormat(png))
        return QImage::fromData(data->data(png), "PNG");
    return {};
}

void Pasteboard::write(const QList<Item> &items)
{
    // All items go into one object, so a later item replaces an earlier one of the same type, and
    // an empty list leaves the pasteboard without types.
    auto *data = new QMimeData;
    for (const Item &item : items) {
        if (item.type == plainText)
            data->setText(QString::fromUtf8(item.data));
        else if (item.type == html)
            data->setHtml(QString::fromUtf8(item.data));
        else
            data->setData(item.type, item.data);
    }
    setMimeData(data);
}
