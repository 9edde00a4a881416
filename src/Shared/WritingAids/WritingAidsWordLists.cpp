/*
 * Finds the word-list bundle and parses its JSON files into one value. shared() drives the path:
 * bundleCandidates() names the possible folders, locateBundle() takes the first that exists, and
 * load() fills the lists through the file-local readers. A reader reports a failure as an absent
 * value, and load() answers the first such failure with a fresh empty value, so a half-filled one
 * never leaves it. The licence text takes the same route to the bundle but is not cached.
 */
#include "Shared/WritingAids/WritingAidsWordLists.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

// The compiled-in bundle lives in a static library: naming its initialiser keeps the linker from
// dropping it. Must be called outside any namespace.
static void registerCompiledBundle()
{
    // The static local makes the registration run once, even when several threads arrive together.
    static const bool registered = [] {
        Q_INIT_RESOURCE(WritingAidsWordLists);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

using Phrase = WritingAidsWordLists::Phrase;

std::optional<QJsonObject> readObject(const QString &bundle, const QString &fileName)
{
    QFile file(bundle + QStringLiteral("/WordLists/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A missing key yields an undefined value, so a file without a version is refused just like
    // one whose version is the string "1" or the number 2.
    if (!object.value(u"version").isDouble() || object.value(u"version").toDouble() != 1.0)
        return std::nullopt;
    return object;
}

// One element that is not a string rejects the whole array. A missing key is rejected too, since
// its value is not an array, while an empty array gives an empty list.
std::optional<QStringList> strings(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

// An entry is either a bare string, which becomes a phrase without replacements, or an object
// whose "phrase" is a string. An entry of another shape fails the whole file, and through load()
// every other list with it.
std::optional<QList<Phrase>> readList(const QString &bundle, const QString &fileName)
{
    const std::optional<QJsonObject> object = readObject(bundle, fileName);
    if (!object || !object->value(u"entries").isArray())
        return std::nullopt;
    QList<Phrase> phrases;
    for (const QJsonValue &entry : object->value(u"entries").toArray()) {
        if (entry.isString()) {
            phrases.append({entry.toString(), {}});
            continue;
        }
        if (!entry.isObject() || !entry.toObject().value(u"phrase").isString())
            return std::nullopt;
        const QJsonObject fields = entry.toObject();
        // A "replace" that is not a list of strings only loses the replacements, not the file.
        phrases.append({fields.value(u"phrase").toString(), strings(fields.value(u"replace")).value_or(QStringList())});
    }
    return phrases;
}

// Words that differ only in case collapse into one entry, so look-ups must use the lower-cased
// word.
std::optional<QSet<QString>> lowerCasedSet(const QJsonValue &value)
{
    const std::optional<QStringList> list = strings(value);
    if (!list)
        return std::nullopt;
    QSet<QString> set;
    for (const QString &word : *list)
        set.insert(word.toLower());
    return set;
}

} // namespace

QString WritingAidsWordLists::bundleName()
{
    return QStringLiteral("HalvoZanth_WritingAids.bundle");
}

const WritingAidsWordLists &WritingAidsWordLists::shared()
{
    // The outcome of the first call is kept whatever it is: if no bundle is found then, the lists
    // stay empty until the process ends, even if a bundle appears later.
    static const WritingAidsWordLists lists = load(locateBundle());
    return lists;
}

WritingAidsWordLists WritingAidsWordLists::load(const std::optional<QString> &bundle)
{
    if (!bundle)
        return {};
    WritingAidsWordLists lists;
    // Each target points into the local value above, so the loop fills its members in place. A new
    // phrase list needs both a member and a row here.
    const std::pair<QList<Phrase> *, const char16_t *> files[] = {
        {&lists.fillers, u"fillers.json"},
        {&lists.hedges, u"hedges.json"},
        {&lists.redundancies, u"redundancies.json"},
        {&lists.cliches, u"cliches.json"},
        {&lists.complexWords, u"complex-words.json"},
    };
    for (const auto &[target, fileName] : files) {
        std::optional<QList<Phrase>> phrases = readList(*bundle, QString::fromUtf16(fileName));
        if (!phrases)
            return {};
        *target = std::move(*phrases);
    }
    const std::optional<QJsonObject> passive = readObject(*bundle, QStringLiteral("passive.json"));
    if (!passive)
        return {};
    std::optional<QSet<QString>> participles = lowerCasedSet(passive->value(u"irregularParticiples"));
    std::optional<QSet<QString>> exceptions = lowerCasedSet(passive->value(u"exceptions"));
    if (!participles || !exceptions)
        return {};
    lists.irregularParticiples = std::move(*participles);
    lists.passiveExceptions = std::move(*exceptions);
    // Set only once all six files have been read, so isLoaded being true means that every list
    // came from the bundle.
    lists.isLoaded = true;
    return lists;
}

QStringList WritingAidsWordLists::bundleCandidates()
{
    // Must come before the resource path is tested, because the compiled-in folder does not exist
    // for Qt until its resources are registered.
    registerCompiledBundle();
    QStringList candidates{QStringLiteral(":/") + bundleName()};
    // applicationDirPath() needs an application object. Without one, only the compiled-in bundle
    // is a candidate.
    if (QCoreApplication::instance()) {
        const QString executableFolder = QCoreApplication::applicationDirPath();
        // cleanPath() resolves the ".." and drops the trailing slash, which is why a slash is
        // added again: an executable in /opt/app/bin leads to /opt/app/share/tovel/ followed by
        // the bundle name.
        candidates.append(QDir::cleanPath(executableFolder + QStringLiteral("/../share/tovel/")) + u'/' + bundleName());
        candidates.append(executableFolder + u'/' + bundleName());
    }
    return candidates;
}

std::optional<QString> WritingAidsWordLists::locateBundle()
{
    return locateBundle(bundleCandidates());
}

std::optional<QString> WritingAidsWordLists::locateBundle(const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        // Only the folder's existence is tested. A folder with malformed files still ends the
        // search, and load() then gives empty lists instead of trying the next candidate.
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> WritingAidsWordLists::licenceText()
{
    return licenceText(locateBundle());
}

std::optional<QString> WritingAidsWordLists::licenceText(const std::optional<QString> &bundle)
{
    if (!bundle)
        return std::nullopt;
    QFile file(*bundle + QStringLiteral("/WordLists/LICENCES.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Stateless makes a sequence cut off at the end of the file an error, where the decoder would
    // otherwise wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding takes place when the result is converted to a QString, so hasError() means
    // something only after this line.
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
