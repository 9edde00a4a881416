#include "TovelStore/WrittenNoteText.h"

#include "TovelCore/Vault/FrontmatterCodec.h"
#include "TovelCore/Vault/TextFileEncoding.h"

WrittenNoteText WrittenNoteText::byWholeText(const TovelNote &changed)
{
    WrittenNoteText text{changed, changed.fileContents(), true, changed.encoding};
    if (auto decoded = TextFileEncoding::decode(changed.encoding.encode(text.head))) {
        FrontmatterCodec::Split split = FrontmatterCodec::split(decoded->text);
        text.shown.frontmatter = std::move(split.frontmatter.values);
        text.shown.frontmatterRaw = std::move(split.frontmatter.raw);
        text.shown.body = std::move(split.body);
        text.shown.encoding = decoded->encoding;
    }
    return text;
}

WrittenNoteText WrittenNoteText::of(const TovelNote &changed)
{
    // UTF-8 text without unpaired surrogates comes back from its bytes as it was; a text opening
    // with "---" carries no byte-order mark of its own nor looks like unmarked UTF-16.
    const bool utf8 = changed.encoding == TextFileEncoding::utf8 || changed.encoding == TextFileEncoding::utf8WithBOM;
    if (!utf8)
        return byWholeText(changed);
    // The whole text is the block's text followed by the body whenever the block's text is not
    // empty: the body is appended as it stands.
    QString head = FrontmatterCodec::combine(changed.frontmatter, changed.frontmatterRaw, QString());
    if (!head.startsWith(u"---\n") || !head.endsWith(u'\n') || !head.isValidUtf16() || !changed.body.isValidUtf16())
        return byWholeText(changed);
    // Read back alone, the block must end on its last line: then reading the whole text stops at
    // the same line and the body after it is the body as it was.
    FrontmatterCodec::Split split = FrontmatterCodec::split(head);
    if (!split.frontmatter.raw || split.frontmatter.raw->size() != head.size() - 1 || !split.body.isEmpty())
        return byWholeText(changed);
    WrittenNoteText text{changed, std::move(head), false, changed.encoding};
    text.shown.frontmatter = std::move(split.frontmatter.values);
    text.shown.frontmatterRaw = std::move(split.frontmatter.raw);
    return text;
}
