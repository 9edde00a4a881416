#pragma once

#include "ThemePreferencesFixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

// Settings tests: the theme fixture's clean preferences and light desktop, with the keys the
// settings window writes removed too.
class SettingsTest : public ThemePreferencesTest {
protected:
    void SetUp() override
    {
        ThemePreferencesTest::SetUp();
        clear();
    }

    void TearDown() override
    {
        clear();
        ThemePreferencesTest::TearDown();
    }

    static QVariant stored(const char *key) { return defaults().value(QString::fromLatin1(key)); }

    // Runs what the event loop has queued, deferred deletions included.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    static void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

private:
    static void clear()
    {
        for (const char *key : {"TovelSettingsPane", "TovelTextWidth", "TovelEditorFace", "TovelReaderFace",
                                "TovelEditorFontFamily", "TovelSpacingDensity"})
            defaults().remove(QString::fromLatin1(key));
    }
};
