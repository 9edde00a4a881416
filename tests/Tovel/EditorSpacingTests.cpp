/*
 * Checks how stored preferences become layout values: a density gives heading and line spacing, a
 * stored number gives a column width. It also covers the format bar switch and the file addresses
 * taken from a pasteboard. The table tests build fresh in-memory defaults for each row, so no row
 * sees a value stored by another, and an invalid QVariant leaves the key unset.
 */
#include "EditorHostFixture.h"

#include "Tovel/Editor/TovelSpacing.h"
#include "Tovel/Editor/TovelTextWidth.h"
#include "TovelText/Pasteboard.h"

#include <QMimeData>
#include <cmath>

TEST(TovelSpacing, DensityGivesHeadingAndLineSpacing)
{
    struct Case {
        QVariant stored;
        QList<qreal> before;
        qreal after;
        qreal headingLines;
        qreal editorLines;
    };
    // The last two rows expect the same numbers as the unset key: the match is case-sensitive, so
    // "Compact" is not "compact", and a number is not taken for a density.
    const QList<Case> cases{
        {QVariant(), {34, 28, 20}, 6, 3, 5},
        {QStringLiteral("compact"), {20, 17, 12}, 4, 2, 3},
        {QStringLiteral("comfortable"), {49, 41, 29}, 9, 4, 7},
        {QStringLiteral("Compact"), {34, 28, 20}, 6, 3, 5},
        {1, {34, 28, 20}, 6, 3, 5},
    };
    for (const Case &c : cases) {
        MemoryDefaults defaults;
        if (c.stored.isValid())
            defaults.setValue(TovelSpacing::densityKey, c.stored);
        const TovelSpacing::Density density = TovelSpacing::density(defaults);
        const MarkdownHighlighter::HeadingStyle style = TovelSpacing::headingStyle(15, density);
        EXPECT_EQ(style.spacingBefore, c.before) << c.stored.toString().toStdString();
        EXPECT_EQ(style.spacingAfter, c.after);
        EXPECT_EQ(style.lineSpacing, c.headingLines);
        EXPECT_EQ(TovelSpacing::editorLineSpacing(density), c.editorLines);
        // This has to stop the test on a mismatch, because first() below must not be called on an
        // empty list.
        ASSERT_EQ(style.sizes.size(), MarkdownHighlighter::HeadingStyle::bodyMultiples().size());
        EXPECT_EQ(style.sizes.first(), MarkdownHighlighter::HeadingStyle::scaledSize(1, 15));
    }
    EXPECT_EQ(TovelSpacing::Density::fromRawValue(QStringLiteral("normal")), TovelSpacing::Density::normal);
    EXPECT_FALSE(TovelSpacing::Density::fromRawValue(QStringLiteral("Normal")));
}

TEST(TovelTextWidth, StoredWidthBecomesAColumn)
{
    const qreal unlimited = std::numeric_limits<qreal>::infinity();
    struct Case {
        QVariant stored;
        qreal size;
        qreal column;
    };
    // Zero and negative widths mean no limit at either size. The text "600" is not read as a
    // number: it gives 640 like an unset key, while the number 600 gives 560. The font size counts
    // too: 800 at size 18 gives 960, which equals 800 * 18 / 15.
    const QList<Case> cases{
        {600, 15, 560}, {700, 15, 640}, {600.0, 15, 560}, {0, 15, unlimited}, {-5, 30, unlimited},
        {800, 18, 960}, {QVariant(), 15, 640}, {QStringLiteral("600"), 15, 640}, {655.5, 15, 656},
    };
    for (const Case &c : cases) {
        MemoryDefaults defaults;
        if (c.stored.isValid())
            defaults.setValue(TovelTextWidth::key, c.stored);
        EXPECT_EQ(TovelTextWidth::measure(QStringLiteral("sans"), std::nullopt, c.size, defaults), c.column)
            << c.stored.toString().toStdString() << " at " << c.size;
    }
    MemoryDefaults defaults;
    EXPECT_EQ(TovelTextWidth::measure(QStringLiteral("nonsense"), std::nullopt, 15, defaults), 640) << "an unknown face is sans";
}

TEST(TovelNSTextView, FormatBarPreferenceAndDraggedFileUrls)
{
    MemoryDefaults defaults;
    EXPECT_FALSE(TovelNSTextView::showsFormatBar(defaults));
    // The text "true" does not switch the bar on; the boolean stored below does.
    defaults.setValue(QStringLiteral("TovelFormatBar"), QStringLiteral("true"));
    EXPECT_FALSE(TovelNSTextView::showsFormatBar(defaults));
    defaults.setValue(QStringLiteral("TovelFormatBar"), true);
    EXPECT_TRUE(TovelNSTextView::showsFormatBar(defaults));

    MemoryPasteboard web;
    auto *data = new QMimeData;
    data->setUrls({QUrl(QStringLiteral("https://example.com/a.png"))});
    web.setMimeData(data);
    EXPECT_TRUE(TovelNSTextView::fileURLs(web).isEmpty());

    MemoryPasteboard mixed;
    data = new QMimeData;
    // The web address is dropped and the local file kept, so one foreign entry does not spoil the
    // whole list.
    data->setUrls({QUrl(QStringLiteral("https://example.com")), QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
    mixed.setMimeData(data);
    EXPECT_EQ(TovelNSTextView::fileURLs(mixed), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
}
