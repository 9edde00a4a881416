#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Writes a deterministic synthetic vault for benchmarks: the same count and seed always give the
// same files, byte for byte. The notes look like a real, well-linked vault: nested folders,
// accented titles, wikilinks of every form, nested tags, frontmatter on a third of the notes,
// headings, lists, task lists, tables, code, footnotes, a few UTF-16 and CRLF notes, sizes from
// 200 bytes to 50 KB with a median near 2 KB, and one board for every hundred notes.
namespace VaultGenerator {

struct Summary {
    int notes = 0;
    int boards = 0;
    qint64 bytes = 0;
    QStringList noteIds; // vault-relative paths of the notes, in creation order
};

// Fills `folder` (created when missing; existing files are replaced) and returns what it wrote.
// `folderCount` asks for that many folders below the root (as in a real vault with deep
// filing); zero keeps the default of about half the square root of the note count.
Summary generate(const QString &folder, int noteCount, std::uint64_t seed = 42, int folderCount = 0);

// The text of one generated 5,000-line note, for parse benchmarks.
QString largeNote(int lines, std::uint64_t seed = 7);

} // namespace VaultGenerator
