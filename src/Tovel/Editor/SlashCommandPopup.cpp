/*
 * Builds the list of slash commands, filters it by the typed partial and draws the matches as rows
 * inside popup chrome. The catalogue is made once per process and shared; each change of partial
 * or highlight runs rebuild(), which filters again, makes new rows and swaps a new chrome in for
 * the old one. The key hint comes from the same match list as the rows, so the highlighted index
 * means the same command in both. A click only passes a copy of the command to the callback given
 * at construction; no text is inserted here.
 */
#include "Tovel/Editor/SlashCommandPopup.h"

#include "Shared/MarkdownReading/MarkdownRenderer.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Editor/CompletionPopupRow.h"
#include "TovelCore/Support/Clock.h"
#include "TovelCore/Support/TextRules.h"
#include "TovelEditorKit/SlashResultPreview.h"
#include "TovelText/AttributedString.h"
#include "TovelText/Font.h"

#include <QLabel>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {

using SlashCommand = SlashCommandView::SlashCommand;

// Takes the local calendar day first and then steps by days, not by spans of 24 hours, so the last
// day of a month with offset 1 gives the first of the next month.
QString dateString(const QDateTime &now, int offsetDays)
{
    return now.toLocalTime().date().addDays(offsetDays).toString(QStringLiteral("yyyy-MM-dd"));
}

// Lowers everything after the first letter, so "note" and "NOTE" both give "Note"; an empty word
// stays empty.
QString capitalised(const QString &word)
{
    return word.left(1).toUpper() + word.mid(1).toLower();
}

// Leaves blockFormat empty, which is what makes madeText() and sampleText() read the insertion.
// Each call makes a new id.
SlashCommand command(const QString &title, const QString &symbol, const QString &insertion, QStringList keywords,
                     std::optional<SlashCommand::Special> special = std::nullopt)
{
    return {QUuid::createUuid(), title, symbol, insertion, std::nullopt, std::move(keywords), special};
}

// The order here is the order in the popup, because matches() keeps it. Footnote and Line Break
// carry a Special and no "|", so sampleText() gives their insertion whole.
QList<SlashCommand> insertionCommands(const QDateTime &now)
{
    using S = SlashCommand::Special;
    // Appended to the three dates so that the caret mark stands right after the date.
    const QString bar = QStringLiteral("|");
    return {
        command(QStringLiteral("Today's Date"), QStringLiteral("calendar"), dateString(now, 0) + bar,
                {QStringLiteral("now"), QStringLiteral("date"), QStringLiteral("diary"), QStringLiteral("daily")}),
        command(QStringLiteral("Tomorrow's Date"), QStringLiteral("calendar.badge.plus"), dateString(now, 1) + bar,
                {QStringLiteral("date"), QStringLiteral("next"), QStringLiteral("diary")}),
        command(QStringLiteral("Yesterday's Date"), QStringLiteral("calendar.badge.minus"), dateString(now, -1) + bar,
                {QStringLiteral("date"), QStringLiteral("last"), QStringLiteral("previous"), QStringLiteral("diary")}),
        command(QStringLiteral("Link to Note"), QStringLiteral("link"), QStringLiteral("[[|"),
                {QStringLiteral("wikilink"), QStringLiteral("internal"), QStringLiteral("reference"), QStringLiteral("connect"),
                 QStringLiteral("backlink")}),
        command(QStringLiteral("Query Block"), QStringLiteral("line.3.horizontal.decrease.circle"),
                QStringLiteral("```tovel\nfolder: |\n```"),
                {QStringLiteral("vault"), QStringLiteral("filter"), QStringLiteral("search"), QStringLiteral("live"),
                 QStringLiteral("list notes"), QStringLiteral("view")}),
        command(QStringLiteral("Image"), QStringLiteral("photo"), QStringLiteral("![](|)"),
                {QStringLiteral("picture"), QStringLiteral("photo"), QStringLiteral("attachment"), QStringLiteral("embed"),
                 QStringLiteral("file")}),
        command(QStringLiteral("Footnote"), QStringLiteral("textformat.superscript"), QStringLiteral("[^n]: "),
                {QStringLiteral("reference"), QStringLiteral("citation"), QStringLiteral("note at the bottom")}, S::footnote),
        command(QStringLiteral("Line Break"), QStringLiteral("return"), QStringLiteral("\\\n"),
                {QStringLiteral("break"), QStringLiteral("line"), QStringLiteral("shift return"), QStringLiteral("verse"),
                 QStringLiteral("poem"), QStringLiteral("address")},
                S::lineBreak),
        command(QStringLiteral("Definition List"), QStringLiteral("text.book.closed"), QStringLiteral("Term\n: |"),
                {QStringLiteral("glossary"), QStringLiteral("term"), QStringLiteral("dl"), QStringLiteral("dt"), QStringLiteral("dd")}),
        command(QStringLiteral("Bold"), QStringLiteral("bold"), QStringLiteral("**|**"),
                {QStringLiteral("strong"), QStringLiteral("emphasis"), QStringLiteral("heavy")}),
        command(QStringLiteral("Italic"), QStringLiteral("italic"), QStringLiteral("*|*"),
                {QStringLiteral("emphasis"), QStringLiteral("oblique"), QStringLiteral("slanted")}),
        command(QStringLiteral("Underline"), QStringLiteral("underline"), QStringLiteral("<u>|</u>"),
                {QStringLiteral("underscore"), QStringLiteral("underlined")}),
        command(QStringLiteral("Highlight"), QStringLiteral("highlighter"), QStringLiteral("==|=="),
                {QStringLiteral("mark"), QStringLiteral("marker"), QStringLiteral("yellow"), QStringLiteral("==")}),
        command(QStringLiteral("Strikethrough"), QStringLiteral("strikethrough"), QStringLiteral("~~|~~"),
                {QStringLiteral("strike"), QStringLiteral("delete"), QStringLiteral("crossed out"), QStringLiteral("done")}),
    };
}

// These commands have no keywords and are found by title alone, so typing "callout" lists all of
// them.
QList<SlashCommand> calloutCommands()
{
    QList<SlashCommand> commands;
    for (const MarkdownRenderer::CalloutKind kind : MarkdownRenderer::CalloutKind::allCases()) {
        const QString k = kind.rawValue();
        const QString K = capitalised(k);
        // A kind whose raw value is "note" gives the title "Callout: Note" and the insertion ">
        // [!note] Note", followed by a second quoted line that holds the caret mark.
        commands.append(command(QStringLiteral("Callout: ") + K, kind.symbol(),
                                QStringLiteral("> [!") + k + QStringLiteral("] ") + K + QStringLiteral("\n> |"), {}));
    }
    return commands;
}

} // namespace

QString SlashCommandView::SlashCommand::madeText() const
{
    // Removes every "|", not just the first, so an insertion that needs a literal bar would lose
    // it here. "**|**" gives "****".
    if (!blockFormat)
        return QString(insertion).remove(u'|');
    // A paragraph is plain text without any mark, so it is settled before the format is asked for
    // a prefix.
    if (*blockFormat == BlockFormat::paragraph)
        return QString();
    // The line prefix wins over the format's insertion; a format with neither gives an empty text.
    if (const std::optional<QString> prefix = blockFormat->linePrefix())
        return *prefix;
    if (const std::optional<BlockFormat::Insertion> inserted = blockFormat->insertion())
        return inserted->text;
    return QString();
}

QString SlashCommandView::SlashCommand::sampleText() const
{
    if (blockFormat)
        return madeText();
    // Cuts at the first mark: "**|**" gives "**", and "Term\n: |" gives "Term\n: ".
    const qsizetype caret = insertion.indexOf(u'|');
    return caret < 0 ? insertion : insertion.left(caret);
}

QString SlashCommandView::SlashCommand::syntaxPreview() const
{
    // Comparing the optional with a value is false when it is empty, so insertion commands pass on
    // to the general case.
    if (blockFormat == BlockFormat::paragraph)
        return QStringLiteral("Plain text");
    const QString made = madeText();
    const qsizetype lineEnd = made.indexOf(u'\n');
    // Only the first line counts. The query block's made text starts with "```tovel" and goes on,
    // so it shows as that line with an ellipsis after it.
    const QString line = TextRules::trimmedHorizontally(lineEnd < 0 ? QStringView(made) : QStringView(made).left(lineEnd));
    // When the first line is blank, the whole text is returned untrimmed, so the hint still gets
    // whatever there is.
    if (line.isEmpty())
        return made;
    return lineEnd < 0 ? line : line + QStringLiteral(" \u2026");
}

// Block formats come first, then insertions, then callouts, and the filter keeps this order. Each
// call makes new ids, so the ids of two catalogues can't be compared.
QList<SlashCommand> SlashCommandView::catalogue(const QDateTime &now)
{
    QList<SlashCommand> commands;
    for (const BlockFormat format : BlockFormat::allCases())
        commands.append({QUuid::createUuid(), format.title(), format.symbol(), QString(), format, format.searchKeywords(), std::nullopt});
    commands += insertionCommands(now);
    commands += calloutCommands();
    return commands;
}

const QList<SlashCommand> &SlashCommandView::all(const Clock &clock)
{
    // The first call through either overload fills this list, and later clocks are ignored. The
    // ids therefore stay the same for the life of the process, which lets rows be named after
    // them.
    static const QList<SlashCommand> commands = catalogue(clock.now());
    return commands;
}

const QList<SlashCommand> &SlashCommandView::all()
{
    return all(SystemClock::instance());
}

QList<SlashCommand> SlashCommandView::matches(const QString &partial)
{
    // Spaces inside the partial are kept, so "line break" matches the title "Line Break" as one
    // piece.
    const QString q = TextRules::trimmedHorizontally(partial).toLower();
    const QList<SlashCommand> &commands = all();
    // Only a shortcut: an empty string is contained in every title, so the loop would give the
    // same list.
    if (q.isEmpty())
        return commands;
    QList<SlashCommand> byTitle;
    QList<SlashCommand> byKeyword;
    for (const SlashCommand &command : commands) {
        if (command.title.toLower().contains(q)) {
            byTitle.append(command);
            // Keeps a title match out of the keyword list. For "date", "Today's Date" matches both
            // ways but is listed once.
            continue;
        }
        for (const QString &keyword : command.keywords) {
            if (keyword.toLower().contains(q)) {
                byKeyword.append(command);
                // One matching keyword is enough. Without the break, "mark" would add Highlight
                // twice, for "mark" and for "marker".
                break;
            }
        }
    }
    return byTitle + byKeyword;
}

std::optional<QString> SlashCommandView::countHint(qsizetype matchCount)
{
    // The limit belongs to the fixed "8" in the text below, so the two must change together: 8
    // matches give no hint, 9 give "8 of 9".
    if (matchCount < 9)
        return std::nullopt;
    return QStringLiteral("8 of %1").arg(matchCount);
}

QList<PopupHint> SlashCommandView::syntaxHint(const QList<SlashCommand> &matches, int highlightedIndex)
{
    // Covers an empty match list and a negative index too, so at() below stays within range.
    if (highlightedIndex < 0 || highlightedIndex >= matches.size())
        return {};
    const SlashCommand &command = matches.at(highlightedIndex);
    // The hint holds the same command twice: as its first line of source, and as a styled sample
    // turned into text formats.
    PopupHint hint{QStringLiteral("Makes"), command.syntaxPreview(), false, popupAttributed(SlashResultPreview::make(command.sampleText()))};
    return {hint};
}

PopupHint::Attributed popupAttributed(const AttributedString &sample)
{
    PopupHint::Attributed result{sample.string(), {}};
    for (qsizetype i = 0; i < sample.runCount(); ++i) {
        const AttributedString::Run run{sample.runStart(i), sample.runAttributes(i)};
        const qsizetype end = sample.runEnd(i);
        // Runs without attributes get no format, but their characters are still in the string set
        // above.
        if (run.attributes.isEmpty())
            continue;
        QTextCharFormat format;
        // Each property is set only when its attribute yields a value, so the others stay unset in
        // the format.
        if (const std::optional<Font> font = run.attributes.value(TextAttribute::font).font())
            format.setFont(font->qfont());
        if (const std::optional<Color> colour = run.attributes.value(TextAttribute::foregroundColor).color())
            format.setForeground(colour->resolved());
        if (const std::optional<Color> colour = run.attributes.value(TextAttribute::backgroundColor).color())
            format.setBackground(colour->resolved());
        // Any style number other than zero becomes a plain underline; a missing one counts as
        // zero.
        if (run.attributes.value(TextAttribute::underlineStyle).number().value_or(0) != 0)
            format.setFontUnderline(true);
        if (run.attributes.value(TextAttribute::strikethroughStyle).number().value_or(0) != 0)
            format.setFontStrikeOut(true);
        // A format range takes a start and a length, while the run gives a start and an end: 4 to
        // 9 becomes start 4, length 5.
        result.formats.append({int(run.start), int(end - run.start), format});
    }
    return result;
}

SlashCommandView::SlashCommandView(const QString &partial, int highlightedIndex, Choose onChoose, QWidget *parent)
    : QWidget(parent), m_partial(partial), m_highlightedIndex(highlightedIndex), m_onChoose(std::move(onChoose))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // Ties the view's size to the layout's size hint, so the popup grows and shrinks with its
    // matches and can't be resized from outside.
    box->setSizeConstraint(QLayout::SetFixedSize);
    rebuild();
}

void SlashCommandView::setPartial(const QString &partial)
{
    // A rebuild replaces all the row widgets, so an unchanged partial keeps the present ones.
    if (partial == m_partial)
        return;
    // The highlight is not reset, so after the list shrinks it may lie past the end until the
    // owner sets a new one.
    m_partial = partial;
    rebuild();
}

void SlashCommandView::setHighlightedIndex(int index)
{
    if (index == m_highlightedIndex)
        return;
    // Any index is stored. With one outside the matches, no row is drawn highlighted and the
    // "Makes" hint is left out.
    m_highlightedIndex = index;
    rebuild();
}

void SlashCommandView::rebuild()
{
    const QList<SlashCommand> found = matches(m_partial);
    QList<QWidget *> rowWidgets;
    // Empties only the list of pointers; the old row widgets are not deleted here.
    m_rows.clear();
    for (int i = 0; i < found.size(); ++i) {
        const SlashCommand command = found.at(i);
        auto *row = new CompletionPopupRow(command.symbol, command.title, i == m_highlightedIndex);
        row->setObjectName(command.id.toString());
        // The command is captured by value, so a click reports what the row showed. The guard is
        // checked before the callback is read, and an empty callback makes the click do nothing.
        QPointer<SlashCommandView> self(this);
        connect(row, &QAbstractButton::clicked, this, [self, command] {
            if (self && self->m_onChoose)
                self->m_onChoose(command);
        });
        m_rows.append(row);
        rowWidgets.append(row);
    }
    if (found.isEmpty()) {
        auto *note = new QLabel(QStringLiteral("No matching commands"));
        note->setTextFormat(Qt::PlainText);
        note->setFont(Font::systemFont(11.5).qfont());
        note->setContentsMargins(8, 6, 8, 6);
        QPalette palette = note->palette();
        palette.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
        note->setPalette(palette);
        // Held by a QPointer, which turns null by itself once the label is deleted.
        m_emptyNote = note;
        rowWidgets.append(note);
    }
    // The name width is this class's constant 250, which hides QWidget::width(). The chrome gets
    // the full number of matches.
    auto *chrome = new PopupMenuChrome(width, int(found.size()), m_highlightedIndex, syntaxHint(found, m_highlightedIndex),
                                       countHint(found.size()), rowWidgets, this);
    // Comes last, when the new chrome has all its rows. m_chrome still holds the old chrome here,
    // or null on the first build.
    PopupMenuChrome::swapIn(m_chrome, chrome, this);
}
