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
    static inline const QString blockFormatChangedName = QStringLiteral("TovelBlockFormatChanged");
    static inline const QString selectionCountChangedName = QStringLiteral("tovel.selectionCountChanged");
    static inline const QString vimModeChangedName = QStringLiteral("tovel.vimModeChanged");
    static inline const QString writingAidsReadabilityName = QStringLiteral("tovel.writingAidsReadability");

    // The application's one instance, made on first use (from the main thread).
    static AppSignals &instance();

    // Posts by name, as the menu commands name them: the canvas zoom takes its command's raw value
    // as `object`, and an object that is not a string posts nothing; the editor's reports take their
    // payload as `object`, and anything but a map posts an empty payload. False for an unknown name.
    bool post(const QString &name, const QVariant &object = {});

signals:
    // The Help menu asks the canvas view for its keyboard-shortcut sheet.
    void tovelShowCanvasShortcuts();
    // The File menu asks the main window's content for its go-to-date sheet.
    void tovelGoToDate();
    // The View menu asks the canvas view to zoom; `command` is a CanvasZoomCommand raw value,
    // which the receiver reads with CanvasZoomCommands::fromRawValue and ignores when unknown.
    void tovelCanvasZoom(const QString &command);

    // The editor's reports to the status bar. Each payload may lack its keys or hold values of
    // another type; receivers read it defensively. An empty payload means "nothing to show".
    // `sender` is the reporting text view, or null for the reports that name none.
    // "format": the raw value of the block format at the caret.
    void tovelBlockFormatChanged(const QVariantMap &userInfo, QObject *sender = nullptr);
    // "words" and "characters" (integers) of the selection; empty when nothing is selected.
    void tovelSelectionCountChanged(const QVariantMap &userInfo, QObject *sender = nullptr);
    // "label": the vim mode's label; empty when vim keys are off.
    void tovelVimModeChanged(const QVariantMap &userInfo, QObject *sender = nullptr);
    // "summary": the writing aids' readability summary.
    void tovelWritingAidsReadability(const QVariantMap &userInfo, QObject *sender = nullptr);
    // "text": something the editor tells the user once, such as what it leaves unchecked.
    void tovelEditorNotice(const QVariantMap &userInfo, QObject *sender = nullptr);
    // The Edit menu's Copy has run its command (the standard copy has filled the pasteboard).
    void copyMenuItemDidRun();
};
