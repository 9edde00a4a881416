#include "EditorHostFixture.h"

#include "TovelEditorKit/BlockPicture.h"
#include "TovelEditorKit/EditorAttributes.h"

namespace {

const QString note = QStringLiteral("```mermaid\ngraph TD\nA-->B\n```\n\nThe area is $$x^2$$ here.\n\nA last paragraph\n");

// The picture hanging on the last character of the source that starts with `source`.
std::shared_ptr<const BlockPicture> pictureOf(const TextStorage &storage, const QString &text, const QString &source)
{
    const qsizetype start = text.indexOf(source);
    const qsizetype end = source.startsWith(QLatin1String("```")) ? text.indexOf(QStringLiteral("```\n"), start + 3) + 3
                                                                  : text.indexOf(QStringLiteral("$$"), start + 2) + 2;
    return storage.attribute(EditorAttribute::tovelBlockImage, end - 1).object<BlockPicture>();
}

} // namespace

// A keystroke elsewhere in the note finds the diagram's and the formula's pictures as they were,
// instead of laying them out again; an edit inside the diagram's own fence draws it anew.
TEST_F(EditorHostTest, KeystrokesElsewhereKeepTheDiagramAndFormulaPictures)
{
    make(note);
    const auto diagram = pictureOf(storage(), view->string(), QStringLiteral("```mermaid"));
    const auto formula = pictureOf(storage(), view->string(), QStringLiteral("$$x^2"));
    ASSERT_TRUE(diagram && formula) << "the note's pictures are not drawn";

    view->setSelectedRange({view->string().indexOf(QStringLiteral("last")), 0});
    QTest::keyClicks(view.get(), QStringLiteral("very "));
    EXPECT_EQ(pictureOf(storage(), view->string(), QStringLiteral("```mermaid")), diagram) << "the diagram was drawn again";
    EXPECT_EQ(pictureOf(storage(), view->string(), QStringLiteral("$$x^2")), formula) << "the formula was set again";

    view->setSelectedRange({view->string().indexOf(QStringLiteral("-->B")) + 4, 0});
    QTest::keyClicks(view.get(), QStringLiteral("-->C"));
    ASSERT_TRUE(draft.contains(QStringLiteral("A-->B-->C")));
    const auto redrawn = pictureOf(storage(), view->string(), QStringLiteral("```mermaid"));
    ASSERT_TRUE(redrawn);
    EXPECT_NE(redrawn, diagram) << "an edit of the fence kept the old picture";
    EXPECT_EQ(pictureOf(storage(), view->string(), QStringLiteral("$$x^2")), formula);
}
