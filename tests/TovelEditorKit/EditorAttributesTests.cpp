/*
 * Pins the raw strings of the editor's attribute keys and the geometry of the inline pill. The
 * keys share one namespace in the storage, so two constants with the same string would overwrite
 * each other's values unnoticed.
 */
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/MarkdownHighlighter.h"
#include "TovelEditorKit/TovelInlineDecoration.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(EditorAttributes, EveryKeyHasItsOwnRawValue)
{
    const QStringList &keys = EditorAttribute::all();
    // A set drops duplicates, so the sizes differ as soon as two keys share a string.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    // Every key is its name beginning with "tovel", except these four.
    const QSet<QString> exceptions{QStringLiteral("tovelWritingAidMark"), QStringLiteral("tovelWritingAidTint"),
                                   QStringLiteral("tovelFoldedBody"), QStringLiteral("tovel.wavyUnderline")};
    for (const QString &key : keys)
        EXPECT_TRUE(key.startsWith(QStringLiteral("tovel"))) << key.toStdString();
    for (const QString &key : exceptions)
        EXPECT_TRUE(keys.contains(key)) << key.toStdString();

    // Some constants are named differently from their strings, foldedBody for one, and one key
    // belongs to the highlighter, so the pairs are spelled out.
    const QList<std::pair<QString, const char *>> named{
        {EditorAttribute::tovelHiddenMarker, "tovelHiddenMarker"},
        {EditorAttribute::tovelBlockBackground, "tovelBlockBackground"},
        {EditorAttribute::tovelEmptyBlockPlaceholder, "tovelEmptyBlockPlaceholder"},
        {EditorAttribute::tovelInlineBackground, "tovelInlineBackground"},
        {EditorAttribute::tovelEmptyBlockAnchor, "tovelEmptyBlockAnchor"},
        {EditorAttribute::tovelBlockImage, "tovelBlockImage"},
        {EditorAttribute::tovelTableHeaderRule, "tovelTableHeaderRule"},
        {EditorAttribute::foldedBody, "tovelFoldedBody"},
        {EditorAttribute::writingAidMark, "tovelWritingAidMark"},
        {EditorAttribute::writingAidTint, "tovelWritingAidTint"},
        {EditorAttribute::tovelImageSource, "tovelImageSource"},
        {MarkdownHighlighter::wavyUnderlineKey, "tovel.wavyUnderline"},
    };
    for (const auto &[key, raw] : named)
        EXPECT_EQ(key, QString::fromLatin1(raw));
    // Adding or removing a key means changing this number too.
    EXPECT_EQ(keys.size(), 31);
}

TEST(EditorAttributes, InlinePillBox)
{
    const std::optional<QRectF> box = TovelInlineDecoration::box(10, 30, 50, 12, -4);
    ASSERT_TRUE(box);
    // Sideways, 10 to 30 grows by 3 at each end: 7 to 33, width 26. Upright, 50 - 12 - 1 = 37 is
    // the top and 50 + 4 + 1 = 55 the bottom, height 18.
    EXPECT_EQ(*box, QRectF(7, 37, 26, 18));
    // A run with no width, or with its ends reversed, gets no box.
    for (auto [left, right] : {std::pair<qreal, qreal>{10, 10}, {30, 10}})
        EXPECT_FALSE(TovelInlineDecoration::box(left, right, 50, 12, -4)) << left << " " << right;
    EXPECT_EQ(TovelInlineDecoration::highlightAlpha, MarkdownHighlighter::highlightWashAlpha);
}
