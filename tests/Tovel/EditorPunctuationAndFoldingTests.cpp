#include "EditorHostFixture.h"

#include "TovelEditorKit/EditorFolding.h"
#include "TovelEditorKit/MarkdownSmartPunctuation.h"

namespace {

const QString &smartKey = MarkdownSmartPunctuation::tovelDefaultsKey;

} // namespace

TEST_F(EditorHostTest, TypedQuotesFollowTheSmartPunctuationPreferenceAtEachKeystroke)
{
    struct Case {
        std::optional<bool> stored; // absent: the key is not set
        bool hostSwitch;            // what the pane last handed the host
        const char16_t *typed;
    };
    // The preference is read at every keystroke, so a host switch that has not caught up with it
    // yet does not decide.
    const Case cases[] = {
        {std::nullopt, true, u"\u201chi\u201d it\u2019s"},
        {true, false, u"\u201chi\u201d it\u2019s"},
        {false, false, u"\"hi\" it's"},
        {false, true, u"\"hi\" it's"},
    };
    for (const Case &c : cases) {
        defaults.remove(smartKey);
        if (c.stored)
            defaults.setValue(smartKey, *c.stored);
        // Pairing would type the closing quote along; this is about the substitution alone.
        make(QString(), [&](TovelTextView &p) {
            p.smartPunctuationEnabled = c.hostSwitch;
            p.autoPairDelimiters = false;
        });
        QTest::keyClicks(view.get(), QStringLiteral("\"hi\" it's"));
        EXPECT_EQ(draft, QString::fromUtf16(c.typed)) << (c.stored ? int(*c.stored) : -1) << c.hostSwitch;
    }
    defaults.remove(smartKey);

    // The host's switch is applied when the view is built and at every reconcile.
    make(QString(), [](TovelTextView &p) { p.smartPunctuationEnabled = true; });
    EXPECT_TRUE(view->automaticQuoteSubstitutionEnabled() && view->automaticDashSubstitutionEnabled());
    update([](TovelTextView &p) { p.smartPunctuationEnabled = false; });
    EXPECT_FALSE(view->automaticQuoteSubstitutionEnabled() || view->automaticDashSubstitutionEnabled());
}

namespace {

const QString foldNote = QStringLiteral("# Alpha\nalpha text\n# Beta\nbeta text\n");

} // namespace

TEST_F(EditorHostTest, AFoldedSectionSurvivesRestylesAndEditsElsewhere)
{
    make(foldNote);
    const qsizetype body = foldNote.indexOf(QStringLiteral("alpha text"));
    const auto folded = [&] { return storage().attribute(EditorFolding::attribute, body + 1).isValid(); };
    view->setSelectedRange({2, 0});
    view->tovelFoldSection();
    ASSERT_TRUE(folded());

    view->setSelectedRange({foldNote.size() - 1, 0});
    QTest::keyClicks(view.get(), QStringLiteral("!"));
    EXPECT_EQ(draft, QStringLiteral("# Alpha\nalpha text\n# Beta\nbeta text!\n"));
    EXPECT_TRUE(folded()) << "a keystroke in another section";

    // A whole-note pass replaces every attribute; the fold is put back.
    update([](TovelTextView &p) { p.wikilinkRevision = 1; });
    EXPECT_TRUE(folded()) << "after a full restyle";

    // A caret never rests in the hidden body, and typing where it lies unfolds it first.
    view->setSelectedRange({body + 3, 0});
    EXPECT_FALSE(TextRange::fromBounds(body, body + 11).contains(view->selectedRange().location));
    view->insertText(QStringLiteral("X"), TextRange{body + 3, 0});
    EXPECT_FALSE(view->folding().hasFolds());
    EXPECT_FALSE(folded());
    EXPECT_EQ(draft, QStringLiteral("# Alpha\nalpXha text\n# Beta\nbeta text!\n"));
}

TEST_F(EditorHostTest, FoldCommandsAndThePillThroughTheView)
{
    make(QStringLiteral("Intro\n") + foldNote);
    view->show();
    const qsizetype beta = draft.indexOf(QStringLiteral("# Beta"));

    // Outside any heading section there is nothing to fold (the view beeps) and nothing changes.
    view->setSelectedRange({1, 0});
    view->tovelFoldSection();
    view->tovelUnfoldSection();
    EXPECT_FALSE(view->folding().hasFolds());

    view->setSelectedRange({beta + 3, 0});
    view->tovelFoldSection();
    ASSERT_TRUE(view->folding().hasFolds());
    view->setSelectedRange({2, 0});
    const TextRange caret = view->selectedRange();

    view->viewport()->grab();
    ASSERT_EQ(view->folding().markers().size(), 1) << "the pill is drawn behind the text";
    const QPointF pill = view->viewportPoint(view->folding().markers().first().rect.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pill.toPoint());
    EXPECT_FALSE(view->folding().hasFolds()) << "a click on the pill unfolds";
    EXPECT_EQ(view->selectedRange(), caret) << "and goes no further";

    view->setSelectedRange({beta + 3, 0});
    view->tovelFoldSection();
    view->tovelUnfoldAll();
    EXPECT_FALSE(view->folding().hasFolds());
}
