/*
 * Checks when a text view may turn straight quotes into curly ones and double hyphens into dashes.
 * prepare looks at the keys about to be typed and the text around the insertion point, then sets
 * the view's two switches to suit; it has to run before the insertion it is meant for. apply sets
 * both switches at once, and enabled reads the stored preference. SwitchView passes the setters on
 * to TextView and counts them, so a test also sees when a switch is set without need.
 */
#include "TovelEditorKit/MarkdownSmartPunctuation.h"

#include "TovelCore/Support/Preferences.h"
#include "TovelText/TextView.h"

#include <gtest/gtest.h>

namespace {

// Counts how often each switch is set.
class SwitchView : public TextView {
public:
    int quoteSets = 0;
    int dashSets = 0;
    void setAutomaticQuoteSubstitutionEnabled(bool enabled) override
    {
        // Counts the call even when the value stays the same, so a count of 0 means that prepare
        // left the switch alone.
        ++quoteSets;
        TextView::setAutomaticQuoteSubstitutionEnabled(enabled);
    }
    void setAutomaticDashSubstitutionEnabled(bool enabled) override
    {
        ++dashSets;
        TextView::setAutomaticDashSubstitutionEnabled(enabled);
    }
};

} // namespace

TEST(MarkdownSmartPunctuation, TheSwitchIsOnUnlessItHoldsFalse)
{
    Preferences preferences{QString()};
    const QString key = MarkdownSmartPunctuation::tovelDefaultsKey;
    EXPECT_EQ(key, QStringLiteral("TovelSmartPunctuation"));
    EXPECT_TRUE(MarkdownSmartPunctuation::enabled(key, preferences)) << "absent";
    // The boolean false is the one value here that turns the feature off. The text NO and the
    // number 0 are not booleans and leave it on.
    const std::pair<QVariant, bool> cases[] = {{false, false}, {true, true}, {QStringLiteral("NO"), true}, {0, true}};
    for (const auto &[value, expected] : cases) {
        preferences.setValue(key, value);
        EXPECT_EQ(MarkdownSmartPunctuation::enabled(key, preferences), expected) << value.toString().toStdString();
    }
}

TEST(MarkdownSmartPunctuation, PrepareSetsTheSwitchesForTheSpot)
{
    struct Case {
        QString text;
        QString typing;
        bool enabled;
        // The switches before prepare, then after it, then how often each setter ran. A switch
        // that already has the wanted value is not set again, so after `code` the quotes go from
        // off to on with one call while the dashes, already on, get none.
        bool quotesBefore, dashesBefore;
        bool quotes, dashes;
        int quoteSets, dashSets;
    };
    const Case cases[] = {
        // Switched off: a quote turns both off, wherever it is.
        {QStringLiteral("Plain words "), QStringLiteral("\""), false, true, true, false, false, 1, 1},
        {QStringLiteral("Plain words "), QStringLiteral("\""), true, false, false, true, true, 1, 1},
        // A letter is no trigger.
        {QStringLiteral("Plain words "), QStringLiteral("a"), false, true, false, true, false, 0, 0},
        // Inside inline code, then in plain text after it.
        {QStringLiteral("Run `code "), QStringLiteral("\""), true, true, true, false, false, 1, 1},
        {QStringLiteral("Run `code` "), QStringLiteral("\""), true, false, true, true, true, 1, 0},
        // A table row keeps its hyphens; an apostrophe in a word may still curl.
        {QStringLiteral("| a | b -"), QStringLiteral("-"), true, true, true, true, false, 0, 1},
        {QStringLiteral("it"), QStringLiteral("'"), true, true, true, true, true, 0, 0},
        // A list marker's hyphen stays: dashes off at the line's start.
        {QStringLiteral("-"), QStringLiteral("-"), true, true, true, true, false, 0, 1},
    };
    for (const Case &c : cases) {
        SwitchView view;
        view.setString(c.text);
        // The qualified calls go past the overrides, so setting up the starting state is not
        // counted.
        view.TextView::setAutomaticQuoteSubstitutionEnabled(c.quotesBefore);
        view.TextView::setAutomaticDashSubstitutionEnabled(c.dashesBefore);
        // The insertion point is the end of the text, as if the keys were typed after it.
        MarkdownSmartPunctuation::prepare(view, c.typing, c.text.size(), c.enabled);
        const std::string name = (c.text + u'|' + c.typing).toStdString();
        EXPECT_EQ(view.automaticQuoteSubstitutionEnabled(), c.quotes) << name;
        EXPECT_EQ(view.automaticDashSubstitutionEnabled(), c.dashes) << name;
        EXPECT_EQ(view.quoteSets, c.quoteSets) << name;
        EXPECT_EQ(view.dashSets, c.dashSets) << name;
    }
}

TEST(MarkdownSmartPunctuation, PreparedViewsSubstituteOnlyWhereAllowed)
{
    SwitchView view;
    MarkdownSmartPunctuation::apply(false, view);
    EXPECT_FALSE(view.automaticQuoteSubstitutionEnabled() || view.automaticDashSubstitutionEnabled());
    // Unlike prepare, apply is given no keys and no position, so both switches follow the flag
    // alone.
    MarkdownSmartPunctuation::apply(true, view);
    EXPECT_TRUE(view.automaticQuoteSubstitutionEnabled() && view.automaticDashSubstitutionEnabled());

    // The host prepares before every insertion.
    const auto type = [&](const QString &keys) {
        // One character at a time, with the location read anew, because the insertion before it
        // has moved the caret and may have changed the text.
        for (const QChar key : keys) {
            MarkdownSmartPunctuation::prepare(view, QString(key), view.selectedRange().location, true);
            view.insertText(QString(key));
        }
    };
    type(QStringLiteral("Say \"hi\" `\"x\"` a--b"));
    // The quotes around hi curl, those between the backticks stay straight, and substitution is
    // back on after the closing backtick, where the two hyphens become one em dash.
    EXPECT_EQ(view.string(), QStringLiteral("Say \u201Chi\u201D `\"x\"` a\u2014b"));
}
