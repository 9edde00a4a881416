/*
 * Reads the text of a desktop entry into a DesktopEntry and turns an Exec value into the argument
 * list that opens one file. read() loads a file and hands its text to parse(), which unescapes
 * names but keeps Exec raw, because arguments() does that unescaping itself; passing it an already
 * unescaped value would strip backslashes twice. Input that can't be used gives an empty optional
 * rather than a partial result. displayName() combines read() with userLocale() and falls back to
 * the file name.
 */
#include "Tovel/Workspace/DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

// String values: \s, \n, \t, \r and \\ stand for a space, a line break, a tab, a carriage return
// and a backslash.
QString unescapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': out.append(u' '); break;
        case 'n': out.append(u'\n'); break;
        case 't': out.append(u'\t'); break;
        case 'r': out.append(u'\r'); break;
        case '\\': out.append(u'\\'); break;
        // An unknown escape keeps both characters. arguments() depends on this: \$ in the file is
        // still \$ when the quoting rules, which have their own escapes, look at it.
        default: out.append(u'\\').append(next); break;
        }
    }
    return out;
}

// The Name[...] keys to try, best first: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang.
QStringList localeKeys(const QString &locale)
{
    QString rest = locale.section(u'.', 0, 0); // an encoding part plays no role
    QString modifier;
    if (const qsizetype at = rest.indexOf(u'@'); at >= 0) {
        modifier = rest.mid(at + 1);
        rest = rest.left(at);
    }
    const QString lang = rest.section(u'_', 0, 0);
    const QString country = rest.contains(u'_') ? rest.section(u'_', 1) : QString();
    // For sr_RS@latin the list is sr_RS@latin, sr_RS, sr@latin, sr. Without a language it stays
    // empty, and the plain name is used.
    QStringList keys;
    if (lang.isEmpty())
        return keys;
    if (!country.isEmpty() && !modifier.isEmpty())
        keys << lang + u'_' + country + u'@' + modifier;
    if (!country.isEmpty())
        keys << lang + u'_' + country;
    if (!modifier.isEmpty())
        keys << lang + u'@' + modifier;
    keys << lang;
    return keys;
}

// Outside quotes, one of these makes arguments() refuse the whole line. Tab and line break can get
// there through the value's own escapes.
bool isReserved(QChar c)
{
    static const QString reserved = QStringLiteral("\t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

// Matches a whole word only; a code inside a longer word is dealt with in arguments().
bool isFileCode(const QString &argument)
{
    return argument == QLatin1String("%f") || argument == QLatin1String("%F") || argument == QLatin1String("%u")
        || argument == QLatin1String("%U");
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::parse(const QString &path, const QString &text, const QString &locale)
{
    DesktopEntry entry;
    entry.path = path;
    bool inEntryGroup = false;
    bool sawEntryGroup = false;
    QHash<QString, QString> localizedNames;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        // Any other group switches reading off, so the Name and Exec of a [Desktop Action ...]
        // group don't overwrite those of the entry.
        if (trimmed.startsWith(u'[')) {
            inEntryGroup = trimmed == QLatin1String("[Desktop Entry]");
            sawEntryGroup = sawEntryGroup || inEntryGroup;
            continue;
        }
        if (!inEntryGroup)
            continue;
        // Splits at the first equals sign, so Exec=app --x=1 gives the key Exec and the value app
        // --x=1.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // A repeated key overwrites the earlier value. For a localized name the brackets are cut
        // off: Name[de] has 8 characters, so mid(5, 2) leaves de.
        if (key == QLatin1String("Type"))
            entry.type = value;
        else if (key == QLatin1String("Name"))
            entry.name = unescapeValue(value);
        else if (key.startsWith(QLatin1String("Name[")) && key.endsWith(u']'))
            localizedNames.insert(key.mid(5, key.size() - 6), unescapeValue(value));
        else if (key == QLatin1String("Exec"))
            entry.exec = value;
        else if (key == QLatin1String("MimeType"))
            entry.mimeTypes = value.split(u';', Qt::SkipEmptyParts);
        else if (key == QLatin1String("Hidden"))
            entry.hidden = value == QLatin1String("true");
    }
    // Only a missing group header fails; an entry without a name or an Exec line is still returned
    // with those fields empty.
    if (!sawEntryGroup)
        return std::nullopt;
    // The keys come best first, so the first hit ends the search. With no hit localizedName stays
    // empty.
    for (const QString &key : localeKeys(locale)) {
        if (localizedNames.contains(key)) {
            entry.localizedName = localizedNames.value(key);
            break;
        }
    }
    return entry;
}

std::optional<DesktopEntry> DesktopEntry::read(const QString &path, const QString &locale)
{
    QFile file(path);
    // Desktop entries are small; a huge file is not one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return std::nullopt;
    return parse(path, QString::fromUtf8(file.readAll()), locale);
}

// Works in two passes: the first splits the line into words and undoes the quoting, the second
// replaces the field codes. With the file /x, app --open %f "a b" becomes app, --open, /x, a b.
std::optional<QStringList> DesktopEntry::arguments(const QString &exec, const QString &file)
{
    // The value is a string first: its own escapes go before the quoting rules apply.
    const QString line = unescapeValue(exec);
    struct Word {
        QString text;
        // Remembered because the second pass takes a quoted word literally, and an empty pair of
        // quotes still counts as an argument.
        bool quoted = false;
    };
    QList<Word> words;
    std::optional<Word> current;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // A space ends a word only if one has begun, so several spaces in a row make no empty
        // arguments.
        if (c == u' ') {
            if (current)
                words.append(*current);
            current.reset();
            continue;
        }
        if (!current)
            current = Word{};
        if (c == u'"') {
            current->quoted = true;
            bool closed = false;
            // Advances the outer loop's index, which then stands on the closing quote. The word
            // stays open after it, so --x="a b" is one word.
            for (++i; i < line.size(); ++i) {
                const QChar q = line.at(i);
                if (q == u'"') {
                    closed = true;
                    break;
                }
                if (q == u'\\') {
                    if (i + 1 == line.size())
                        return std::nullopt;
                    const QChar escaped = line.at(++i);
                    if (escaped != u'"' && escaped != u'`' && escaped != u'$' && escaped != u'\\')
                        return std::nullopt;
                    current->text.append(escaped);
                    continue;
                }
                if (q == u'%')
                    return std::nullopt; // field codes are not allowed inside quotes
                current->text.append(q);
            }
            if (!closed)
                return std::nullopt;
            continue;
        }
        if (isReserved(c))
            return std::nullopt;
        current->text.append(c);
    }
    if (current)
        words.append(*current);

    // The program itself is never the file.
    if (words.isEmpty() || (!words.first().quoted && isFileCode(words.first().text)))
        return std::nullopt;
    QStringList arguments;
    bool gaveFile = false;
    for (const Word &word : words) {
        if (word.quoted) {
            arguments.append(word.text);
            continue;
        }
        // The first file code becomes the file and later ones are dropped, so %f %u passes it
        // once.
        if (isFileCode(word.text)) {
            if (!gaveFile)
                arguments.append(file);
            gaveFile = true;
            continue;
        }
        // Other codes are removed from the word: 100%% gives 100%, and --x=%c gives --x=. A word
        // made of nothing but such codes disappears instead of leaving an empty argument.
        QString text;
        bool onlyCodes = true;
        for (qsizetype i = 0; i < word.text.size(); ++i) {
            const QChar c = word.text.at(i);
            if (c != u'%') {
                text.append(c);
                onlyCodes = false;
                continue;
            }
            if (i + 1 == word.text.size())
                return std::nullopt;
            const QChar code = word.text.at(++i);
            if (code == u'%') {
                text.append(u'%');
                onlyCodes = false;
            } else if (QStringLiteral("fFuU").contains(code)) {
                // A word such as --file=%f therefore makes the whole line fail.
                return std::nullopt; // the file must stay one whole argument
            }
        }
        if (!onlyCodes)
            arguments.append(text);
    }
    // Codes may have removed every word, and a quoted empty first word would name no program.
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return std::nullopt;
    // Without a file code the file goes last: app --new becomes app, --new, /x.
    if (!gaveFile)
        arguments.append(file);
    return arguments;
}

// The first variable that isn't empty wins; one set to nothing counts as unset.
QString DesktopEntry::userLocale()
{
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QLocale::system().name();
}

// Prefers the localized name, then the plain one. If the entry can't be read or has neither, the
// file name serves, so editor.desktop shows as editor.
QString DesktopEntry::displayName(const QString &path)
{
    if (const std::optional<DesktopEntry> entry = read(path, userLocale())) {
        if (!entry->localizedName.isEmpty())
            return entry->localizedName;
        if (!entry->name.isEmpty())
            return entry->name;
    }
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(8);
    return name;
}
