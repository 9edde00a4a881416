#include "Shared/MermaidReading/MermaidFences.h"

#include "Shared/MermaidReading/Mermaid.h"
#include "Shared/MermaidReading/MermaidSVG.h"
#include "TovelCore/Support/TextRules.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

namespace {

// A line as the fence tests read it: a final carriage return (of a CR LF note) is not part of it,
// or no fence of such a note would ever close or name its language.
QStringView withoutReturn(const QString &line)
{
    QStringView view(line);
    return view.endsWith(u'\r') ? view.chopped(1) : view;
}

QString fenceText(const QString &line)
{
    return TextRules::trimmedHorizontally(withoutReturn(line));
}

struct Opening {
    QString fence;
    QString info;
};

std::optional<Opening> opening(const QString &line)
{
    const QString trimmed = fenceText(line);
    if (!trimmed.startsWith(u"```") && !trimmed.startsWith(u"~~~"))
        return std::nullopt;
    const QChar mark = trimmed.front();
    qsizetype run = 0;
    while (run < trimmed.size() && trimmed[run] == mark)
        ++run;
    return Opening{trimmed.left(run), trimmed.mid(run)};
}

bool closes(const QString &line, const QString &fence)
{
    const QString trimmed = fenceText(line);
    if (!trimmed.startsWith(fence))
        return false;
    return std::all_of(trimmed.cbegin(), trimmed.cend(), [&](QChar c) { return c == fence.front(); });
}

QString tokenStem()
{
    return QStringLiteral("MERMAIDDIAGRAMTOKEN");
}

QString token(int index)
{
    return tokenStem() + QString::number(index) + QLatin1Char('X');
}

} // namespace

QString MermaidFences::replace(const QString &markdown, const Transform &transform)
{
    if (!markdown.contains(QStringLiteral("mermaid"), Qt::CaseInsensitive))
        return markdown;
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    QStringList output;
    output.reserve(lines.size());
    int index = 0;
    qsizetype i = 0;
    while (i < lines.size()) {
        const std::optional<Opening> open = opening(lines[i]);
        if (!open) {
            output.append(lines[i]);
            ++i;
            continue;
        }
        qsizetype close = i + 1;
        while (close < lines.size() && !closes(lines[close], open->fence))
            ++close;
        const bool closed = close < lines.size();
        if (closed && Mermaid::isMermaid(open->info)) {
            QStringList body;
            for (qsizetype b = i + 1; b < close; ++b)
                body.append(withoutReturn(lines[b]).toString());
            if (std::optional<QString> replacement = transform(body.join(QLatin1Char('\n')), index)) {
                output.append(*replacement);
                ++index;
                i = close + 1;
                continue;
            }
        }
        const qsizetype end = closed ? close + 1 : lines.size();
        for (; i < end; ++i)
            output.append(lines[i]);
    }
    return output.join(QLatin1Char('\n'));
}

std::pair<QString, QHash<QString, QString>> MermaidFences::tokenised(const QString &markdown, const MermaidStyle &style,
                                                                     const QString &figureClass)
{
    QHash<QString, QString> figures;
    const QString text = replace(markdown, [&](const QString &body, int index) -> std::optional<QString> {
        const std::optional<MermaidScene> scene = Mermaid::scene(body, style);
        if (!scene)
            return std::nullopt;
        figures.insert(QStringLiteral("<p>") + token(index) + QStringLiteral("</p>"),
                       QStringLiteral("<figure class=\"") + MermaidSVG::escaped(figureClass) + QStringLiteral("\">") + scene->svg(style)
                           + QStringLiteral("</figure>"));
        // A paragraph of its own: a bare token line next to paragraph text would join that
        // paragraph, and its figure would never be found.
        return QLatin1Char('\n') + token(index) + QLatin1Char('\n');
    });
    return {text, figures};
}

QString MermaidFences::substitute(const QHash<QString, QString> &figures, const QString &html)
{
    const QString prefix = QStringLiteral("<p>") + tokenStem();
    const bool allTokens = std::all_of(figures.keyBegin(), figures.keyEnd(), [&](const QString &key) {
        return key.startsWith(prefix) && key.endsWith(QStringLiteral("X</p>"));
    });
    if (!allTokens) {
        QString result = html;
        for (auto figure = figures.cbegin(); figure != figures.cend(); ++figure)
            result.replace(figure.key(), figure.value());
        return result;
    }
    // One pass over the document instead of one per figure: every key is a token paragraph, so
    // each place where one could stand starts with the same text.
    QString result;
    qsizetype done = 0;
    for (qsizetype at = html.indexOf(prefix); at >= 0; at = html.indexOf(prefix, at)) {
        const qsizetype close = html.indexOf(QStringLiteral("</p>"), at + prefix.size());
        const auto figure = close < 0 ? figures.cend() : figures.constFind(html.mid(at, close + 4 - at));
        if (figure == figures.cend()) {
            at += prefix.size();
            continue;
        }
        if (result.isEmpty())
            result.reserve(html.size() + html.size() / 4);
        result += QStringView(html).mid(done, at - done);
        result += figure.value();
        done = at = close + 4;
    }
    if (done == 0)
        return html;
    result += QStringView(html).mid(done);
    return result;
}

QString MermaidFences::pictures(const QString &markdown, const QString &folder, const MermaidStyle &style)
{
    return replace(markdown, [&](const QString &body, int index) -> std::optional<QString> {
        const std::optional<MermaidScene> scene = Mermaid::scene(body, style);
        if (!scene)
            return std::nullopt;
        const std::optional<QByteArray> png = scene->png(style, 3);
        if (!png || png->isEmpty())
            return std::nullopt;
        const QString name = QStringLiteral("mermaid-diagram-%1.png").arg(index);
        try {
            FileAccess::writeAtomically(QDir(folder).filePath(name), *png);
        } catch (const FileError &) {
            return std::nullopt;
        }
        return QStringLiteral("![](") + name + QLatin1Char(')');
    });
}
