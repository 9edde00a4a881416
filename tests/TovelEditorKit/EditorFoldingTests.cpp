/*
 * Checks section folding in the Markdown editor, where a heading's body is hidden by painting an
 * attribute on the stored text while the text itself stays as it was. FoldingView plays the host:
 * selection changes, edits, background paints and clicks pass through its overrides to its
 * EditorFolding, and its layout delegate gives folded lines no height. Tests fold by character
 * offset and then compare what must agree: the folding's own record, the attribute in the storage,
 * and the caret or the layout. The final test drops the view and compares the delegate with the
 * two helpers whose work it combines.
 */
#include "TovelEditorKit/EditorFolding.h"
#include "TovelEditorKit/EditorMarkerLayoutDelegate.h"
#include "TovelEditorKit/HeadingAir.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

// The editor's hooks, as the host wires them: selections pass through adjust, edits are
// guarded, pills are drawn after the background and take clicks first.
class FoldingView : public TextView {
public:
    EditorMarkerLayoutDelegate delegate{true};
    EditorFolding folding{this};

    // Members are built before this body runs, so any override that setString reaches finds a
    // finished folding. The delegate is set before the text, so the first layout already goes
    // through it.
    explicit FoldingView(const QString &text)
    {
        layoutManager()->setDelegate(&delegate);
        resize(420, 300);
        setCaretBlinks(false);
        setString(text);
        show();
    }
    // Members are destroyed before the TextView base, so the base would be left holding a dead
    // delegate if the link were not cut here, while both still exist.
    ~FoldingView() override { layoutManager()->setDelegate(nullptr); }

    void setSelectedRanges(const QList<TextRange> &ranges, SelectionAffinity affinity, bool stillSelecting) override
    {
        // Only the ranges are changed; affinity and the selecting flag pass as given. Adjusting
        // before the base call means the base never stores the unadjusted caret, so no second
        // selection change is needed to correct it.
        TextView::setSelectedRanges(folding.adjust(ranges), affinity, stillSelecting);
    }
    bool shouldChangeTextInRange(TextRange range, const std::optional<QString> &replacement) override
    {
        // This must come before the text changes, because the range is given in offsets of the old
        // text. It also comes before the base decides, so the fold is opened even when the base
        // then refuses the edit.
        folding.unfoldIfEdited(range);
        return TextView::shouldChangeTextInRange(range, replacement);
    }
    // Gives the first match, case-sensitive, or -1. A needle must therefore be in the text, and
    // its first occurrence must be the one meant: "Beta" finds the heading, "beta text" the body.
    qsizetype at(const QString &needle) const { return string().indexOf(needle); }
    // Asks the storage and not the folding's record, so a test can notice the two drifting apart.
    // The attribute's presence alone counts as folded, whatever its value.
    bool foldedAt(qsizetype index) const { return textStorage()->attribute(EditorFolding::attribute, index).isValid(); }

protected:
    void drawBackground(QPainter &painter, const QRectF &rect) override
    {
        TextView::drawBackground(painter, rect);
        folding.drawMarkers(painter, rect);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Marker rectangles are kept in document coordinates, so the viewport position is
        // converted first. markerHit also unfolds the section it hits, which is why the button is
        // tested before it: a right click must not open a fold.
        if (event->button() == Qt::LeftButton && folding.markerHit(documentPoint(event->position()))) {
            event->accept();
            return;
        }
        TextView::mousePressEvent(event);
    }
};

// What the storage reports to its layout managers while folding works.
struct EditLog {
    QList<int> masks;
    QList<TextRange> ranges;
    // The connection captures this, so a log must stay where it was built for as long as edits are
    // reported. Mask and range are read inside the signal, where they describe the edit in
    // progress.
    explicit EditLog(TextStorage &storage)
    {
        QObject::connect(&storage, &TextStorage::willProcessEditing, &storage, [this, &storage] {
            masks.append(storage.editedMask());
            ranges.append(storage.editedRange());
        });
    }
};

// Offsets the tests rely on: Alpha's heading is at 0, Beta's at 19 with its body from 27 to 37,
// and Gamma's at 37 with its body from 45 to 51. Beta is one level deeper than Alpha, so Alpha's
// body runs from 8 to 37 and contains all of Beta's section.
const QString note = QStringLiteral("# Alpha\nalpha text\n## Beta\nbeta text\n# Gamma\ngamma\n");

} // namespace

TEST(EditorFolding, FoldsTheInnermostSectionAtTheCaretAndPutsTheCaretAfterItsHeading)
{
    struct Case {
        const char *caretBefore;
        const char *heading;
        const char *bodyFrom;
        const char *bodyTo; // null: to the end
    };
    // The carets fall at 0, 10, 22, 29 and 40, some on a heading line and some in a body. Offsets
    // 22 and 29 also lie inside Alpha's body, so they show that the inner section wins over the
    // one around it.
    const Case cases[] = {
        {"# Alpha", "# Alpha", "alpha text", "# Gamma"},
        {"pha text", "# Alpha", "alpha text", "# Gamma"},
        {"Beta", "## Beta", "beta text", "# Gamma"},
        {"ta text", "## Beta", "beta text", "# Gamma"},
        {"amma\ngamma", "# Gamma", "gamma\n", nullptr},
    };
    for (const Case &c : cases) {
        FoldingView view(note);
        ASSERT_TRUE(view.folding.foldSection(view.at(QString::fromUtf8(c.caretBefore)))) << c.caretBefore;
        const qsizetype heading = view.at(QString::fromUtf8(c.heading));
        const TextRange body = TextRange::fromBounds(view.at(QString::fromUtf8(c.bodyFrom)), c.bodyTo ? view.at(QString::fromUtf8(c.bodyTo)) : view.string().size());
        // A body starts after its heading's line break and includes the break of its own last
        // line. For Beta that is 27 to 37, and the caret goes to 19 + 7 = 26, the end of the line
        // that stays visible.
        EXPECT_EQ(view.folding.painted(), QList<TextRange>{body}) << c.caretBefore;
        EXPECT_EQ(view.selectedRange(), TextRange(heading + qsizetype(strlen(c.heading)), 0)) << c.caretBefore;
        EXPECT_TRUE(view.foldedAt(body.location) && view.foldedAt(body.end() - 1)) << c.caretBefore;
        // The range is half open, so both sides of each edge are probed: for Beta, 27 and 36 are
        // painted while 26 and 37 are not. Gamma's body ends with the text, so it has no character
        // after it to probe.
        EXPECT_FALSE(view.foldedAt(body.location - 1)) << c.caretBefore;
        EXPECT_FALSE(c.bodyTo && view.foldedAt(body.end())) << c.caretBefore;
        EXPECT_EQ(view.string(), note);
    }

    // Without an offset the selection decides; toggling twice folds and unfolds.
    FoldingView view(note);
    // Folding moves the caret from 27 to 26, which is still in Beta's section, so the second
    // toggle finds the same section and opens it. The fold attempt in between returns false and
    // does not go on to fold Alpha around it.
    view.setSelectedRange({view.at("beta text"), 0});
    EXPECT_TRUE(view.folding.toggleSection());
    EXPECT_TRUE(view.folding.hasFolds());
    EXPECT_FALSE(view.folding.foldSection()) << "already folded";
    EXPECT_TRUE(view.folding.toggleSection());
    EXPECT_FALSE(view.folding.hasFolds());
    EXPECT_FALSE(view.foldedAt(view.at("beta text")));
    EXPECT_FALSE(view.folding.unfoldSection()) << "nothing to unfold";
}

TEST(EditorFolding, EmptySectionsCannotBeFoldedAndFoldsWhoseBodyEmptiesAreDropped)
{
    FoldingView view(QStringLiteral("# One\n# Two\ntwo body\n"));
    // The next heading follows at once, so One has no body to hide. A refusal is reported as false
    // and leaves no fold on record.
    EXPECT_FALSE(view.folding.foldSection(0)) << "the host beeps";
    EXPECT_FALSE(view.folding.toggleSection(0));
    EXPECT_FALSE(view.folding.foldSection(view.string().size() + 5)) << "no section there";
    EXPECT_FALSE(view.folding.hasFolds());

    ASSERT_TRUE(view.folding.foldSection(view.at("# Two")));
    // The body goes without the guard (a reload, say): the next match forgets the fold.
    view.textStorage()->replaceCharacters({view.at("two body"), 9}, QString());
    // The removed range, 12 to 21, held the words and their line break, so Two now has no body.
    // Matching the record with the text is what drops the fold, hence foldedSections is asked
    // before hasFolds.
    EXPECT_TRUE(view.folding.foldedSections().isEmpty());
    EXPECT_FALSE(view.folding.hasFolds());
}

TEST(EditorFolding, FoldsFollowTheirSectionThroughEdits)
{
    // Renaming the folded heading: typing at the end of its line neither unfolds nor loses it.
    {
        FoldingView view(note);
        ASSERT_TRUE(view.folding.foldSection(view.at("Beta")));
        // The caret was left at 26, before the heading's line break, so the letters extend the
        // title and push the body from 27 to 30. The fold survives the new title, so it cannot be
        // tied to the old one.
        QTest::keyClicks(&view, QStringLiteral("ish"));
        ASSERT_EQ(view.string(), QString(note).replace("## Beta", "## Betaish"));
        const QList<MarkdownSection> folded = view.folding.foldedSections();
        ASSERT_EQ(folded.size(), 1);
        EXPECT_EQ(folded[0].title, QStringLiteral("Betaish"));
        view.folding.reapply();
        EXPECT_TRUE(view.foldedAt(view.at("beta text")));
    }

    // A heading inserted above: the fold goes to whatever section now holds its position, and is
    // forgotten when that section has no body.
    struct Case {
        const char *insert;
        const char *before;
        const char *foldedTitle; // null: dropped
    };
    // Beta is section 1, counting from 0. New in front makes Alpha section 1; Empty takes place 1
    // itself and has nothing to hide; Later comes after Beta, which keeps its place.
    const Case cases[] = {
        {"# New\nnew text\n", "# Alpha", "Alpha"},
        {"# Empty\n", "# Beta", nullptr},
        {"# Later\nlater\n", "gamma", "Beta"},
    };
    for (const Case &c : cases) {
        FoldingView view(QStringLiteral("# Alpha\nalpha text\n# Beta\nbeta text\n# Gamma\ngamma\n"));
        ASSERT_TRUE(view.folding.foldSection(view.at("beta text")));
        view.insertText(QString::fromUtf8(c.insert), TextRange{view.at(QString::fromUtf8(c.before)), 0});
        const QList<MarkdownSection> folded = view.folding.foldedSections();
        if (!c.foldedTitle) {
            EXPECT_TRUE(folded.isEmpty()) << c.insert;
            EXPECT_FALSE(view.folding.hasFolds()) << c.insert;
            continue;
        }
        ASSERT_EQ(folded.size(), 1) << c.insert;
        EXPECT_EQ(folded[0].title, QString::fromUtf8(c.foldedTitle)) << c.insert;
    }
}

TEST(EditorFolding, TypingIntoAFoldedBodyUnfoldsItFirst)
{
    FoldingView view(note);
    ASSERT_TRUE(view.folding.foldSection(view.at("beta text")));
    const TextRange body = view.folding.painted().first();
    // Insertions at the body's edges leave it folded.
    for (qsizetype edge : {body.location, body.end()}) {
        // Text put in at 27 or at 37 lands before the first or after the last hidden character.
        // Each insertion is undone so that the other edge meets the same text, and the fold has to
        // survive the undo as well.
        view.insertText(QStringLiteral("x"), TextRange{edge, 0});
        view.undo();
        EXPECT_TRUE(view.folding.hasFolds()) << edge;
        EXPECT_TRUE(view.foldedAt(body.location)) << edge;
    }

    // Starts as true, so the check also fails if no character edit is ever reported. Edits of
    // attributes alone are ignored, because unfolding causes one itself.
    bool foldedWhileEdited = true;
    QObject::connect(view.textStorage(), &TextStorage::willProcessEditing, view.textStorage(), [&] {
        if (view.textStorage()->editedMask() & TextStorage::editedCharacters)
            foldedWhileEdited = view.foldedAt(body.location);
    });
    view.insertText(QStringLiteral("x"), TextRange{body.location + 2, 0});
    EXPECT_FALSE(foldedWhileEdited) << "unfolded before the change";
    EXPECT_FALSE(view.folding.hasFolds());
    EXPECT_TRUE(view.folding.painted().isEmpty());

    // A selection of some length over the body unfolds it as well.
    FoldingView other(note);
    ASSERT_TRUE(other.folding.foldSection(other.at("beta text")));
    const TextRange otherBody = other.folding.painted().first();
    // Deletes 25 to 29: the heading's last letter, its line break and two letters of the body.
    // Partly overlapping the hidden text is enough to open the fold.
    other.insertText(QString(), TextRange{otherBody.location - 2, 4});
    EXPECT_FALSE(other.folding.hasFolds());
}

TEST(EditorFolding, TheCaretStepsOverFoldedBodies)
{
    FoldingView view(note);
    ASSERT_TRUE(view.folding.foldSection(view.at("beta text")));
    const TextRange body = view.folding.painted().first();
    // Downwards into the body: its end; upwards: one before its start (the heading line's end).
    view.setSelectedRange({body.location + 3, 0});
    // The side comes from where the caret was before. It stood at 26 after folding, so 30 counts
    // as downwards and becomes 37; from there 35 counts as upwards and becomes 26.
    EXPECT_EQ(view.selectedRange(), TextRange(body.end(), 0));
    view.setSelectedRange({body.end() - 2, 0});
    EXPECT_EQ(view.selectedRange(), TextRange(body.location - 1, 0));
    // The keys agree.
    view.setSelectedRange({view.at("## Beta") + 2, 0});
    QTest::keyClick(&view, Qt::Key_Down);
    // Which column the key lands on depends on the layout, so only the side of the body is
    // checked.
    EXPECT_FALSE(body.contains(view.selectedRange().location));
    EXPECT_GE(view.selectedRange().location, body.end());
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_LT(view.selectedRange().location, body.location);
    // Selections of some length are left alone; without folds nothing moves.
    view.setSelectedRange({body.location, 4});
    EXPECT_EQ(view.selectedRange(), TextRange(body.location, 4));
    view.folding.unfoldAll();
    view.setSelectedRange({body.location + 3, 0});
    EXPECT_EQ(view.selectedRange(), TextRange(body.location + 3, 0));
}

TEST(EditorFolding, FoldedBodiesTakeNoRoomButKeepTheirLineBreaks)
{
    FoldingView view(QStringLiteral("# Head\none\r\ntwo\n\nthree\n# Next\nnext\n"));
    LayoutManager &manager = *view.layoutManager();
    manager.ensureLayoutForTextContainer(view.textContainer());
    const qreal nextTop = manager.lineFragmentRectForGlyph(view.at("# Next")).top();
    // The body, 7 to 23, holds a CR LF pair, an empty line and single line feeds, so hiding is
    // tried on each of these line ends.
    ASSERT_TRUE(view.folding.foldSection(1));
    manager.ensureLayoutForTextContainer(view.textContainer());
    const TextRange body = view.folding.painted().first();
    for (qsizetype i = body.location; i < body.end(); ++i) {
        const QChar c = view.string().at(i);
        const bool lineBreak = c == u'\n' || c == u'\r';
        // Line breaks keep their glyphs, so the text still splits into the same lines; the height
        // of 0 comes from the line fragment. Of "one" and its CR LF, 7 to 9 become null glyphs
        // while 10 and 11 do not.
        EXPECT_EQ(EditorFolding::hidesGlyph(i, *view.textStorage()), !lineBreak) << i;
        EXPECT_EQ(manager.isNullGlyph(i), !lineBreak) << i;
        EXPECT_DOUBLE_EQ(manager.lineFragmentRectForGlyph(i).height(), 0) << i;
    }
    // An index just past the body, before the text or at its end gets false, so callers may ask
    // without checking bounds.
    EXPECT_FALSE(EditorFolding::hidesGlyph(body.end(), *view.textStorage()));
    EXPECT_FALSE(EditorFolding::hidesGlyph(-1, *view.textStorage()));
    EXPECT_FALSE(EditorFolding::hidesGlyph(view.string().size(), *view.textStorage()));
    // With the four body lines at height 0, the next heading starts exactly where the folded
    // heading's line ends.
    EXPECT_DOUBLE_EQ(manager.lineFragmentRectForGlyph(view.at("# Next")).top(), manager.lineFragmentRectForGlyph(0).bottom());
    EXPECT_LT(manager.lineFragmentRectForGlyph(view.at("# Next")).top(), nextTop);
}

TEST(EditorFolding, APillUnfoldsItsSectionAndSwallowsTheClick)
{
    // A pill takes clicks slightly outside its rectangle: 1.5 past the right edge must hit and 3
    // must miss.
    for (qreal beyond : {1.5, 3.0}) {
        FoldingView view(note);
        ASSERT_TRUE(view.folding.foldSection(view.at("Beta")));
        const TextRange caret = view.selectedRange();
        // Grabbing renders the viewport and so runs drawBackground and drawMarkers. The markers
        // are read only after that paint.
        view.viewport()->grab();
        ASSERT_EQ(view.folding.markers().size(), 1);
        const EditorFolding::Marker marker = view.folding.markers().first();
        EXPECT_EQ(marker.index, 1);
        const QRectF heading = view.firstRectForCharacterRange({view.at("## Beta"), 7});
        EXPECT_NEAR(marker.rect.left(), heading.right() + 8, 1);
        EXPECT_NEAR(marker.rect.center().y(), heading.center().y(), 1);

        const QPointF point(marker.rect.right() + beyond, marker.rect.center().y());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.viewportPoint(point).toPoint());
        const bool hit = beyond < 2;
        EXPECT_EQ(view.folding.hasFolds(), !hit) << beyond;
        if (hit)
            EXPECT_EQ(view.selectedRange(), caret) << "the click goes no further";
    }
}

TEST(EditorFolding, FoldingNeverChangesTheNote)
{
    FoldingView view(note);
    EditLog log(*view.textStorage());
    view.folding.unfoldAll();
    EXPECT_TRUE(log.masks.isEmpty()) << "nothing folded: the storage is not touched";
    view.folding.reapply();
    EXPECT_TRUE(log.masks.isEmpty());

    ASSERT_TRUE(view.folding.foldSection(view.at("alpha text")));
    ASSERT_TRUE(view.folding.foldSection(view.at("gamma")));
    const TextRange alphaBody = view.folding.painted().first();
    // Only the ranges are cleared. The masks are kept, so the check further down covers folding,
    // reapplying and unfolding together.
    log.ranges.clear();
    // A restyle's reapply touches only where the attribute is, not the whole note.
    view.folding.reapply();
    for (const TextRange &range : std::as_const(log.ranges))
        EXPECT_LT(range.length, view.string().size()) << range.location;
    view.folding.unfoldSection(view.at("# Gamma"));
    view.folding.unfoldAll();
    EXPECT_EQ(view.string(), note);
    // Folds stay off the undo stack, so undo goes back through the user's edits without stopping
    // at them.
    EXPECT_EQ(view.undoStack()->count(), 0);
    for (int mask : std::as_const(log.masks))
        EXPECT_EQ(mask, int(TextStorage::editedAttributes));
    for (qsizetype i = 0; i < view.string().size(); ++i)
        ASSERT_FALSE(view.foldedAt(i)) << i;
    EXPECT_FALSE(alphaBody.isEmpty());
}

TEST(EditorFolding, WithoutATextViewNothingHappens)
{
    auto *view = new FoldingView(note);
    // This folding is separate from the view's own member so that it can outlive the view. It has
    // a fold on record when the view goes, so the calls below do not pass merely for want of one.
    EditorFolding folding(view);
    ASSERT_TRUE(folding.foldSection(view->at("beta text")));
    delete view;
    EXPECT_FALSE(folding.foldSection(0));
    EXPECT_FALSE(folding.unfoldSection(0));
    EXPECT_FALSE(folding.toggleSection(0));
    EXPECT_TRUE(folding.foldedSections().isEmpty());
    folding.reapply();
    folding.unfoldIfEdited({0, 3});
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    folding.drawMarkers(painter, {0, 0, 10, 10});
    EXPECT_TRUE(folding.markers().isEmpty());
    EXPECT_FALSE(folding.markerHit({0, 0}));
    EXPECT_EQ(folding.adjust({TextRange{40, 0}}), QList<TextRange>{TextRange(40, 0)}) << "ranges pass unchanged";
}

TEST(EditorFolding, ReapplyRepairsWhatARestyleOrAnEditLeft)
{
    FoldingView view(note);
    ASSERT_TRUE(view.folding.foldSection(view.at("beta text")));
    const TextRange body = view.folding.painted().first();
    // Looks at every character, so a gap within the body fails as surely as paint left outside it.
    const auto paintedExactly = [&](TextRange expected) {
        for (qsizetype i = 0; i < view.string().size(); ++i) {
            if (view.foldedAt(i) != expected.contains(i))
                return false;
        }
        return true;
    };
    // A restyle resets its scope, attribute and all.
    view.textStorage()->removeAttribute(EditorFolding::attribute, {body.location + 2, 4});
    view.folding.reapply();
    EXPECT_TRUE(paintedExactly(body));
    // Typed at the body's end, the next heading's start: the body stays as it was.
    view.insertText(QStringLiteral("#"), TextRange{body.end(), 0});
    // The line at 37 now reads "## Gamma", the same level as Beta, so it still ends Beta's body
    // there. The typed character must not stay painted although it touches the fold.
    view.folding.reapply();
    EXPECT_TRUE(paintedExactly(body));
    // Text typed before the body moves it, and the fold with it.
    view.insertText(QStringLiteral("yy"), TextRange{view.at("text"), 0});
    // The first "text" is at 14, in Alpha's body, so two letters there move Beta's body from 27 to
    // 29.
    view.folding.reapply();
    EXPECT_TRUE(paintedExactly(body.shifted(2)));
    EXPECT_EQ(view.folding.painted(), QList<TextRange>{body.shifted(2)});
}

// The editor's fragment hook reads a line's folding and style once; it must agree with folding
// and heading air asked one after the other, for every line start, with and without hiding.
TEST(EditorFolding, TheFragmentHookAgreesWithFoldingThenHeadingAir)
{
    TextStorage storage;
    LayoutManager manager;
    TextContainer container{QSizeF(300, TextContainer::unboundedHeight)};
    manager.addTextContainer(&container);
    storage.addLayoutManager(&manager);
    const QString text = QStringLiteral("intro\n## Head\nbody one\nbody two\n## Next\n\n# Folded\nlast");
    storage.replaceCharacters({0, 0}, text);
    ParagraphStyle airy;
    airy.paragraphSpacingBefore = 12;
    const auto span = [&](const QString &from, const QString &to) {
        const qsizetype start = text.indexOf(from);
        return TextRange::fromBounds(start, to.isEmpty() ? text.size() : text.indexOf(to));
    };
    // The spacing runs from the first heading to the end of the text, so folded lines carry it too
    // and the order of the two helpers matters.
    storage.addAttribute(TextAttribute::paragraphStyle, airy, span(QStringLiteral("## Head"), {}));
    // The hidden part is the number signs and the space after them: 3 characters for "## Head", 2
    // for "# Folded".
    for (const QString &mark : {QStringLiteral("## Head"), QStringLiteral("## Next"), QStringLiteral("# Folded")})
        storage.addAttribute(EditorAttribute::tovelHiddenMarker, true, {text.indexOf(mark), mark.indexOf(u' ') + 1});
    storage.addAttribute(EditorFolding::attribute, true, span(QStringLiteral("body one"), QStringLiteral("## Next")));
    storage.addAttribute(EditorFolding::attribute, true, span(QStringLiteral("last"), {}));
    manager.ensureLayoutForTextContainer(&container);

    int folded = 0, aired = 0;
    for (const bool hides : {true, false}) {
        EditorMarkerLayoutDelegate delegate{hides};
        // Starts include the end of the text, and the lengths reach past it, up to 54 + 4. Empty
        // and overlong ranges must get the same answer both ways.
        for (qsizetype start = 0; start <= text.size(); ++start) {
            for (const qsizetype length : {0, 1, 4}) {
                const TextRange glyphs{start, length};
                QRectF rect(0, 10, 300, 20), used(0, 10, 50, 20), expectedRect = rect, expectedUsed = used;
                qreal baseline = 15, expectedBaseline = baseline;
                // Both helpers write into the expected copies. Air is tried only when collapse
                // declines, so a folded line keeps its zero height even where the style asks for
                // space.
                const bool collapsed = EditorFolding::collapse(manager, expectedRect, expectedUsed, expectedBaseline, glyphs);
                const bool air = !collapsed && hides
                    && HeadingAir::apply(manager, expectedRect, expectedUsed, expectedBaseline, glyphs);
                folded += collapsed;
                aired += air;
                EXPECT_EQ(delegate.shouldSetLineFragmentRect(manager, rect, used, baseline, &container, glyphs), collapsed || air)
                    << hides << " at " << start << "+" << length;
                EXPECT_EQ(rect, expectedRect) << hides << " at " << start;
                EXPECT_EQ(used, expectedUsed) << hides << " at " << start;
                EXPECT_DOUBLE_EQ(baseline, expectedBaseline) << hides << " at " << start;
            }
        }
    }
    // Without these counts the comparison could pass with neither helper ever having done
    // anything.
    EXPECT_GT(folded, 0);
    EXPECT_GT(aired, 0);
    // Locals are destroyed in reverse order, the manager before the storage, so the storage has to
    // let go of it first.
    storage.removeLayoutManager(&manager);
}
