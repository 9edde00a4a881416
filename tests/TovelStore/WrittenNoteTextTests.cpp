#include "TovelStore/WrittenNoteText.h"

#include "TovelCore/Vault/FrontmatterCodec.h"

#include <gtest/gtest.h>

namespace {

// A note as loading `text` from a file in `encoding` gives it.
TovelNote noteFrom(const QString &text, TextFileEncoding encoding = TextFileEncoding::utf8)
{
    FrontmatterCodec::Split split = FrontmatterCodec::split(text);
    TovelNote note(QStringLiteral("Plan.md"), QStringLiteral("/vault/Plan.md"), split.frontmatter.values, split.body,
                   std::nullopt, split.frontmatter.raw);
    note.encoding = encoding;
    return note;
}

struct Case {
    const char *name;
    QString text;
    TextFileEncoding encoding;
    QHash<QString, QString> set; // values put over the note's own; an empty value removes the key
};

} // namespace

// Reading back the block alone must give exactly what reading back the whole written file gives,
// and the same text to write, whichever way it goes.
TEST(WrittenNoteText, GivesTheNoteAndTextOfAWholeRoundTrip)
{
    const QString unpaired = QString(QChar(0xD800));
    const QList<Case> cases = {
        {"a changed value", QStringLiteral("---\nstatus: draft\ntags: [a, b]\n---\n# Plan\n\nBody.\n"), TextFileEncoding::utf8, {{"status", "done"}}},
        {"a new key", QStringLiteral("---\nstatus: draft\n---\nBody"), TextFileEncoding::utf8, {{"owner", "Ada"}}},
        {"no block yet", QStringLiteral("Body without a block\n"), TextFileEncoding::utf8, {{"status", "done"}}},
        {"a body opening with a rule", QStringLiteral("---\nstatus: draft\n---\n---\nnot: frontmatter\n---\n"), TextFileEncoding::utf8, {{"status", "done"}}},
        {"a body that reads as a block once the block goes", QStringLiteral("---\nstatus: draft\n---\n---\nx: y\n---\nrest"), TextFileEncoding::utf8, {{"status", ""}}},
        {"a value holding a delimiter line", QStringLiteral("---\nstatus: draft\n---\nBody"), TextFileEncoding::utf8, {{"status", "a\n---\nb"}}},
        {"comments and spacing kept", QStringLiteral("---\n# kept\nstatus:   draft\n\nlist:\n  - one\n---\nBody"), TextFileEncoding::utf8, {{"status", "done"}}},
        {"a byte-order mark", QStringLiteral("---\nstatus: draft\n---\nBody"), TextFileEncoding::utf8WithBOM, {{"status", "done"}}},
        {"UTF-16", QStringLiteral("---\nstatus: draft\n---\nBody"), TextFileEncoding::utf16LittleEndian, {{"status", "done"}}},
        {"an unpaired surrogate in the body", QStringLiteral("---\nstatus: draft\n---\nBody ") + unpaired, TextFileEncoding::utf8, {{"status", "done"}}},
        {"line feeds and carriage returns", QStringLiteral("---\r\nstatus: draft\r\n---\r\nBody\r\n"), TextFileEncoding::utf8, {{"status", "done"}}},
        {"an empty body", QStringLiteral("---\nstatus: draft\n---"), TextFileEncoding::utf8, {{"status", "done"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TovelNote changed = noteFrom(c.text, c.encoding);
        for (auto it = c.set.cbegin(); it != c.set.cend(); ++it) {
            if (it.value().isEmpty())
                changed.frontmatter.remove(it.key());
            else
                changed.frontmatter.insert(it.key(), it.value());
        }
        const WrittenNoteText quick = WrittenNoteText::of(changed);
        const WrittenNoteText whole = WrittenNoteText::byWholeText(changed);
        EXPECT_EQ(quick.shown, whole.shown);
        EXPECT_EQ(quick.shown.frontmatterRaw, whole.shown.frontmatterRaw);
        EXPECT_EQ(quick.contents(), changed.fileContents());
        EXPECT_EQ(quick.bytes(), changed.encoding.encode(changed.fileContents()));
    }
}

// The short way is the one taken for an ordinary UTF-8 note: the body is not copied into a
// whole text to be read back.
TEST(WrittenNoteText, ReadsBackOnlyTheBlockOfAnOrdinaryNote)
{
    TovelNote changed = noteFrom(QStringLiteral("---\nstatus: draft\n---\nBody\n"));
    changed.frontmatter.insert(QStringLiteral("status"), QStringLiteral("done"));
    const WrittenNoteText text = WrittenNoteText::of(changed);
    EXPECT_FALSE(text.headIsWholeText);
    EXPECT_EQ(text.head, QStringLiteral("---\nstatus: done\n---\n"));
    EXPECT_TRUE(text.shown.body.isSharedWith(changed.body));
}
