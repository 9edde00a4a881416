/*
 * Builds a vault from seeded random draws and writes it to disk. generate plans the folder paths,
 * then the title and path of each note, then writes the note texts and last the boards, whose file
 * cards point at those paths. body assembles a note from blocks filled by sentence and the word
 * lists; largeNote uses it too, but returns the text without writing a file. One Random is passed
 * by reference through a whole run, so adding, dropping or moving a single draw changes what is
 * generated after it.
 */
#include "VaultGenerator.h"

#include "GeneratorRandom.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>

namespace VaultGenerator {
namespace {

using Random = GeneratorRandom;

// pick takes a raw draw modulo the list's length, so adding or removing a word here or in the two
// lists below changes what an existing seed produces.
const QStringList &words()
{
    static const QStringList list = QStringLiteral(
        "the a of and to in is that it for on with as was at by this be from or have an they which one you were "
        "garden river notes idea plan project meeting review draft summary question answer budget design "
        "café déjà vu naïve Brücke Übung señor façade crème brûlée smörgåsbord jalapeño résumé "
        "system network memory window paper letter morning evening travel recipe journal archive reading")
                                      .split(QLatin1Char(' '));
    return list;
}

// These words go into folder and file names as well as headings, so none of them may contain a
// slash.
const QStringList &titleWords()
{
    static const QStringList list = QStringLiteral(
        "Alpha Brücke Café Déjà Garden Ideas Journal Meeting Plan Project Recipe Road Señor Übung Zeta "
        "Weekly Review Reading Notes Budget Travel Design Research Draft Archive Inbox Crème Naïve")
                                      .split(QLatin1Char(' '));
    return list;
}

const QStringList &tagNames()
{
    static const QStringList list = QStringLiteral(
        "project project/alpha project/beta area/health area/work idea reading todo status/draft status/done "
        "café travel journal recipe review")
                                      .split(QLatin1Char(' '));
    return list;
}

// Returns vault-relative paths and creates nothing on disk. The first entry is the empty root
// path, so the list is never empty and pick has something to return.
QStringList makeFolders(Random &random, int noteCount, int folderCount)
{
    QStringList folders{QString()}; // the vault root
    if (folderCount > 0) {
        // Every name is numbered, so the count is reached without retries.
        QSet<QString> seen;
        // The root takes one entry, hence the <=: a folderCount of 10 ends the loop at 11 entries.
        for (int i = 0; folders.size() <= folderCount; ++i) {
            const QString parent = random.chance(60) ? random.pick(folders) : QString();
            // Five slashes mean a parent six levels deep. The new folder then goes under the root,
            // which caps the depth at six and still adds an entry.
            const QString base = parent.count(QLatin1Char('/')) >= 5 ? QString() : parent;
            const QString name = random.pick(titleWords()) + QStringLiteral(" %1").arg(i);
            const QString path = base.isEmpty() ? name : base + QLatin1Char('/') + name;
            if (!seen.contains(path)) {
                seen.insert(path);
                folders.append(path);
            }
        }
        return folders;
    }
    // 2,500 notes give 50 / 2 = 25. This counts attempts, not folders: a parent that is too deep
    // or a repeated path uses one up, so fewer can come out.
    const int wanted = std::max(3, int(std::sqrt(double(noteCount)) / 2));
    for (int i = 0; i < wanted; ++i) {
        // parent refers into folders, so it must not be read after the append below, which may
        // move the list's storage.
        const QString &parent = random.chance(40) ? random.pick(folders) : folders.first();
        if (parent.count(QLatin1Char('/')) >= 3) // at most four levels
            continue;
        const QString name = random.pick(titleWords()) + (random.chance(30) ? QStringLiteral(" %1").arg(i) : QString());
        const QString path = parent.isEmpty() ? name : parent + QLatin1Char('/') + name;
        // Names often carry no number, so a path can come up twice; a second entry would make pick
        // favour that folder.
        if (!folders.contains(path))
            folders.append(path);
    }
    return folders;
}

QString sentence(Random &random, const QStringList &titles, int index)
{
    QString s;
    const int count = 6 + random.below(14);
    for (int w = 0; w < count; ++w) {
        if (w)
            s += QLatin1Char(' ');
        // One roll chooses the form by rising limits: 4% links, 2% tags, 2% bold, 1% code,
        // otherwise a plain word. With no titles, rolls 0 to 3 fall through to the tag case, so
        // nothing is picked from an empty list.
        const int roll = random.below(100);
        if (roll < 4 && !titles.isEmpty()) {
            const QString &target = titles.at(random.below(int(titles.size())));
            switch (random.below(4)) {
            case 0: s += QStringLiteral("[[%1]]").arg(target); break;
            case 1: s += QStringLiteral("[[%1|%2]]").arg(target, random.pick(words())); break;
            // Uses the heading text that body numbers from 1. A short note may have fewer than
            // three sections, so the target heading need not exist.
            case 2: s += QStringLiteral("[[%1#Section %2]]").arg(target).arg(1 + random.below(3)); break;
            default: s += QStringLiteral("![[%1]]").arg(target); break;
            }
        } else if (roll < 6) {
            s += QLatin1Char('#') + random.pick(tagNames());
        } else if (roll < 8) {
            s += QStringLiteral("**%1**").arg(random.pick(words()));
        } else if (roll < 9) {
            s += QStringLiteral("`%1()`").arg(random.pick(words()));
        } else {
            s += random.pick(words());
        }
    }
    // The label is the index body also gives its footnote definitions. Reference and definition
    // are drawn separately, so either can occur without the other.
    if (random.chance(5))
        s += QStringLiteral("[^%1]").arg(index);
    return s + QLatin1Char('.');
}

QString frontmatter(Random &random, int index)
{
    QString fm = QStringLiteral("---\n");
    fm += QStringLiteral("tags: [%1, %2]\n").arg(random.pick(tagNames()), random.pick(tagNames()));
    fm += QStringLiteral("status: %1\n").arg(random.chance(50) ? QStringLiteral("draft") : QStringLiteral("done"));
    fm += QStringLiteral("priority: %1\n").arg(1 + random.below(5));
    // Both numbers are padded to two digits, so March 5 reads 2024-03-05; stopping at day 28 keeps
    // the date valid in February too.
    fm += QStringLiteral("created: 2024-%1-%2\n").arg(1 + random.below(12), 2, 10, QLatin1Char('0')).arg(1 + random.below(28), 2, 10, QLatin1Char('0'));
    if (random.chance(30))
        fm += QStringLiteral("aliases: [Alias %1]\n").arg(index);
    return fm + QStringLiteral("---\n");
}

// Adds whole blocks until the text reaches targetSize, counted in UTF-16 units rather than bytes,
// so the result usually runs over by part of a block. Each block must end with a blank line, or
// the next one would merge into it.
QString body(Random &random, const QStringList &titles, int index, int targetSize)
{
    QString text;
    int section = 1;
    int footnotes = 0;
    while (text.size() < targetSize) {
        const int roll = random.below(100);
        // The limits are cumulative: a roll of 25 passes 12 and 22 and lands in the task list
        // below 28. Rolls from 44 up, 56% of them, make paragraphs.
        if (roll < 12) {
            text += QStringLiteral("## Section %1\n\n").arg(section++);
        } else if (roll < 22) {
            const int items = 2 + random.below(5);
            for (int i = 0; i < items; ++i)
                text += QStringLiteral("- %1\n").arg(sentence(random, titles, index));
            text += QLatin1Char('\n');
        } else if (roll < 28) {
            const int items = 2 + random.below(4);
            for (int i = 0; i < items; ++i)
                text += QStringLiteral("- [%1] %2\n").arg(random.chance(40) ? QStringLiteral("x") : QStringLiteral(" "), sentence(random, titles, index));
            text += QLatin1Char('\n');
        } else if (roll < 32) {
            text += QStringLiteral("1. %1\n2. %2\n3. %3\n\n").arg(random.pick(words()), random.pick(words()), random.pick(words()));
        } else if (roll < 36) {
            text += QStringLiteral("| Name | Qty | Note |\n| --- | ---: | :-- |\n");
            const int rows = 2 + random.below(6);
            for (int r = 0; r < rows; ++r)
                text += QStringLiteral("| %1 | %2 | %3 |\n").arg(random.pick(words())).arg(random.below(1000)).arg(random.pick(words()));
            text += QLatin1Char('\n');
        } else if (roll < 40) {
            // The brackets sit inside a code fence, where they are plain code and must not count
            // as a wikilink.
            text += QStringLiteral("```swift\nlet %1 = \"%2\" // [[Not a link]]\nfunc run() { return %3 }\n```\n\n")
                        .arg(random.pick(words()), random.pick(words()))
                        .arg(random.below(100));
        } else if (roll < 42) {
            text += QStringLiteral("> [!note] %1\n> %2\n\n").arg(random.pick(titleWords()), sentence(random, titles, index));
        } else if (roll < 44) {
            ++footnotes;
            text += QStringLiteral("[^%1]: %2\n\n").arg(index).arg(sentence(random, titles, index));
        } else {
            QString paragraph = sentence(random, titles, index);
            const int more = random.below(4);
            for (int i = 0; i < more; ++i)
                paragraph += QLatin1Char(' ') + sentence(random, titles, index);
            // section already holds the next heading's number, so a block after Section 2 is
            // marked ^block-3.
            if (random.chance(5))
                paragraph += QStringLiteral(" ^block-%1").arg(section);
            text += paragraph + QStringLiteral("\n\n");
        }
    }
    return text;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // Folders come into being here, as files are written into them; makeFolders only makes up
    // their paths.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written plainly, not synced: a vault of 50,000 notes is made in seconds rather than minutes
    // of one sync per file, and one cut short is simply made again.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Writes the byte order mark, then each unit with its low byte first: é, U+00E9, becomes E9 00.
QByteArray utf16LittleEndianWithMark(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

Summary generate(const QString &folder, int noteCount, std::uint64_t seed, int folderCount)
{
    Random random(seed);
    Summary summary;
    QDir().mkpath(folder);
    const QStringList folders = makeFolders(random, noteCount, folderCount);

    // Titles first, so that links can point forwards as well as backwards.
    QStringList titles;
    QStringList paths;
    titles.reserve(noteCount);
    for (int i = 0; i < noteCount; ++i) {
        QString title = random.pick(titleWords());
        if (random.chance(60))
            title += QLatin1Char(' ') + random.pick(titleWords());
        // The running number makes each title unique, so no two notes share a path and a link by
        // title has one target.
        title += QStringLiteral(" %1").arg(i + 1);
        const QString &sub = random.pick(folders);
        titles.append(title);
        paths.append(sub.isEmpty() ? title + QStringLiteral(".md") : sub + QLatin1Char('/') + title + QStringLiteral(".md"));
    }

    for (int i = 0; i < noteCount; ++i) {
        // Sizes: log-normal around 2 KB, clamped to 200 bytes .. 50 KB.
        const int size = std::clamp(int(2000.0 * std::exp(0.9 * random.normal())), 200, 50 * 1024);
        QString text = (i % 3 == 0 ? frontmatter(random, i) : QString()) + QStringLiteral("# %1\n\n").arg(titles[i])
            + body(random, titles, i, size);
        QByteArray bytes;
        // Notes 17, 217, 417 and so on become UTF-16, while 31, 131, 231 get CRLF below. The
        // remainders never coincide, so no note has both.
        if (i % 200 == 17) {
            bytes = utf16LittleEndianWithMark(text);
        } else {
            if (i % 100 == 31)
                text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            bytes = text.toUtf8();
        }
        writeBytes(folder + QLatin1Char('/') + paths[i], bytes);
        summary.bytes += bytes.size();
        summary.noteIds.append(paths[i]);
    }
    summary.notes = noteCount;

    // 250 notes give 2 boards; fewer than 100, even none, still give one.
    const int boards = std::max(1, noteCount / 100);
    for (int b = 0; b < boards; ++b) {
        QJsonArray nodes;
        QJsonArray edges;
        const int cards = 3 + random.below(8);
        for (int c = 0; c < cards; ++c) {
            QJsonObject node{{QStringLiteral("id"), QStringLiteral("n%1").arg(c)},
                             {QStringLiteral("x"), c * 300},
                             {QStringLiteral("y"), random.below(800)},
                             {QStringLiteral("width"), 250},
                             {QStringLiteral("height"), 140}};
            // Without notes paths is empty, so each card has to be a text card.
            if (random.chance(50) && noteCount > 0) {
                node[QStringLiteral("type")] = QStringLiteral("file");
                node[QStringLiteral("file")] = paths.at(random.below(noteCount));
            } else {
                node[QStringLiteral("type")] = QStringLiteral("text");
                node[QStringLiteral("text")] = sentence(random, titles, b);
            }
            nodes.append(node);
            // Links each card to the one before it, so a board of 5 cards has 4 edges in a single
            // chain.
            if (c > 0)
                edges.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("e%1").arg(c)},
                                         {QStringLiteral("fromNode"), QStringLiteral("n%1").arg(c - 1)},
                                         {QStringLiteral("toNode"), QStringLiteral("n%1").arg(c)}});
        }
        const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("nodes"), nodes}, {QStringLiteral("edges"), edges}}).toJson();
        writeBytes(folder + QStringLiteral("/Boards/Board %1.canvas").arg(b + 1), json);
        summary.bytes += json.size();
    }
    summary.boards = boards;
    return summary;
}

// Returns whole blocks, so it may exceed the lines asked for. Zero lines give an empty text, which
// realSizePage could never double to its size; it therefore asks for at least 10.
QString largeNote(int lines, std::uint64_t seed)
{
    Random random(seed);
    const QStringList titles{QStringLiteral("Plan"), QStringLiteral("Café"), QStringLiteral("Road map")};
    QString text;
    int line = 0;
    while (line < lines) {
        // line doubles as the footnote index. Each block adds at least one line break, so the loop
        // ends and the labels differ from block to block.
        const QString block = body(random, titles, line, 400);
        text += block;
        line += int(block.count(QLatin1Char('\n')));
    }
    return text;
}

} // namespace VaultGenerator
