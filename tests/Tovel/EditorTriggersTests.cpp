// The completion triggers: what the pane hears as the caret moves after "[[" and "/".
#include "EditorHostFixture.h"

#include <QScreen>

namespace {

// The last word of each popup: a query, or a dismissal (nullopt).
struct PopupSpy {
    // Two layers of optional keep three states apart: the outer one empty means no callback since
    // the last reset, the outer one set around an empty inner one means a dismissal, and both set
    // means a query, which may itself be the empty string.
    std::optional<std::optional<QString>> wikilink;
    std::optional<std::optional<QString>> slash;
    QRectF anchor;
    int wikilinkDismissals = 0;

    // The callbacks capture this spy's address, so it has to stay in place while the view can call
    // them. Assigning a fresh value to it, as at() does, is fine.
    void attach(TovelTextView &parent)
    {
        parent.onWikilinkTrigger = [this](const QString &query, QRectF rect) {
            wikilink = query;
            anchor = rect;
        };
        parent.onWikilinkDismiss = [this] {
            // The typed empty optional fills the outer layer. Plain nullopt would clear the outer
            // layer and look as if nothing had been heard.
            wikilink = std::optional<QString>();
            ++wikilinkDismissals;
        };
        parent.onSlashTrigger = [this](const QString &query, QRectF rect) {
            slash = query;
            anchor = rect;
        };
        parent.onSlashDismiss = [this] { slash = std::optional<QString>(); };
        // No popup is open: every key goes on to the editor.
        parent.onAutocompleteKey = [](AutocompleteKey) { return false; };
    }
};

class EditorTriggersTest : public EditorHostTest {
protected:
    PopupSpy spy;

    // `marked` with its caret at "^", in plain source so that typing rules stay out of the way.
    TovelNSTextView &at(const QString &marked)
    {
        QString text = marked;
        // The index counts UTF-16 units, as the selection does, and the marker goes before the
        // text reaches the view.
        const qsizetype caret = text.indexOf(QLatin1Char('^'));
        text.remove(caret, 1);
        make(text, [this](TovelTextView &p) {
            spy.attach(p);
            p.plainSource = true;
            p.renderMarkdown = false;
            p.autoPairDelimiters = false;
        });
        view->setSelectedRange({caret, 0});
        // A caret already where it belongs moves nowhere; the check runs all the same.
        spy = {};
        // The reset above drops whatever was reported while the view was built and the caret
        // placed, so the spy holds the outcome of this one check and its dismissal count starts
        // from zero.
        coordinator().textViewDidChangeSelection(*view);
        return *view;
    }

    void type(const QString &text) { view->insertText(text); }
    void escape() { view->doCommandBySelector(QStringLiteral("cancelOperation:")); }
};

} // namespace

TEST_F(EditorTriggersTest, QueriesAndDismissalsFollowTheTextBeforeTheCaret)
{
    using Query = std::optional<QString>;
    // A wikilink query runs from the nearest "[[" before the caret and ends at "]]" or a line
    // break. A slash query needs nothing but blanks before the slash on its line, and a space or a
    // second slash ends it. A lone "/" expects the empty string, an open popup without a query,
    // which differs from nullopt.
    const struct {
        const char *marked;
        Query wikilink;
        Query slash;
    } cases[] = {
        {"See [[Pro^", QStringLiteral("Pro"), std::nullopt},
        {"See [[Pro]] now^", std::nullopt, std::nullopt},
        {"See [[Pro\nmore^", std::nullopt, std::nullopt},
        {"[[a]] and [[b^", QStringLiteral("b"), std::nullopt},
        {"line\n/^", std::nullopt, QString()},
        {"/tab^", std::nullopt, QStringLiteral("tab")},
        {"\t  /tab^", std::nullopt, QStringLiteral("tab")},
        {"/ta b^", std::nullopt, std::nullopt},
        {"x /tab^", std::nullopt, std::nullopt},
        {"//^", std::nullopt, std::nullopt},
        {"^", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        at(QString::fromUtf8(c.marked));
        ASSERT_TRUE(spy.wikilink && spy.slash) << c.marked << ": both popups hear about every caret move";
        EXPECT_EQ(*spy.wikilink, c.wikilink) << c.marked;
        EXPECT_EQ(*spy.slash, c.slash) << c.marked;
    }
}

TEST_F(EditorTriggersTest, TheAnchorIsTheCaretOnScreen)
{
    at(QStringLiteral("Some text [[Pro^"));
    const QRectF caret = view->caretRectForInsertionPoint(view->selectedRange().location, view->selectionAffinity());
    // The caret rectangle goes from the view's content to the viewport and then to the screen,
    // because the trigger reports its anchor in screen coordinates.
    const QPointF expected = view->viewport()->mapToGlobal(view->viewportPoint(caret.topLeft()));
    EXPECT_EQ(spy.anchor.topLeft(), expected);
    EXPECT_EQ(spy.anchor.width(), 2);
    EXPECT_EQ(spy.anchor.height(), caret.height());
}

TEST_F(EditorTriggersTest, EscapeKeepsTheWikilinkPopupClosedUntilANewOpener)
{
    // The emoji takes four UTF-16 units, so the opener sits at 5, not at 2 as a count of visible
    // characters would have it. The remembered opener has to use the same units as the caret.
    at(QStringLiteral("👍🏽 [[Pro^"));
    ASSERT_EQ(*spy.wikilink, QStringLiteral("Pro"));
    escape();
    type(QStringLiteral("j"));
    EXPECT_EQ(*spy.wikilink, std::nullopt) << "still the same opener";
    type(QStringLiteral(" [[Ne"));
    EXPECT_EQ(*spy.wikilink, QStringLiteral("Ne")) << "a new opener further on";
}

TEST_F(EditorTriggersTest, EscapeKeepsTheSlashPopupClosedOnItsLine)
{
    at(QStringLiteral("/ta^"));
    ASSERT_EQ(*spy.slash, QStringLiteral("ta"));
    escape();
    // The line now reads "/tab", which opens the popup when no Escape came before it.
    type(QStringLiteral("b"));
    EXPECT_EQ(*spy.slash, std::nullopt);
    type(QStringLiteral("\n/"));
    EXPECT_EQ(*spy.slash, QString()) << "a slash opening another line";
}

TEST_F(EditorTriggersTest, EscapeWithNoPopupOpenStillMarksTheLine)
{
    at(QStringLiteral("first\n^"));
    escape();
    type(QStringLiteral("/"));
    EXPECT_EQ(*spy.slash, std::nullopt) << "the line was dismissed before its slash";
    view->setSelectedRange({0, 0});
    // Position 7 is just after the slash, since "first" and its line break take six units. The
    // step to 0 before it is what lets a check run on another line and drop the mark.
    view->setSelectedRange({7, 0});
    EXPECT_EQ(*spy.slash, QString()) << "once a check saw the caret elsewhere, the mark is gone";
}

TEST_F(EditorTriggersTest, CompletingReplacesTheQueryAndOneClosingPair)
{
    at(QStringLiteral("Go [[Pro^]] now"));
    const int dismissed = spy.wikilinkDismissals;
    // The title travels in a static member that the command empties. Left set, it would still be
    // there for the next view.
    TovelNSTextView::pendingWikilinkTitle = QStringLiteral("Project");
    ASSERT_TRUE(view->respondToCommand(QStringLiteral("tovelCompleteWikilink:"), {}));
    // "Pro" and the "]]" behind the caret are both replaced, so the pair is not doubled, and the
    // caret lands after the link.
    EXPECT_EQ(withCaret(*view), QStringLiteral("Go [[Project]]^ now"));
    EXPECT_EQ(draft, QStringLiteral("Go [[Project]] now")) << "written back to the binding";
    EXPECT_FALSE(TovelNSTextView::pendingWikilinkTitle);
    EXPECT_GT(spy.wikilinkDismissals, dismissed);

    at(QStringLiteral("[[Pro^"));
    coordinator().completeWikilink(QStringLiteral("Project"));
    EXPECT_EQ(withCaret(*view), QStringLiteral("[[Project]]^")) << "without a closing pair one is added";

    at(QStringLiteral("[[Pro^"));
    view->setEditable(false);
    // Counted after the view became read-only, so that only the refused completion can raise it.
    const int before = spy.wikilinkDismissals;
    coordinator().completeWikilink(QStringLiteral("Project"));
    EXPECT_EQ(view->string(), QStringLiteral("[[Pro")) << "a refused change changes nothing";
    EXPECT_GT(spy.wikilinkDismissals, before) << "and the popup still closes";
}
