#pragma once

#include "TovelCore/Editing/FindEngine.h"
#include "TovelCore/Support/TextRange.h"
#include "TovelText/Color.h"
#include "TovelText/TextView.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>


// Find and replace in one editor text view: the query, the replacement, the options, the
// in-selection scope, the matches with the current one, and the highlights painted for them. The
// find bar shows and edits it; every command surface reaches it through perform(). Matching itself
// is FindEngine's; this adds the scope, the hidden-mark filter, wrap-around, painting and undo.
// Main thread only.
class FindReplaceSession : public QObject {
    Q_OBJECT
public:
    // The text-finder actions, numbered as the senders' tags are.
    enum class Action {
        showFindInterface = 1,
        nextMatch = 2,
        previousMatch = 3,
        replaceAll = 4,
        replace = 5,
        replaceAndFind = 6,
        setSearchString = 7,
        replaceAllInSelection = 8,
        selectAll = 9,
        selectAllInSelection = 10,
        hideFindInterface = 11,
        showReplaceInterface = 12,
        hideReplaceInterface = 13,
    };

    explicit FindReplaceSession(QObject *parent = nullptr);
    ~FindReplaceSession() override;

    bool isShowing() const { return m_isShowing; }
    bool showsReplace() const { return m_showsReplace; }
    void setShowsReplace(bool shows);
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    const QString &replacement() const { return m_replacement; }
    void setReplacement(const QString &replacement);
    const FindOptions &options() const { return m_options; }
    void setOptions(const FindOptions &options);
    bool inSelection() const { return m_inSelection; }
    void setInSelection(bool on);
    const QList<TextRange> &matches() const { return m_matches; }
    int index() const { return m_index; }
    bool isInvalidPattern() const { return m_isInvalidPattern; }
    bool searchLimitExceeded() const { return m_searchLimitExceeded; }
    int focusRequest() const { return m_focusRequest; }
    bool canReplace() const { return m_canReplace; }
    void setCanReplace(bool can);

    // The view searched and painted; held weakly. Attaching another view follows its edits.
    TextView *textView() const { return m_textView; }
    void setTextView(TextView *view);
    // The text searched while no view is attached.
    const QString &text() const { return m_text; }
    void setText(const QString &text);

    // When set, takes every highlight update in place of painting the view.
    std::function<void(std::optional<TextRange> current, const QList<TextRange> &all)> onReveal;
    // Base colour of the highlights; the editor's view gives it the accent.
    Color highlightColour;
    // Sounds when there is nothing to find with the bar hidden.
    std::function<void()> beep;

    void show(bool replacing);
    void toggle();
    void hide();
    void next() { step(1); }
    void previous() { step(-1); }
    // With the bar hidden these select the neighbouring match in the view directly.
    void findNext();
    void findPrevious();
    void useSelectionForFind();
    void replace();
    void replaceAll();
    // Runs a text-finder action; false for the ones this find does not offer.
    bool perform(Action action);
    // The sender's tag read as an action: an integer payload, or an object (a menu item, a
    // control) carrying an integer "tag" property. None for anything else or an unknown number.
    static std::optional<Action> action(const QVariant &sender);

    // The status text the bar shows.
    QString summary() const;

    // The in-selection range as it follows edits; none while in-selection is off.
    std::optional<TextRange> scope() const { return m_scope; }

signals:
    void isShowingChanged(bool showing);
    void showsReplaceChanged(bool shows);
    void queryChanged(const QString &query);
    void replacementChanged(const QString &replacement);
    void optionsChanged();
    void inSelectionChanged(bool on);
    void matchesChanged();
    void indexChanged(int index);
    void isInvalidPatternChanged(bool invalid);
    void searchLimitExceededChanged(bool exceeded);
    void focusRequestChanged(int request);
    void canReplaceChanged(bool can);

private:
    void setShowing(bool showing);
    void requestFocus();
    void recompute(bool fromCaret, std::optional<qsizetype> after);
    QString searchedText() const;
    std::optional<TextRange> searchRange() const;
    void setMatches(const QList<TextRange> &matches);
    void setIndex(int index);
    void setFailureFlags(bool invalid, bool exceeded);
    void revealCurrent();
    void reveal(std::optional<TextRange> current, const QList<TextRange> &all);
    void step(int delta);
    void selectMatch(bool forward);
    void observeEdits();
    void moveScope();
    void hideAndReturnFocus();
    void sound();

    bool m_isShowing = false;
    bool m_showsReplace = false;
    QString m_query;
    QString m_replacement;
    FindOptions m_options;
    bool m_inSelection = false;
    QList<TextRange> m_matches;
    int m_index = 0;
    bool m_isInvalidPattern = false;
    bool m_searchLimitExceeded = false;
    int m_focusRequest = 0;
    bool m_canReplace = true;

    QPointer<TextView> m_textView;
    QString m_text;
    std::optional<TextRange> m_scope;
    QMetaObject::Connection m_editObserver;
    QMetaObject::Connection m_storageObserver;
    bool m_painted = false;
};

// Painting of find highlights into a text view, by the session's rule, without its bookkeeping.
namespace FindHighlights {

// Every match washed at 0.22 of `colour`, the current one at 0.45 over it and scrolled into view.
void show(std::optional<TextRange> current, const QList<TextRange> &all, TextView &view, const Color &colour);

} // namespace FindHighlights
