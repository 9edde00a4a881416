/*
 * Builds the edits that turn a selection into a Markdown link, either around a pasted address or
 * with the address left to type. For a paste, edit() asks markdownLink(), which checks the
 * clipboard text and the selection and gives up at the first thing that does not fit, so the
 * caller can paste as usual. LinkInsertion::edit() has no such checks and gives an edit for any
 * selection, clamped into the text.
 */
#include "TovelCore/Markdown/LinkPaste.h"

#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <QUrl>

namespace {

// Returns the trimmed text as it was pasted, not QUrl's rendering of it. White space inside means
// more than one word, so it is refused before QUrl sees it.
std::optional<QString> singleURL(const std::optional<QString> &pasted)
{
    if (!pasted)
        return std::nullopt;
    const QString address = pasted->trimmed();
    if (address.isEmpty() || std::any_of(address.begin(), address.end(), [](QChar c) { return c.isSpace(); }))
        return std::nullopt;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
        return address;
    // "mailto:" is 7 characters long, so anything longer names a recipient.
    if (scheme == u"mailto" && address.size() > 7)
        return address;
    return std::nullopt;
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == QChar(0x85) || c == QChar(0x2028)
        || c == QChar(0x2029);
}

// Searching one line is enough because markdownLink() has already refused a selection that holds a
// line break.
bool isInsideLink(TextRange selection, const QString &text)
{
    static const Regex link(QStringLiteral("!?\\[[^\\]\\n]*\\]\\([^)\\n]*\\)"));
    const TextRange line = TextLines::lineAt(text, selection.location, false);
    for (const Regex::Match &match : link.matches(text, line)) {
        if (match.range().intersects(selection))
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> LinkPaste::markdownLink(const std::optional<QString> &pasted, TextRange selection,
                                               const QString &text)
{
    if (selection.isEmpty())
        return std::nullopt;
    const std::optional<QString> address = singleURL(pasted);
    // The bounds are checked before the selection is read from the text; a selection outside it
    // gives no link.
    if (!address || selection.location < 0 || selection.end() > text.size())
        return std::nullopt;
    const QString selected = selection.of(text);
    if (std::any_of(selected.begin(), selected.end(), [](QChar c) { return isLineBreak(c) || c == u'[' || c == u']'; }))
        return std::nullopt;
    // The trimmed, lower-cased copy serves the tests alone. The link keeps the selection as
    // written, surrounding blanks and capitals included.
    const QString lowered = FrontmatterCodec::trimmed(selected).toLower();
    // Blanks alone are no text to link: "[ ](address)" shows nothing to click, so the address
    // replaces them as any paste over a selection does.
    if (lowered.isEmpty())
        return std::nullopt;
    for (const char *prefix : {"http://", "https://", "mailto:", "www."}) {
        if (lowered.startsWith(QLatin1String(prefix)))
            return std::nullopt;
    }
    if (isInsideLink(selection, text))
        return std::nullopt;
    return u'[' + selected + QStringLiteral("](") + *address + u')';
}

std::optional<EditorEdit> LinkPaste::edit(const std::optional<QString> &pasted, TextRange selection, const QString &text)
{
    const std::optional<QString> link = markdownLink(pasted, selection, text);
    if (!link)
        return std::nullopt;
    return EditorEdit{selection, *link, TextRange(selection.location + link->size(), 0)};
}

EditorEdit LinkInsertion::edit(const QString &text, TextRange selection)
{
    const TextRange range = selection.clamped(text.size());
    const QString selected = range.of(text);
    const QString replacement = u'[' + selected + QStringLiteral("]()");
    // With nothing selected at 10 the caret goes to 11, between the brackets. With "Tovel"
    // selected there, "[Tovel]()" is 9 long and the caret goes to 10 + 9 - 1 = 18, between the
    // parentheses.
    const qsizetype caret = selected.isEmpty() ? range.location + 1 : range.location + replacement.size() - 1;
    return EditorEdit{range, replacement, TextRange(caret, 0)};
}
