/*
 * Keeps a query, its options and the list of matches for one text, and steps through, highlights
 * and replaces them. Changes to the query, options, scope or text lead to recompute(), which
 * searches again, picks the current index and paints through reveal(); it yields matches only
 * while the bar is showing. With the bar hidden, finding selects a match in the view instead and
 * lights it briefly. Two observers follow the text view: one moves the In Selection scope with
 * each edit of characters, the other searches again after a change. State changes are announced by
 * signals.
 */
#include "TovelEditorKit/FindReplaceSession.h"

#include "TovelCore/Editing/MinimalEdit.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/EditorEditing.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextAttributes.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QApplication>
#include <QPalette>
#include <QTimer>

namespace {

// Strength of the highlight colour: the first for every match, the second for the current one,
// which is painted on top.
constexpr qreal washAlpha = 0.22;
constexpr qreal currentAlpha = 0.45;
// How long the found match stays lit when the bar is hidden.
constexpr int indicatorMs = 600;

// Hidden marks are the Markdown syntax that live preview hides: a search never lands inside them.
bool touchesHiddenText(TextRange match, const TextStorage *storage)
{
    // A match that ends past the storage cannot be looked up, so it counts as not hidden.
    if (!storage || match.isEmpty() || match.end() > storage->length())
        return false;
    // One hidden character is enough. If the marks of **bold** are hidden, a match for "d*" takes
    // in the first closing mark and is dropped, while "bold" stays.
    bool hidden = false;
    storage->enumerateAttribute(EditorAttribute::tovelHiddenMarker, match, [&](const AttributeValue &value, TextRange, bool &stop) {
        if (value.isValid()) {
            hidden = true;
            stop = true;
        }
    });
    return hidden;
}

// Wraps round: for matches at 3, 10 and 20, position 11 gives 2 and position 25 gives 0. An empty
// list also gives 0, so callers must check the list before using the index.
qsizetype firstAtOrAfter(const QList<TextRange> &matches, qsizetype position)
{
    for (qsizetype i = 0; i < matches.size(); ++i) {
        if (matches.at(i).location >= position)
            return i;
    }
    return 0;
}

} // namespace

// The colour and the beep are defaults that can be replaced later; sound() accepts an empty
// `beep`.
FindReplaceSession::FindReplaceSession(QObject *parent)
    : QObject(parent), highlightColour(QApplication::palette().color(QPalette::Highlight)), beep([] { QApplication::beep(); })
{
}

FindReplaceSession::~FindReplaceSession()
{
    // Qt would cut these connections itself, but only in QObject's destructor, after the members
    // are gone. Cutting them here keeps the handlers off a half-destroyed session.
    disconnect(m_editObserver);
    disconnect(m_storageObserver);
}

// -- Properties -------------------------------------------------------------------------------

void FindReplaceSession::setShowsReplace(bool shows)
{
    if (m_showsReplace == shows)
        return;
    m_showsReplace = shows;
    emit showsReplaceChanged(shows);
}

void FindReplaceSession::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged(query);
    // While the query is typed, the current match is the first at or after the start of the
    // selection, so the search does not drift as letters are added.
    recompute(true, std::nullopt);
}

// The replacement does not affect what matches, so there is no new search.
void FindReplaceSession::setReplacement(const QString &replacement)
{
    if (m_replacement == replacement)
        return;
    m_replacement = replacement;
    emit replacementChanged(replacement);
}

void FindReplaceSession::setOptions(const FindOptions &options)
{
    if (m_options == options)
        return;
    m_options = options;
    emit optionsChanged();
    // Keeps the current index where it still fits, instead of going back to the caret.
    recompute(false, std::nullopt);
}

void FindReplaceSession::setInSelection(bool on)
{
    if (m_inSelection == on)
        return;
    m_inSelection = on;
    // The selection is captured once, when the option is turned on. Later caret moves do not
    // change the scope; edits do, through moveScope(). Without a view the scope is empty and
    // nothing matches.
    if (on)
        m_scope = m_textView ? m_textView->selectedRange() : TextRange{0, 0};
    else
        m_scope.reset();
    emit inSelectionChanged(on);
    recompute(false, std::nullopt);
}

void FindReplaceSession::setCanReplace(bool can)
{
    if (m_canReplace == can)
        return;
    m_canReplace = can;
    emit canReplaceChanged(can);
}

void FindReplaceSession::setTextView(TextView *view)
{
    if (m_textView == view)
        return;
    m_textView = view;
    // Must follow the assignment, since it connects to whatever m_textView now is.
    observeEdits();
    if (m_isShowing)
        recompute(false, std::nullopt);
}

void FindReplaceSession::setText(const QString &text)
{
    m_text = text;
    // The plain text is searched only when there is no view; with one, the view's own string
    // counts.
    if (m_isShowing && !m_textView)
        recompute(false, std::nullopt);
}

void FindReplaceSession::setShowing(bool showing)
{
    if (m_isShowing == showing)
        return;
    m_isShowing = showing;
    emit isShowingChanged(showing);
}

void FindReplaceSession::requestFocus()
{
    // A counter rather than a flag, so that asking again while the bar is already open still emits
    // a signal.
    ++m_focusRequest;
    emit focusRequestChanged(m_focusRequest);
}

void FindReplaceSession::setMatches(const QList<TextRange> &matches)
{
    if (m_matches == matches)
        return;
    m_matches = matches;
    emit matchesChanged();
}

void FindReplaceSession::setIndex(int index)
{
    if (m_index == index)
        return;
    m_index = index;
    emit indexChanged(index);
}

// The two reasons for a failed search. recompute() sets at most one of them, and clears both once
// a search succeeds.
void FindReplaceSession::setFailureFlags(bool invalid, bool exceeded)
{
    if (m_isInvalidPattern != invalid) {
        m_isInvalidPattern = invalid;
        emit isInvalidPatternChanged(invalid);
    }
    if (m_searchLimitExceeded != exceeded) {
        m_searchLimitExceeded = exceeded;
        emit searchLimitExceededChanged(exceeded);
    }
}

// -- Showing ----------------------------------------------------------------------------------

void FindReplaceSession::show(bool replacing)
{
    if (replacing)
        setShowsReplace(true);
    // Has to come before recompute(), which finds nothing while the bar is hidden.
    setShowing(true);
    requestFocus();
    recompute(true, std::nullopt);
}

void FindReplaceSession::toggle()
{
    if (m_isShowing) {
        hide();
        return;
    }
    setShowing(true);
    requestFocus();
    recompute(true, std::nullopt);
}

void FindReplaceSession::hide()
{
    hideAndReturnFocus();
}

void FindReplaceSession::hideAndReturnFocus()
{
    // The flag goes first, so that a text change from here on starts no search; then the
    // highlights are cleared. The focus returns only if the view's window is visible.
    setShowing(false);
    reveal(std::nullopt, {});
    if (m_textView && m_textView->window()->isVisible())
        m_textView->setFocus(Qt::OtherFocusReason);
}

// -- Matching ---------------------------------------------------------------------------------

QString FindReplaceSession::searchedText() const
{
    return m_textView ? m_textView->string() : m_text;
}

std::optional<TextRange> FindReplaceSession::searchRange() const
{
    if (!m_inSelection)
        return std::nullopt;
    // In-selection without a scope matches nothing.
    return m_scope.value_or(TextRange{0, 0});
}

// Chooses the current match in order of priority: the first at or after `after`, else the first at
// or after the caret when `fromCaret` is set, else the old index, clamped. With old index 4 and
// three matches left, the last rule gives 2.
void FindReplaceSession::recompute(bool fromCaret, std::optional<qsizetype> after)
{
    if (!m_isShowing || m_query.isEmpty()) {
        setMatches({});
        setIndex(0);
        setFailureFlags(false, false);
        if (m_isShowing)
            reveal(std::nullopt, {});
        return;
    }
    const QString text = searchedText();
    const FindEngine::MatchesResult result = FindEngine::matches(m_query, text, m_options, searchRange());
    // A failure empties the list, which makes revealCurrent() below erase the earlier highlights.
    if (const auto *failure = std::get_if<FindEngine::Failure>(&result)) {
        setFailureFlags(*failure == FindEngine::Failure::invalidPattern, *failure == FindEngine::Failure::limitExceeded);
        setMatches({});
        setIndex(0);
        revealCurrent();
        return;
    }
    setFailureFlags(false, false);
    const TextStorage *storage = m_textView ? m_textView->textStorage() : nullptr;
    QList<TextRange> kept;
    for (const TextRange &match : std::get<QList<TextRange>>(result)) {
        if (!touchesHiddenText(match, storage))
            kept.append(match);
    }
    int index = 0;
    if (after)
        index = int(firstAtOrAfter(kept, *after));
    else if (fromCaret && m_textView)
        index = int(firstAtOrAfter(kept, m_textView->selectedRange().location));
    else
        index = kept.isEmpty() ? 0 : std::clamp(m_index, 0, int(kept.size()) - 1);
    setMatches(kept);
    setIndex(index);
    // Runs last because it reads both the list and the index set just before.
    revealCurrent();
}

void FindReplaceSession::step(int delta)
{
    if (m_matches.isEmpty())
        return;
    const int count = int(m_matches.size());
    // The remainder in C++ keeps the sign, hence the added count: with 5 matches, going back from
    // 0 gives (-1 + 5) % 5 = 4, and going on from 4 gives 0.
    setIndex(((m_index + delta) % count + count) % count);
    revealCurrent();
}

void FindReplaceSession::findNext()
{
    if (m_isShowing)
        next();
    else
        selectMatch(true);
}

void FindReplaceSession::findPrevious()
{
    if (m_isShowing)
        previous();
    else
        selectMatch(false);
}

void FindReplaceSession::sound()
{
    if (beep)
        beep();
}

void FindReplaceSession::selectMatch(bool forward)
{
    if (!m_textView || m_query.isEmpty()) {
        sound();
        return;
    }
    // Searches afresh, because m_matches follows the text only while the bar is showing.
    const FindEngine::MatchesResult result = FindEngine::matches(m_query, m_textView->string(), m_options);
    const auto *found = std::get_if<QList<TextRange>>(&result);
    if (!found || found->isEmpty()) {
        sound();
        return;
    }
    const TextRange selection = m_textView->selectedRange();
    // Starts from the wrapped result, which the loops replace if a match lies ahead. With matches
    // at 2 to 5 and 10 to 13 and the second one selected, forward finds none from 13 on and
    // returns to the first; backward takes the last that ends by 10, again the first.
    TextRange target = forward ? found->first() : found->last();
    if (forward) {
        for (const TextRange &match : *found) {
            if (match.location >= selection.end()) {
                target = match;
                break;
            }
        }
    } else {
        for (qsizetype i = found->size() - 1; i >= 0; --i) {
            if (found->at(i).end() <= selection.location) {
                target = found->at(i);
                break;
            }
        }
    }
    m_textView->setSelectedRange(target);
    m_textView->scrollRangeToVisible(target);

    // Our stand-in for the platform's find indicator: the match flashes once.
    LayoutManager *manager = m_textView->layoutManager();
    if (!manager)
        return;
    manager->addTemporaryAttribute(TextAttribute::backgroundColor, highlightColour.withAlpha(currentAlpha), target);
    // The view is the timer's context, so the callback is dropped if the view is destroyed; the
    // session may go earlier and is held by a weak pointer.
    QTimer::singleShot(indicatorMs, m_textView, [view = m_textView, session = QPointer<FindReplaceSession>(this), target] {
        if (!view || !view->layoutManager())
            return;
        if (session && session->m_isShowing) {
            // The bar took over meanwhile: its highlights stand.
            session->revealCurrent();
            return;
        }
        // The text may have become shorter in the meantime, so the range is cut to its present
        // length.
        view->layoutManager()->removeTemporaryAttribute(TextAttribute::backgroundColor, target.clamped(view->string().size()));
    });
}

void FindReplaceSession::useSelectionForFind()
{
    if (!m_textView)
        return;
    const TextRange selection = m_textView->selectedRange();
    if (selection.isEmpty())
        return;
    const QString selected = selection.of(m_textView->string());
    // With regular expressions on, the selection is escaped, so that a selected "a.b" is looked
    // for as those characters and not as a pattern.
    setQuery(m_options.regex ? FindEngine::escapedPattern(selected) : selected);
}

// -- Replacing --------------------------------------------------------------------------------

void FindReplaceSession::replace()
{
    // The index check is needed because an empty list has index 0, which would be out of range for
    // at() below.
    if (!m_canReplace || m_isInvalidPattern || !m_textView || !m_textView->isEditable() || m_index < 0 || m_index >= m_matches.size())
        return;
    const TextRange range = m_matches.at(m_index);
    const QString replaced = FindEngine::replacement(range, m_textView->string(), m_query, m_replacement, m_options);
    const qsizetype end = range.location + replaced.size();
    const EditorEdit edit{range, replaced, {end, 0}};
    // Continues from the end of the inserted text, so that it is not offered again. Replacing the
    // first "a" of "a a" with "aa" gives "aa a" and end 2; the matches are at 0, 1 and 3, and the
    // one at 3 becomes current.
    if (EditorEditing::apply(*m_textView, edit, QStringLiteral("Replace"), true))
        recompute(false, end);
}

void FindReplaceSession::replaceAll()
{
    if (!m_canReplace || m_isInvalidPattern || !m_textView || !m_textView->isEditable() || m_query.isEmpty())
        return;
    const QString text = m_textView->string();
    const FindEngine::ReplaceAllOutcome outcome = FindEngine::replacingAll(m_query, m_replacement, text, m_options, searchRange());
    const auto *result = std::get_if<FindEngine::ReplaceAllResult>(&outcome);
    if (!result || result->count < 1)
        return;
    // The whole result is reduced to the span that differs and applied as one edit. Text that
    // comes out the same makes no edit at all.
    const MinimalEdit::Change change = MinimalEdit::change(text, result->text);
    if (change.isEmpty())
        return;
    const qsizetype newLength = result->text.size();
    TextRange selection;
    // Read before the edit, which moves m_scope itself. A scope of 20 characters whose text grows
    // by 6 is selected as 26; without a scope the caret stays where it was, or goes to the new end
    // if the text is now shorter.
    if (m_scope)
        selection = {m_scope->location, std::max<qsizetype>(0, m_scope->length + (newLength - text.size()))};
    else
        selection = {std::min(m_textView->selectedRange().location, newLength), 0};
    const EditorEdit edit{change.range, change.replacement, selection};
    if (EditorEditing::apply(*m_textView, edit, QStringLiteral("Replace All"), true))
        recompute(false, std::nullopt);
}

// -- Actions ----------------------------------------------------------------------------------

bool FindReplaceSession::perform(Action action)
{
    switch (action) {
    case Action::showReplaceInterface:
        setShowsReplace(true);
        [[fallthrough]];
    case Action::showFindInterface:
        setShowing(true);
        requestFocus();
        recompute(true, std::nullopt);
        return true;
    case Action::nextMatch:
        findNext();
        return true;
    case Action::previousMatch:
        findPrevious();
        return true;
    case Action::replaceAll:
        replaceAll();
        return true;
    case Action::replace:
    // Both do the same, because replace() already moves on to the following match.
    case Action::replaceAndFind:
        replace();
        return true;
    case Action::setSearchString:
        useSelectionForFind();
        return true;
    case Action::replaceAllInSelection:
        // Takes the current selection as the scope only if the option was off; otherwise the
        // earlier scope stands. The option remains on afterwards.
        setInSelection(true);
        replaceAll();
        return true;
    case Action::hideFindInterface:
    case Action::hideReplaceInterface:
        hideAndReturnFocus();
        return true;
    case Action::selectAll:
    case Action::selectAllInSelection:
        // False tells the caller that the action was not handled.
        return false;
    }
    return false;
}

std::optional<FindReplaceSession::Action> FindReplaceSession::action(const QVariant &sender)
{
    QVariant tag;
    // Only integers count as a tag by themselves. A string such as "1" is turned away here,
    // although QVariant could convert it.
    switch (sender.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        tag = sender;
        break;
    default:
        // For an object the number comes from its "tag" property; a null pointer or an object
        // without one leaves `tag` invalid.
        if (sender.metaType().flags() & QMetaType::PointerToQObject) {
            if (const QObject *object = sender.value<QObject *>())
                tag = object->property("tag");
        }
        break;
    }
    bool ok = false;
    const int number = tag.toInt(&ok);
    // Relies on these two enumerators having the lowest and highest values; the cast below makes
    // no further check.
    if (!tag.isValid() || !ok || number < int(Action::showFindInterface) || number > int(Action::hideReplaceInterface))
        return std::nullopt;
    return Action(number);
}

QString FindReplaceSession::summary() const
{
    // The order matters: after a failure the list is empty too, so the failures must be tested
    // before "None". An empty scope is likewise named before it would read as no match.
    if (m_searchLimitExceeded)
        return QStringLiteral("Search too complex");
    if (m_isInvalidPattern)
        return QStringLiteral("Invalid pattern");
    if (m_query.isEmpty())
        return {};
    if (m_inSelection && (!m_scope || m_scope->isEmpty()))
        return QStringLiteral("No selection");
    if (m_matches.isEmpty())
        return QStringLiteral("None");
    return QStringLiteral("%1 of %2").arg(m_index + 1).arg(m_matches.size());
}

// -- Highlights -------------------------------------------------------------------------------

void FindReplaceSession::revealCurrent()
{
    if (m_index >= 0 && m_index < m_matches.size())
        reveal(m_matches.at(m_index), m_matches);
    else
        reveal(std::nullopt, {});
}

void FindReplaceSession::reveal(std::optional<TextRange> current, const QList<TextRange> &all)
{
    // Clearing is passed on once and then skipped until something has been painted again, which
    // spares the view needless work.
    if (!current && all.isEmpty() && !m_painted)
        return;
    m_painted = current || !all.isEmpty();
    // A callback takes over the painting completely; the text view is then left untouched.
    if (onReveal) {
        onReveal(current, all);
        return;
    }
    if (m_textView && m_textView->layoutManager())
        FindHighlights::show(current, all, *m_textView, highlightColour);
}

// -- Following edits --------------------------------------------------------------------------

void FindReplaceSession::observeEdits()
{
    // Drops the connections to the previous view first, so that its edits no longer reach this
    // session.
    disconnect(m_editObserver);
    disconnect(m_storageObserver);
    if (!m_textView)
        return;
    if (TextStorage *storage = m_textView->textStorage()) {
        m_storageObserver = connect(storage, &TextStorage::willProcessEditing, this, [this, storage = QPointer<TextStorage>(storage)] {
            // Changes of attributes alone move no characters and leave the scope as it is. This
            // also runs while the bar is hidden, unlike the search below.
            if (storage && (storage->editedMask() & TextStorage::editedCharacters) && m_scope)
                moveScope();
        });
    }
    m_editObserver = connect(m_textView, &TextView::textChanged, this, [this] {
        if (m_isShowing)
            recompute(false, std::nullopt);
    });
}

void FindReplaceSession::moveScope()
{
    const TextStorage *storage = m_textView ? m_textView->textStorage() : nullptr;
    if (!storage || !m_scope)
        return;
    const TextRange edited = storage->editedRange();
    const qsizetype delta = storage->changeInLength();
    // The edited range is in the new text; taking off the length change gives its end in the old
    // one. Replacing 5 to 8 with one character gives range 5 to 6, delta -2 and old end 8, so a
    // scope of 10 to 20 becomes 8 to 18.
    const qsizetype oldEnd = edited.end() - delta;
    qsizetype start = m_scope->location;
    qsizetype end = m_scope->end();

    if (start < edited.location) {
        // before the edit: stays
    } else if (start < oldEnd) {
        // The start lay inside the replaced text, so it goes back to the edit's start and the
        // scope takes in all of the new text.
        start = edited.location;
    } else if (!(oldEnd == edited.location && start == edited.location)) {
        // Text typed exactly at the start joins the scope, so only a start past the edit moves.
        start += delta;
    }

    if (end <= edited.location) {
        // before the edit (or typed exactly at the end): stays
    } else if (end < oldEnd) {
        // The end lay inside the replaced text and moves to the end of what replaced it.
        end = edited.end();
    } else {
        end += delta;
    }

    const qsizetype length = storage->length();
    start = std::clamp<qsizetype>(start, 0, length);
    // Using `start` as the lower bound keeps the end from falling before it.
    end = std::clamp<qsizetype>(end, start, length);
    m_scope = TextRange::fromBounds(start, end);
}

namespace FindHighlights {

void show(std::optional<TextRange> current, const QList<TextRange> &all, TextView &view, const Color &colour)
{
    LayoutManager *manager = view.layoutManager();
    if (!manager)
        return;
    const qsizetype length = view.string().size();
    // Wipes the temporary background over the whole text, so calling this with no matches is how
    // highlights are cleared.
    manager->removeTemporaryAttribute(TextAttribute::backgroundColor, {0, length});
    const Color wash = colour.withAlpha(washAlpha);
    // A current match that reaches past the text is neither painted nor scrolled to.
    const bool showsCurrent = current && current->end() <= length;
    QList<AttributedString::Span> spans;
    spans.reserve(all.size() + 1);
    qsizetype paintedTo = 0;
    for (const TextRange &match : all) {
        // Matches arrive in text order; one that overlaps the one before is painted from there on.
        if (match.end() > length || match.end() <= paintedTo)
            continue;
        // For matches at 0 to 3 and 2 to 5 the spans are 0 to 3 and 3 to 5, so no character is
        // washed twice.
        const TextRange visible = TextRange::fromBounds(std::max(match.location, paintedTo), match.end());
        spans.append({visible, wash});
        paintedTo = visible.end();
    }
    manager->addTemporaryAttributeSpans(TextAttribute::backgroundColor, spans);
    // Comes after the washes, so that the stronger colour lies over the current match's own wash.
    if (showsCurrent) {
        manager->addTemporaryAttribute(TextAttribute::backgroundColor, colour.withAlpha(currentAlpha), *current);
        view.scrollRangeToVisible(*current);
    }
}

} // namespace FindHighlights
