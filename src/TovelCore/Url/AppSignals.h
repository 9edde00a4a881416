#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// Application-wide notifications by which menu commands reach views that have no connection to
// them. One signal per notification name; posted and received on the main thread.
class AppSignals : public QObject {
    Q_OBJECT
public:
    static inline const QString showCanvasShortcutsName = QStringLiteral("TovelShowCanvasShortcuts");
    static inline const QString goToDateName = QStringLiteral("TovelGoToDate");
    static inline const QString canvasZoomName = QStringLiteral("TovelCanvasZoom");

    // The application's one instance, made on first use (from the main thread).
    static AppSignals &instance();

    // Posts by name, as the menu commands name them: the canvas zoom takes its command's raw value
    // as `object`, and an object that is not a string posts nothing. False for an unknown name.
    bool post(const QString &name, const QVariant &object = {});

signals:
    // The Help menu asks the canvas view for its keyboard-shortcut sheet.
    void tovelShowCanvasShortcuts();
    // The File menu asks the main window's content for its go-to-date sheet.
    void tovelGoToDate();
    // The View menu asks the canvas view to zoom; `command` is a CanvasZoomCommand raw value,
    // which the receiver reads with CanvasZoomCommands::fromRawValue and ignores when unknown.
    void tovelCanvasZoom(const QString &command);
};
