// Link text attributes and continuous spell checking.
#include "TovelText/TextView.h"

#include "TovelCore/Support/CheckedLineLength.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/SpellChecker.h"
#include "TovelText/SpellingUnderline.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>

namespace {

const Color &misspellingColor()
{
    static const Color red(QColor(255, 59, 48));
    return red;
}

constexpr int misspellingStyle = UnderlineStyle::single | UnderlineStyle::patternWave;

// Until its dictionary is in, a checker finds nothing. Once it is, the view takes the checker
// again, unless it has another by then: that checks the whole text, what the view shows at once.
void recheckOnceLoaded(TextView *view, const std::shared_ptr<SpellChecker> &checker)
{
    if (checker->isReady())
        return;
    checker->whenReady(view, [view, loading = std::weak_ptr<SpellChecker>(checker)] {
        if (const std::shared_ptr<SpellChecker> loaded = loading.lock(); loaded && loaded == view->spellChecker())
            view->setSpellChecker(loaded);
    });
}

} // namespace

void TextView::setLinkTextAttributes(const TextAttributes &attributes)
{
    m_linkTextAttributes = attributes;
    if (LayoutManager *manager = layoutManager())
        manager->setLinkForegroundColor(attributes.value(TextAttribute::foregroundColor).color());
    // The pointer changes over links only while the view hears of moves without a button.
    viewport()->setMouseTracking(attributes.contains(TextAttribute::cursor));
}

void TextView::updatePointerShape(QPointF viewportPoint)
{
    const std::optional<double> shape = m_linkTextAttributes.value(TextAttribute::cursor).number();
    LayoutManager *manager = layoutManager();
    TextStorage *storage = textStorage();
    if (!shape || !manager || !storage || storage->length() == 0)
        return;
    const QPointF point = documentPoint(viewportPoint);
    const qsizetype character = manager->characterIndexForPoint(point - textContainerOrigin(), m_container);
    bool overLink = false;
    if (character >= 0 && character < storage->length() && storage->attribute(TextAttribute::link, character).isValid()) {
        const QRectF box = manager->boundingRectForGlyphRange({character, 1}, m_container).translated(textContainerOrigin());
        overLink = box.contains(point);
    }
    viewport()->setCursor(overLink ? Qt::CursorShape(int(*shape)) : Qt::IBeamCursor);
}

std::shared_ptr<SpellChecker> TextView::spellChecker() const
{
    if (!m_spellChecker)
        m_spellChecker = SpellChecker::shared();
    return m_spellChecker;
}

void TextView::setSpellChecker(std::shared_ptr<SpellChecker> checker)
{
    m_spellChecker = std::move(checker);
    if (m_spellChecking && textStorage()) {
        checkSpelling({0, textStorage()->length()});
        recheckOnceLoaded(this, spellChecker());
    }
}

void TextView::setContinuousSpellCheckingEnabled(bool enabled)
{
    if (m_spellChecking == enabled)
        return;
    m_spellChecking = enabled;
    TextStorage *storage = textStorage();
    LayoutManager *manager = layoutManager();
    if (!storage || !manager)
        return;
    if (enabled) {
        checkSpelling({0, storage->length()});
        recheckOnceLoaded(this, spellChecker());
        m_spellingConnections.append(connect(storage, &TextStorage::didProcessEditing, this, [this, storage] {
            if (storage->editedMask() & TextStorage::editedCharacters) {
                const TextRange edited = storage->editedRange();
                m_uncheckedSpelling = m_uncheckedSpelling ? m_uncheckedSpelling->united(edited) : edited;
                m_uncheckedBacklog.edited(edited.location, edited.length - storage->changeInLength(), edited.length);
            }
        }));
        m_spellingConnections.append(connect(manager, &LayoutManager::layoutInvalidated, this, [this] {
            // One character more: an edit that ends in a line feed moved the rest of its line,
            // marks and all, onto a line of its own.
            if (const std::optional<TextRange> edited = std::exchange(m_uncheckedSpelling, std::nullopt))
                checkSpelling(TextRange{edited->location, edited->length + 1});
        }));
    } else {
        for (const QMetaObject::Connection &connection : std::exchange(m_spellingConnections, {}))
            disconnect(connection);
        m_uncheckedSpelling.reset();
        m_uncheckedBacklog.clear();
        m_spellingSliceTimer.stop();
        manager->removeTemporaryAttribute(TextAttribute::spellingUnderlineStyle, {0, storage->length()});
        manager->removeTemporaryAttribute(TextAttribute::spellingUnderlineColor, {0, storage->length()});
    }
}

void TextView::checkSpelling(TextRange range)
{
    TextStorage *storage = textStorage();
    LayoutManager *manager = layoutManager();
    if (!storage || !manager)
        return;
    const QString &text = storage->string();
    // Nothing to check, and finding the ends of such a line would read all of it on every key.
    if (CheckedLineLength::editedWithinLongLine(text, range))
        return;
    const TextRange paragraphs = TextLines::paragraphRange(text, range.clamped(text.size()));
    if (paragraphs.length < spellingSlices.from) {
        checkSpellingNow(paragraphs);
        return;
    }
    // A note set or pasted whole: what the view shows now, and what lies around the caret and the
    // first line shown (where the view stands before it is laid out), the rest later.
    m_uncheckedBacklog.add(paragraphs);
    const qsizetype around = spellingSlices.from / 4;
    const qsizetype top = std::max<qsizetype>(0, m_scrollAnchor);
    const qsizetype caret = selectedRange().location;
    for (const TextRange &near : {TextRange::fromBounds(std::max<qsizetype>(0, top - around / 4), top + around),
                                  TextRange::fromBounds(std::max<qsizetype>(0, caret - around / 4), caret + around)}) {
        const std::optional<TextRange> clamped = near.intersection(paragraphs);
        if (!clamped || clamped->isEmpty())
            continue;
        const TextRange whole = TextLines::paragraphRange(text, *clamped);
        checkSpellingNow(whole);
        m_uncheckedBacklog.remove(whole);
    }
    if (!m_uncheckedBacklog.isEmpty())
        m_spellingSliceTimer.start(0, this);
}

void TextView::checkSpellingNow(TextRange paragraphs)
{
    LayoutManager *manager = layoutManager();
    const QString &text = textStorage()->string();
    // Paragraph by paragraph, passing over those longer than the checked length.
    QList<AttributedString::Span> styles;
    QList<AttributedString::Span> colors;
    for (qsizetype at = paragraphs.location; at < paragraphs.end();) {
        const TextRange paragraph = TextLines::paragraphRange(text, at);
        at = std::max(paragraph.end(), at + 1);
        if (CheckedLineLength::holdsLongLine(text, paragraph))
            continue;
        for (const TextRange &word : spellChecker()->misspelledWords(text, paragraph)) {
            styles.append({word, misspellingStyle});
            colors.append({word, misspellingColor()});
        }
    }
    // The old marks go and the new ones come in one pass over the marks' runs: a mark laid on by
    // itself would shift every run after it, which in a long note costs more than the check.
    manager->addTemporaryAttributeSpans({{TextAttribute::spellingUnderlineStyle, styles}, {TextAttribute::spellingUnderlineColor, colors}},
                                        {paragraphs});
}

TextRange TextView::visibleCharacters()
{
    LayoutManager *manager = layoutManager();
    if (!manager)
        return {};
    const TextRange glyphs = manager->glyphRangeForBoundingRect(visibleDocumentRect().translated(-textContainerOrigin()), m_container);
    return manager->characterRangeForGlyphRange(glyphs);
}

void TextView::checkSpellingSlice()
{
    TextStorage *storage = textStorage();
    if (!m_spellChecking || !storage || !layoutManager() || m_uncheckedBacklog.isEmpty())
        return;
    const QString &text = storage->string();
    QElapsedTimer spent;
    spent.start();
    // What the view reached since is checked first; then the rest in text order, from the view on.
    const TextRange shown = visibleCharacters();
    const qsizetype step = std::max<qsizetype>(1, spellingSlices.step);
    do {
        TextRange next = *m_uncheckedBacklog.next(shown.location);
        for (const TextRange &waiting : m_uncheckedBacklog.ranges()) {
            if (waiting.location >= shown.end())
                break;
            if (const std::optional<TextRange> reached = waiting.intersection(shown); reached && !reached->isEmpty()) {
                next = *reached;
                break;
            }
        }
        next = next.clamped(text.size());
        const TextRange whole = TextLines::paragraphRange(text, TextRange{next.location, std::min<qsizetype>(next.length, step)});
        if (!whole.isEmpty())
            checkSpellingNow(whole);
        m_uncheckedBacklog.remove(whole.isEmpty() ? next : whole);
    } while (!m_uncheckedBacklog.isEmpty() && spent.elapsed() < spellingSlices.milliseconds);
    if (!m_uncheckedBacklog.isEmpty())
        m_spellingSliceTimer.start(0, this);
}

void TextView::checkSpellingOfDocument()
{
    // Asked before the dictionary is in, the answer waits for it rather than saying "nothing".
    if (const std::shared_ptr<SpellChecker> checker = spellChecker(); !checker->isReady()) {
        checker->whenReady(this, [this] { checkSpellingOfDocument(); });
        return;
    }
    const QString &text = string();
    const QList<TextRange> words = spellChecker()->misspelledWords(text, {0, text.size()});
    if (words.isEmpty()) {
        QApplication::beep();
        return;
    }
    const qsizetype after = selectedRange().end();
    auto next = std::find_if(words.cbegin(), words.cend(), [after](const TextRange &word) { return word.location >= after; });
    const TextRange word = next != words.cend() ? *next : words.first();
    setSelectedRange(word);
    scrollRangeToVisible(word);
}
