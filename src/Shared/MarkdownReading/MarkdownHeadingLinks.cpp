/*
 * Resolves links that point inside a note. open() sends a URL not written as a bare fragment to
 * the fallback and stops there; otherwise it fetches the placed blocks, lets destination() pick
 * one, then stores and announces a request. destination() keeps no state, so its answer rests on
 * the URL and the list alone.
 */
#include "MarkdownHeadingLinks.h"

#include <QHash>
#include <QSet>

MarkdownHeadingLinks::MarkdownHeadingLinks(QObject *parent) : QObject(parent) {}

void MarkdownHeadingLinks::open(const QUrl &url, const BlocksProvider &blocks, const Fallback &fallback)
{
    if (!url.toString().startsWith(u'#')) {
        if (fallback)
            fallback(url);
        return;
    }
    const std::optional<int> block = destination(url, blocks ? blocks() : QList<MarkdownRenderer::PlacedBlock>());
    // A fragment that names nothing leaves the previous request in place and emits no signal.
    if (!block)
        return;
    // Stored before the signal goes out, so a slot that reads request() finds the value it was
    // sent.
    m_request = Request{*block, QUuid::createUuid()};
    emit requestChanged(*m_request);
}

std::optional<int> MarkdownHeadingLinks::destination(const QUrl &url, const QList<MarkdownRenderer::PlacedBlock> &blocks)
{
    const QString written = url.toString();
    if (!written.startsWith(u'#'))
        return std::nullopt;
    const QString fragment = url.fragment(QUrl::FullyDecoded);
    if (fragment.isEmpty())
        return std::nullopt;

    // An anchor given by an "id" beats one given by a "name" anywhere in the note.
    for (const bool legacy : {false, true}) {
        for (const MarkdownRenderer::PlacedBlock &placed : blocks) {
            for (const MarkdownRenderer::AnchorTarget &anchor : placed.anchors) {
                if (anchor.legacy == legacy && anchor.name == fragment)
                    return placed.id;
            }
        }
    }

    // Slugs are lower case, so this match ignores the case of the link, while the anchor match
    // above is exact.
    const QString wanted = fragment.toLower();
    QSet<QString> used;
    QHash<QString, int> counts;
    for (const MarkdownRenderer::PlacedBlock &placed : blocks) {
        const auto *heading = placed.block.as<MarkdownRenderer::Blocks::Heading>();
        if (!heading)
            continue;
        const QString base = slug(heading->text.string());
        // Headings "Intro 1", "Intro", "Intro" give intro-1, intro and intro-2: the third starts
        // at n = 1, finds intro-1 taken and moves on. The numbers depend on counting from the top
        // of the note, so headings that do not match must still be recorded.
        int n = counts.value(base, 0);
        QString candidate = n >= 1 ? base + u'-' + QString::number(n) : base;
        while (used.contains(candidate)) {
            ++n;
            candidate = base + u'-' + QString::number(n);
        }
        used.insert(candidate);
        counts.insert(base, n + 1);
        if (candidate == wanted)
            return placed.id;
    }
    return std::nullopt;
}

QString MarkdownHeadingLinks::slug(const QString &heading)
{
    const QString lowered = heading.trimmed().toLower();
    QString slug;
    slug.reserve(lowered.size());
    // By code point, so that letters outside the basic plane stay whole.
    for (const char32_t scalar : lowered.toUcs4()) {
        if (QChar::isSpace(scalar)) {
            slug.append(u'-');
            continue;
        }
        const QChar::Category category = QChar::category(scalar);
        const bool letter = category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other;
        // "What's New?" becomes whats-new, since the apostrophe and the question mark fall in no
        // kept category. Two spaces in a row give two hyphens.
        const bool kept = letter || category == QChar::Number_DecimalDigit || category == QChar::Mark_NonSpacing
                          || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing
                          || scalar == U'-' || scalar == U'_';
        if (kept)
            slug.append(QString::fromUcs4(&scalar, 1));
    }
    return slug;
}
