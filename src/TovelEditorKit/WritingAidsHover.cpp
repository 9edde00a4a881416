// The pointer over painted writing aids (the hover card) and their context-menu items.
#include "TovelEditorKit/WritingAidsController.h"

#include "Shared/UIComponents/MenuTitle.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/WritingAidHoverCard.h"
#include "TovelText/LayoutManager.h"

#include <QAction>

namespace {

// The switch has no default case; a value outside the listed ones falls through to an empty title.
QString hoverTitle(WritingAidCategory category)
{
    switch (category) {
    case WritingAidCategory::filler:
        return QStringLiteral("Filler");
    case WritingAidCategory::hedge:
        return QStringLiteral("Hedge");
    case WritingAidCategory::redundancy:
        return QStringLiteral("Redundancy");
    case WritingAidCategory::cliche:
        return QStringLiteral("Cliché");
    case WritingAidCategory::complexWord:
        return QStringLiteral("Complex word");
    case WritingAidCategory::passive:
        return QStringLiteral("Possible passive voice");
    case WritingAidCategory::adverb:
        return QStringLiteral("Adverb");
    case WritingAidCategory::repeatedWord:
        return QStringLiteral("Repeated word");
    case WritingAidCategory::longSentence:
        return QStringLiteral("Long sentence");
    case WritingAidCategory::veryLongSentence:
        return QStringLiteral("Very long sentence");
    case WritingAidCategory::custom:
        return QStringLiteral("Your pattern");
    }
    return {};
}

// A null sender, or one whose data holds no box, gives null, which the three menu actions test
// before doing anything.
std::shared_ptr<const WritingAidMarkBox> boxOf(const QAction *sender)
{
    return sender ? sender->data().value<SharedWritingAidMarkBox>() : nullptr;
}

} // namespace

void WritingAidsController::hideHoverCard()
{
    // Mark and card are cleared together, because mouseMoved() uses both to recognise a card that
    // is already showing.
    m_hoveredMark.reset();
    m_hoverCard->close();
}

bool WritingAidsController::isHoverCardVisible() const
{
    return m_hoverCard->panel() != nullptr;
}

QWidget *WritingAidsController::hoverCard() const
{
    return m_hoverCard->panel();
}

std::optional<qsizetype> WritingAidsController::characterIndex(QPointF viewportPoint) const
{
    LayoutManager *manager = m_textView ? m_textView->layoutManager() : nullptr;
    TextContainer *container = m_textView ? m_textView->textContainer() : nullptr;
    if (!manager || !container)
        return std::nullopt;
    // Two steps lead to the container's coordinates: from viewport to document, then back by the
    // container's origin.
    const QPointF point = m_textView->documentPoint(viewportPoint) - m_textView->textContainerOrigin();
    const qsizetype glyph = manager->glyphIndexForPoint(point, container);
    // This also covers a layout without glyphs, where even index 0 is out of range.
    if (glyph < 0 || glyph >= manager->numberOfGlyphs())
        return std::nullopt;
    // The glyph found need not lie under the point, so its box, grown by one unit on each side,
    // must contain it. A box from x 10 to 18 accepts 9 to 19, and a point further out counts as no
    // character.
    if (!manager->boundingRectForGlyphRange({glyph, 1}, container).adjusted(-1, -1, 1, 1).contains(point))
        return std::nullopt;
    return manager->characterIndexForGlyph(glyph);
}

// The lookup reads the painted attributes rather than m_marks, so a mark that is not painted, such
// as one in the caret's sentence, gets neither card nor menu. The word mark is asked for first;
// otherwise a tint over the same character would hide it.
std::shared_ptr<const WritingAidMarkBox> WritingAidsController::markBox(qsizetype characterIndex) const
{
    LayoutManager *manager = m_textView ? m_textView->layoutManager() : nullptr;
    if (!manager || characterIndex < 0 || characterIndex >= m_textView->string().size())
        return nullptr;
    if (auto box = manager->temporaryAttribute(EditorAttribute::writingAidMark, characterIndex).object<WritingAidMarkBox>())
        return box;
    return manager->temporaryAttribute(EditorAttribute::writingAidTint, characterIndex).object<WritingAidMarkBox>();
}

std::optional<WritingAidMark> WritingAidsController::mark(qsizetype characterIndex) const
{
    const auto box = markBox(characterIndex);
    return box ? std::optional<WritingAidMark>(box->mark()) : std::nullopt;
}

WritingAidHoverPresentation WritingAidsController::hoverPresentation(const WritingAidMark &mark)
{
    // Rhythm marks are told apart by key, not by category, so this test must come before the
    // category's title is looked up.
    if (mark.key == rhythmMarkKey)
        return {QStringLiteral("Sentence rhythm"), mark.reason};
    const QString title = hoverTitle(mark.category);
    if (mark.suggestion && !mark.suggestion->isEmpty())
        return {title, QStringLiteral("Try “") + *mark.suggestion + QStringLiteral("”")};
    // A reason that equals the title apart from case is dropped: the title “Adverb” with the
    // reason “adverb” gives an empty detail rather than the same word twice.
    return {title, mark.reason.compare(title, Qt::CaseInsensitive) == 0 ? QString() : mark.reason};
}

void WritingAidsController::mouseMoved(QPointF viewportPoint, QPointF globalPoint)
{
    if (!m_textView) {
        hideHoverCard();
        return;
    }
    if (isActive()) {
        const std::optional<qsizetype> index = characterIndex(viewportPoint);
        if (const auto box = index ? markBox(*index) : nullptr) {
            // While the pointer stays on the mark whose card is open, the card is left alone
            // instead of being shown again on every move.
            if (m_hoveredMark == box->mark() && isHoverCardVisible())
                return;
            m_hoverCard->show(hoverPresentation(box->mark()), hoverColour(*box), globalPoint, m_textView);
            m_hoveredMark = box->mark();
            return;
        }
    }
    hideHoverCard();
}

void WritingAidsController::mouseExited()
{
    hideHoverCard();
}

QList<QAction *> WritingAidsController::menuItems(QPointF viewportPoint, QWidget *parent)
{
    hideHoverCard();
    if (!isActive() || !m_textView)
        return {};
    const std::optional<qsizetype> index = characterIndex(viewportPoint);
    const auto box = index ? markBox(*index) : nullptr;
    if (!box)
        return {};
    return menuItems(box->mark(), parent);
}

QList<QAction *> WritingAidsController::menuItems(const WritingAidMark &mark, QWidget *parent)
{
    QList<QAction *> items;
    auto *reason = new QAction(MenuTitle::literal(mark.reason), parent);
    // Disabled, the reason serves as a heading above the actions and cannot be triggered.
    reason->setEnabled(false);
    items.append(reason);

    auto item = [&](const QString &title, void (WritingAidsController::*action)(const QAction *)) {
        auto *entry = new QAction(title, parent);
        // The new box carries the mark without a fill, as the actions read only the mark. Held by
        // the entry, it stays valid even if a repaint replaces the painted attributes while the
        // menu is open.
        entry->setData(QVariant::fromValue(SharedWritingAidMarkBox(WritingAidMarkBox::make(mark))));
        // The entry and the member pointer are captured by value, since the helper's parameters
        // are gone when the item is triggered. With the controller as context, the connection ends
        // with it.
        connect(entry, &QAction::triggered, this, [this, entry, action] { (this->*action)(entry); });
        items.append(entry);
    };
    item(QStringLiteral("Ignore Here"), &WritingAidsController::ignoreHere);
    // This entry needs a key to store, so marks with an empty key go without it, as do
    // sentence-level marks.
    if (!WritingAidCategories::isSentenceLevel(mark.category) && !mark.key.isEmpty())
        item(QStringLiteral("Always Ignore “") + MenuTitle::literal(mark.key) + QStringLiteral("”"), &WritingAidsController::alwaysIgnore);
    // Custom patterns get no such entry. For a rhythm mark the key, not the category, picks the
    // wording, matching the choice made in turnOff().
    if (mark.category != WritingAidCategory::custom) {
        item(mark.key == rhythmMarkKey ? QStringLiteral("Turn Off Sentence Rhythm")
                                       : QStringLiteral("Turn Off ") + WritingAidCategories::title(mark.category),
             &WritingAidsController::turnOff);
    }
    auto *separator = new QAction(parent);
    separator->setSeparator(true);
    items.append(separator);
    return items;
}

void WritingAidsController::ignoreHere(const QAction *sender)
{
    const auto box = boxOf(sender);
    if (!box || !m_textView)
        return;
    const WritingAidMark &mark = box->mark();
    const QString text = m_textView->string();
    // The text may have changed since the menu was built, so the range is checked before it is cut
    // out: a sentence at 40 to 60 is refused in a text of 50 characters.
    if (mark.sentenceRange.location < 0 || mark.sentenceRange.end() > text.size())
        return;
    sessionIgnores()[resolvedDocumentKey()].insert(ignoreKey(mark, mark.sentenceRange.of(text)));
    // The analysis itself is unaffected by the choice, so a repaint is enough and no new run is
    // scheduled.
    repaintAll();
}

void WritingAidsController::alwaysIgnore(const QAction *sender)
{
    const auto box = boxOf(sender);
    if (!box)
        return;
    settings.alwaysIgnore(box->mark().key, defaults());
    // Reading the options again lets refresh() start a new analysis if the stored key has changed
    // them.
    refresh();
}

void WritingAidsController::turnOff(const QAction *sender)
{
    const auto box = boxOf(sender);
    if (!box)
        return;
    const WritingAidMark &mark = box->mark();
    // Rhythm has a preference key of its own; going by the mark's category here would switch off
    // something else.
    if (mark.key == rhythmMarkKey)
        defaults().setValue(settings.rhythmKey(), false);
    else
        settings.set(mark.category, false, defaults());
    // If the preference change has already led to a refresh, this one finds the same options and
    // schedules no second analysis.
    refresh();
}
