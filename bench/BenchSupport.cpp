/*
 * Generates benchmark vaults on disk, loads their notes into memory once per size, builds sample
 * text and reads memory figures from Linux's /proc. A folder handed to setVaultFolder takes
 * precedence in benchVault, benchNotes and benchNotesLabel, while vault and loadedNotes ignore it.
 * It should therefore be set before the first benchmark asks for its notes.
 */
#include "BenchSupport.h"

#include "VaultGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TovelCore/Vault/Vault.h"

#include <QHash>

namespace BenchSupport {

const QList<TovelNote> &loadedNotes(int noteCount)
{
    static QHash<int, QList<TovelNote>> loaded;
    auto found = loaded.find(noteCount);
    if (found == loaded.end())
        found = loaded.insert(noteCount, Vault(vault(noteCount)).loadAllNotes());
    return *found;
}

namespace {
QString &givenFolder()
{
    static QString folder;
    return folder;
}
} // namespace

void setVaultFolder(const QString &folder)
{
    givenFolder() = folder;
}

QString benchVault(int noteCount)
{
    return givenFolder().isEmpty() ? vault(noteCount) : givenFolder();
}

const QList<TovelNote> &benchNotes(int noteCount)
{
    if (givenFolder().isEmpty())
        return loadedNotes(noteCount);
    // Filled by the first call made with a folder set; a folder set after that does not change
    // these notes. The note count plays no part here.
    static const QList<TovelNote> notes = Vault(givenFolder()).loadAllNotes();
    return notes;
}

QString benchNotesLabel(int noteCount)
{
    return givenFolder().isEmpty() ? QStringLiteral("generated, %1 notes").arg(noteCount)
                                   : QStringLiteral("%1, %2 notes").arg(givenFolder()).arg(benchNotes(noteCount).size());
}

QString vault(int noteCount)
{
    return vault(noteCount, 0);
}

QString vault(int noteCount, int folderCount)
{
    const QString base = qEnvironmentVariableIsSet("TOVEL_BENCH_VAULTS")
        ? qEnvironmentVariable("TOVEL_BENCH_VAULTS")
        : QCoreApplication::applicationDirPath() + QStringLiteral("/../vaults");
    // The folder count is part of the name, so 1000 notes in 20 folders (notes-1000-folders-20)
    // never share a directory with the plain notes-1000.
    const QString name = folderCount > 0 ? QStringLiteral("/notes-%1-folders-%2").arg(noteCount).arg(folderCount)
                                         : QStringLiteral("/notes-%1").arg(noteCount);
    const QString folder = QDir::cleanPath(base + name);
    const QString marker = folder + QStringLiteral("/.complete");
    // The marker is written last, so a generation that was cut short leaves none and is wiped and
    // redone. A marked vault is reused as it is, even after the generator changes.
    if (!QFileInfo::exists(marker)) {
        QDir(folder).removeRecursively();
        VaultGenerator::generate(folder, noteCount, 42, folderCount);
        QFile file(marker);
        file.open(QIODevice::WriteOnly);
    }
    return folder;
}

void resetPeakMemory()
{
    // Writing 5 to clear_refs resets the peak resident set size (VmHWM) of this process.
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

qint64 peakMemoryBytes()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The value is in kB after the label: "VmHWM: 2048 kB" gives 2048 * 1024 = 2097152 bytes.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

qint64 residentMemoryBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field counts resident pages, taken here as 4096 bytes each.
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

void reportPeakMemory(benchmark::State &state)
{
    state.counters["peak_rss_MB"] = double(peakMemoryBytes()) / (1024.0 * 1024.0);
}

QString longNote(int lines)
{
    QString note;
    for (int i = 0; i < lines; ++i) {
        // Remainders 3 and 4 both fall to the default, so ten lines hold two headings, two list
        // items, two long paragraphs and four short lines.
        switch (i % 5) {
        case 0:
            note += QStringLiteral("## Heading number %1\n").arg(i);
            break;
        case 1:
            note += QStringLiteral("- a list item with **bold** and `code` %1\n").arg(i);
            break;
        case 2:
            note += QStringLiteral("A long paragraph of prose that goes on well past the width of the editor so that it wraps "
                                   "over two or three lines, with a [[Link]] and a #tag in it. %1\n")
                        .arg(i);
            break;
        default:
            note += QStringLiteral("Short line %1\n").arg(i);
        }
    }
    return note;
}

} // namespace BenchSupport
