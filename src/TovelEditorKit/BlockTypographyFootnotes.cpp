#include "TovelEditorKit/BlockTypography.h"
#include "TovelEditorKit/BlockTypographyPass.h"
#include "TovelEditorKit/EditorAttributes.h"

#include "TovelCore/Support/Regex.h"
#include "TovelText/TextStorage.h"

namespace BlockTypography {

using namespace detail;

namespace {

QString roman(int number)
{
    static const std::pair<int, const char *> table[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"},
    };
    QString text;
    for (const auto &[value, numeral] : table) {
        while (number >= value) {
            text += QLatin1String(numeral);
            number -= value;
        }
    }
    return text;
}

// The body's face at another size.
Font sized(const Font &body, qreal size) { return body.withSize(size); }

} // namespace

bool isEndnote(const QString &label)
{
    if (label.size() < 3 || !label.startsWith(QStringLiteral("en")))
        return false;
    return std::all_of(label.begin() + 2, label.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString glyph(const QString &label, int number)
{
    if (isEndnote(label) && number >= 1 && number <= 3999)
        return roman(number);
    return QString::number(std::max(number, 1));
}

void FootnoteTally::edited(const QString &now, TextRange changed, QStringView replaced)
{
    const qsizetype delta = changed.length - replaced.size();
    if (!m_facts || m_length + delta != now.size() || changed.location < 0 || changed.end() > now.size()) {
        forget();
        return;
    }
    m_length = now.size();
    // Outside the edit the text before it read as the text now.
    const qsizetype lineStart = changed.location == 0 ? 0 : now.lastIndexOf(u'\n', changed.location - 1) + 1;
    const qsizetype feed = now.indexOf(u'\n', changed.end());
    const qsizetype linesEnd = feed < 0 ? now.size() : feed + 1;
    const QLatin1String mark("[^");
    QString before = QStringView(now).mid(lineStart, changed.location - lineStart).toString();
    before += replaced;
    before += QStringView(now).mid(changed.end(), linesEnd - changed.end());
    if (before.contains(mark) || QStringView(now).mid(lineStart, linesEnd - lineStart).contains(mark)) {
        forget();
        return;
    }
    if (m_facts->firstDefinition && *m_facts->firstDefinition >= linesEnd - delta)
        *m_facts->firstDefinition += delta;
}

const FootnoteFacts &FootnoteTally::of(const QString &text, bool counted)
{
    if (!m_facts || m_length != text.size()) {
        m_facts = FootnoteFacts{};
        m_length = text.size();
        // Every reference and definition holds "[^": most texts hold none and need none of the
        // footnote patterns run over them.
        if (!text.contains(QLatin1String("[^"))) {
            m_facts->definitionCount = 0;
        } else {
            m_facts->numbering = footnoteNumbering(text);
            if (const std::optional<Regex::Match> first = Recognisers::definition().firstMatch(text))
                m_facts->firstDefinition = first->range().location;
        }
    }
    if (counted && !m_facts->definitionCount)
        m_facts->definitionCount = Recognisers::definition().numberOfMatches(text);
    return *m_facts;
}

Numbering footnoteNumbering(const QString &text)
{
    const QList<Regex::Match> definitions = Recognisers::definition().matches(text);
    QStringList order;
    QSet<QString> seen;
    auto note = [&](const QString &label) {
        if (!seen.contains(label)) {
            seen.insert(label);
            order.append(label);
        }
    };
    // Definitions and references both come in text order, so one cursor finds the definition a
    // reference might lie in.
    qsizetype next = 0;
    Recognisers::reference().forEachMatch(text, std::nullopt, Regex::NoMatchingOptions, [&](const Regex::Match &match) {
        const qsizetype at = match.range().location;
        while (next < definitions.size() && definitions[next].range().end() <= at)
            ++next;
        const bool insideDefinition = next < definitions.size() && definitions[next].range().location <= at;
        if (!insideDefinition)
            note(match.captured(text, 1));
        return true;
    });
    for (const Regex::Match &definition : definitions)
        note(definition.captured(text, 1));

    Numbering numbering;
    int footnotes = 0;
    int endnotes = 0;
    for (const QString &label : std::as_const(order))
        numbering.insert(label, isEndnote(label) ? ++endnotes : ++footnotes);
    return numbering;
}

void raiseFootnoteReferences(TextStorage &storage, qsizetype trimmedStart, const QString &trimmed, const Numbering &numbering,
                             const Font &body, const Color &accent)
{
    if (!trimmed.contains(QStringLiteral("[^")))
        return;
    const Font small = sized(body, rounded(0.68 * body.pointSize()));
    qsizetype previousEnd = -1;
    Recognisers::reference().forEachMatch(trimmed, std::nullopt, Regex::NoMatchingOptions, [&](const Regex::Match &match) {
        const QString label = match.captured(trimmed, 1);
        QString text = glyph(label, numbering.value(label, 1));
        // Two references written back to back read as a list of numbers.
        if (match.range().location == previousEnd)
            text.prepend(QStringLiteral(",\u2009"));
        previousEnd = match.range().end();
        const TextRange range{trimmedStart + match.range().location, match.range().length};
        storage.addAttribute(EditorAttribute::tovelHiddenMarker, true, range);
        storage.addAttributes({{EditorAttribute::tovelFootnoteReferenceGlyph, text},
                               {EditorAttribute::tovelFootnoteLabel, label},
                               {TextAttribute::font, small},
                               {TextAttribute::foregroundColor, accent}},
                              {range.end() - 1, 1});
        return true;
    });
}

namespace detail {

bool styleFootnoteDefinition(const Pass &pass, const Paragraph &paragraph)
{
    const std::optional<Regex::Match> match = Recognisers::definition().firstMatch(paragraph.trimmed);
    if (!match || match->range().location != 0)
        return false;
    const QString label = match->captured(paragraph.trimmed, 1);
    const bool first = pass.firstDefinition == paragraph.start();
    const Font noteFont = sized(pass.body, rounded(0.82 * pass.size));
    const TextRange firstCharacter{paragraph.start(), 1};
    ParagraphStyle style = styled(pass, paragraph);

    if (!pass.foldsNotes) {
        style.firstLineHeadIndent = style.headIndent = rounded(1.8 * pass.size);
        if (first) {
            style.paragraphSpacingBefore = rounded(1.6 * pass.size);
            pass.storage.addAttribute(EditorAttribute::tovelFootnoteRule, pass.quiet, firstCharacter);
        }
        setStyle(pass, paragraph, style);
        pass.storage.addAttributes({{TextAttribute::font, noteFont}, {TextAttribute::foregroundColor, pass.quiet}}, paragraph.range);
        const TextRange marker{paragraph.trimmedStart, match->range().length};
        const bool empty = paragraph.trimmedLength() == marker.length;
        hideMarker(pass, marker, empty);
        pass.storage.addAttributes({{EditorAttribute::tovelListGlyph, glyph(label, pass.numbering.value(label, 0))},
                                    {EditorAttribute::tovelFootnoteNoteLabel, label}},
                                   {glyphCharacter(marker, empty), 1});
        return true;
    }

    // Folded: a rule and one summary line where the first note stands, the other notes slivers.
    style.firstLineHeadIndent = style.headIndent = style.lineSpacing = style.paragraphSpacing = 0;
    Font font = noteFont;
    if (first) {
        style.paragraphSpacingBefore = rounded(1.6 * pass.size);
        pass.storage.addAttribute(EditorAttribute::tovelFootnoteRule, pass.quiet, firstCharacter);
    } else {
        font = sized(pass.body, 1);
        style.paragraphSpacingBefore = 0;
        style.minimumLineHeight = style.maximumLineHeight = 1;
    }
    setStyle(pass, paragraph, style);
    pass.storage.addAttributes({{TextAttribute::font, font}, {TextAttribute::foregroundColor, pass.quiet}}, paragraph.range);
    if (paragraph.trimmedLength() >= 1) {
        const TextRange line{paragraph.trimmedStart, paragraph.trimmedLength()};
        hideMarker(pass, line, true);
        if (first)
            pass.storage.addAttributes({{EditorAttribute::tovelNotesSummary, pass.notesSummary}, {EditorAttribute::tovelFootnoteLabel, QString()}},
                                       {line.end() - 1, 1});
    }
    return true;
}

} // namespace detail

} // namespace BlockTypography
