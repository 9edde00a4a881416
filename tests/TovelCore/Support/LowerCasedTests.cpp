/*
 * Compares lowerCased with Qt's own toLower, over ASCII, other scripts' special cases and a lone
 * surrogate.
 */
#include "TovelCore/Support/LowerCased.h"

#include <gtest/gtest.h>

TEST(LowerCased, AgreesWithQtAndSharesTextThatIsLowerAlready)
{
    const QString texts[] = {
        QString(), QStringLiteral(""), QStringLiteral("topic/tag1"), QStringLiteral("Topic/TAG-1_x"),
        QStringLiteral("@[`{"), // the characters either side of the upper-case ASCII letters
        QStringLiteral("Ärger/Öl"), QStringLiteral("İstanbul"), QStringLiteral("ǅ"), QStringLiteral("Straße/ẞ"),
        QStringLiteral("ASCII then é"), QString(QChar(0xD83D)) + QStringLiteral("A"),
    };
    for (const QString &text : texts)
        EXPECT_EQ(lowerCased(text), text.toLower()) << text.toStdString();

    // Equal data pointers show that text already in lower case is returned on the same buffer,
    // with no copy made.
    const QString lower = QStringLiteral("already/lower-case_1");
    EXPECT_EQ(lowerCased(lower).constData(), lower.constData());
}
