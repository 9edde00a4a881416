#include "Tovel/StatusBar/SteadyCountLabel.h"

#include <QLabel>
#include <gtest/gtest.h>

// A count's label keeps its size while only its figures change, so that a new count repaints the
// label alone; a new font or a longer count measures it anew.
TEST(SteadyCountLabel, KeepsItsSizeWhileOnlyTheFiguresChange)
{
    QLabel label;
    QFont font = label.font();
    font.setPointSize(11);
    label.setFont(font);
    SteadyCountLabel::setText(label, QStringLiteral("1,111 words"));
    const QSize steady = label.size();
    EXPECT_EQ(label.minimumSize(), label.maximumSize()) << "the size is not held";
    for (const QString &count : {QStringLiteral("8,888 words"), QStringLiteral("4,071 words")}) {
        SteadyCountLabel::setText(label, count);
        EXPECT_EQ(label.text(), count);
        EXPECT_EQ(label.size(), steady) << qPrintable(count);
    }
    SteadyCountLabel::setText(label, QStringLiteral("10,111 words"));
    EXPECT_GT(label.width(), steady.width()) << "a longer count is cut";

    font.setPointSize(22);
    label.setFont(font);
    SteadyCountLabel::setText(label, QStringLiteral("10,112 words"));
    EXPECT_GT(label.height(), steady.height()) << "a larger font keeps the old size";
}
