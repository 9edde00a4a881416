/*
 * Checks that AppSignals turns a posted name into the matching Qt signal, that zoom commands
 * convert to and from their exact strings, and when the donate link is shown. A posted zoom
 * command travels as its raw string and is turned back into the enum by the receiver.
 */
#include "TovelCore/Url/AppSignals.h"
#include "TovelCore/Url/CanvasZoomCommand.h"
#include "TovelCore/Url/TovelLinks.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(AppSignals, PostsByNameAndZoomNeedsAStringObject)
{
    // The instance is shared by the whole process, so the spies count only what is emitted after
    // they are attached.
    AppSignals &center = AppSignals::instance();
    QSignalSpy zoom(&center, &AppSignals::tovelCanvasZoom);
    QSignalSpy goToDate(&center, &AppSignals::tovelGoToDate);
    QSignalSpy shortcuts(&center, &AppSignals::tovelShowCanvasShortcuts);

    EXPECT_TRUE(center.post(QStringLiteral("TovelCanvasZoom")));
    // True means the name is known, not that a signal went out: with no object or a number the
    // zoom signal stays silent.
    EXPECT_TRUE(center.post(QStringLiteral("TovelCanvasZoom"), 3));
    EXPECT_EQ(zoom.count(), 0);
    EXPECT_TRUE(center.post(QStringLiteral("TovelCanvasZoom"), CanvasZoomCommands::rawValue(CanvasZoomCommand::zoomToFit)));
    ASSERT_EQ(zoom.count(), 1);
    EXPECT_EQ(CanvasZoomCommands::fromRawValue(zoom.at(0).at(0).toString()), CanvasZoomCommand::zoomToFit);

    EXPECT_TRUE(center.post(QStringLiteral("TovelGoToDate")));
    EXPECT_TRUE(center.post(QStringLiteral("TovelShowCanvasShortcuts")));
    // Names are case-sensitive; the unknown spelling returns false and leaves the count at 1.
    EXPECT_FALSE(center.post(QStringLiteral("tovelGoToDate")));
    EXPECT_EQ(goToDate.count(), 1);
    EXPECT_EQ(shortcuts.count(), 1);
}

TEST(AppSignals, ZoomCommandRawValuesAreExact)
{
    // These strings are the posted form of each command, so renaming one breaks whoever posts it
    // by text.
    const std::pair<CanvasZoomCommand, const char *> table[] = {{CanvasZoomCommand::zoomIn, "zoomIn"},
                                                                {CanvasZoomCommand::zoomOut, "zoomOut"},
                                                                {CanvasZoomCommand::actualSize, "actualSize"},
                                                                {CanvasZoomCommand::zoomToFit, "zoomToFit"}};
    for (const auto &[command, raw] : table) {
        EXPECT_EQ(CanvasZoomCommands::rawValue(command), QString::fromUtf8(raw));
        EXPECT_EQ(CanvasZoomCommands::fromRawValue(QString::fromUtf8(raw)), command);
    }
    EXPECT_EQ(CanvasZoomCommands::fromRawValue(QStringLiteral("ZoomToFit")), std::nullopt);
    EXPECT_EQ(CanvasZoomCommands::fromRawValue(QString()), std::nullopt);
}

TEST(AppSignals, DonateLinkHiddenOnlyByAnExistingReceipt)
{
    QTemporaryDir dir;
    const QString receipt = dir.filePath(QStringLiteral("receipt"));
    EXPECT_TRUE(TovelLinks::showsDonateLink(std::nullopt));
    // A path alone is not enough to hide the link; the file has to exist, though it may be empty,
    // as below.
    EXPECT_TRUE(TovelLinks::showsDonateLink(receipt));
    QFile file(receipt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(TovelLinks::showsDonateLink(receipt));
}
