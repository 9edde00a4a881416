/*
 * Turns what happens to a drag over one tile into changes of the set. Whether `dragging` holds an
 * entry decides the path: with one, entering a tile moves the entry in the store at once and the
 * drop merely ends the drag; without one, the drop reads text from the mime data and queues it for
 * adding. Accepting and reading share one choice of format, so they agree on which drags carry
 * text.
 */
#include "Shared/UIComponents/SpecialCharacters/TileDropDelegate.h"

#include "Shared/SpecialCharacterKit/SpecialCharacterStore.h"
#include "Shared/SpecialCharacterKit/SpecialCharacterText.h"

#include <QMetaObject>
#include <QMimeData>
#include <QPointer>
#include <QStringDecoder>

namespace {

const QString plainText = QStringLiteral("text/plain");
const QString utf8PlainText = QStringLiteral("text/plain;charset=utf-8");

// The two plain text types win wherever they stand in the list: from text/html, text/plain it
// picks text/plain. The name is returned as the source spelled it, to look the data up by.
std::optional<QString> chosenFormat(const QMimeData *data)
{
    if (!data)
        return std::nullopt;
    const QStringList formats = data->formats();
    for (const QString &wanted : {plainText, utf8PlainText})
        for (const QString &format : formats)
            if (format.compare(wanted, Qt::CaseInsensitive) == 0)
                return format;
    for (const QString &format : formats)
        if (format.startsWith(QLatin1String("text/"), Qt::CaseInsensitive)
            && format.compare(QLatin1String("text/uri-list"), Qt::CaseInsensitive) != 0)
            return format;
    return std::nullopt;
}

} // namespace

bool TileDropDelegate::acceptsTextFrom(const QMimeData *data)
{
    return chosenFormat(data).has_value();
}

std::optional<QString> TileDropDelegate::textFrom(const QMimeData *data)
{
    const std::optional<QString> format = chosenFormat(data);
    if (!format)
        return std::nullopt;
    if (format->compare(plainText, Qt::CaseInsensitive) == 0 && data->hasText())
        return data->text();
    // Other text types are read as UTF-8; bytes that do not decode refuse the drop.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(data->data(*format));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void TileDropDelegate::dropEntered() const
{
    if (!store || !dragging || !*dragging || SpecialCharacterText::same(**dragging, target))
        return;
    // Positions are looked up on each entry, since earlier moves shifted them. With a, b, c and a
    // dragged over c, from is 0 and to is 2.
    const QStringList entries = store->characters(setID);
    qsizetype from = -1;
    qsizetype to = -1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (from < 0 && SpecialCharacterText::same(entries[i], **dragging))
            from = i;
        if (to < 0 && SpecialCharacterText::same(entries[i], target))
            to = i;
    }
    if (from < 0 || to < 0)
        return;
    store->moveCharacter(from, to, setID);
}

Qt::DropAction TileDropDelegate::dropUpdated() const
{
    return dragging && *dragging ? Qt::MoveAction : Qt::CopyAction;
}

bool TileDropDelegate::performDrop(const QMimeData *data) const
{
    if (dragging && *dragging) {
        // The order was already changed by dropEntered, so only the drag state is cleared.
        dragging->reset();
        return true;
    }
    const std::optional<QString> text = textFrom(data);
    if (!text)
        return false;
    QPointer<SpecialCharacterStore> target(store);
    const QString id = setID;
    QMetaObject::invokeMethod(
        store,
        [target, text = *text, id] {
            if (target)
                target->addCharacters(text, id);
        },
        Qt::QueuedConnection);
    return true;
}
