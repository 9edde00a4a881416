#pragma once

#include "Shared/UIComponents/Popover.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class FocusChromeRow;
class FocusExitButton;
class FocusWordCount;

class Preferences;
class QCheckBox;
class QFrame;
class VaultStore;

// The button that opens the focus view's settings: "Aa" and a small chevron.
class FocusSettingsButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FocusSettingsButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
};

// The row above the editor in focus mode: the note's word count with the session's change, the
// focus settings (dimming and typewriter scrolling, kept in the preferences) and the way out. It
// fades with the store's chrome flag, and the pointer reaching it brings it back.
class TovelFocusChromeRow : public QWidget {
    Q_OBJECT
public:
    static inline const QString dimSentenceKey = QStringLiteral("TovelFocusDimSentence");
    static inline const QString typewriterKey = QStringLiteral("TovelFocusTypewriter");
    static constexpr int rowHeight = 52;

    TovelFocusChromeRow(VaultStore &store, Preferences &preferences, QWidget *parent = nullptr);
    ~TovelFocusChromeRow() override;

    // The words of the selected note: its unsaved text when the editor holds some, else its body.
    static int words(const VaultStore &store);
    // Counts the words again and follows the store's fade flag.
    void refresh();

    FocusChromeRow *row() const { return m_row; }
    FocusWordCount *wordCount() const { return m_count; }
    QFrame *divider() const { return m_divider; }
    FocusSettingsButton *settingsButton() const { return m_settings; }
    FocusExitButton *exitButton() const { return m_exit; }
    bool showsSettings() const { return m_popover != nullptr; }
    Popover *settingsPopover() const { return m_popover; }
    void setShowsSettings(bool shows);

protected:
    void enterEvent(QEnterEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeSettings();
    QCheckBox *boundSwitch(const QString &title, const QString &key, bool fallback, QWidget *parent);

    QPointer<VaultStore> m_store;
    Preferences &m_preferences;
    FocusChromeRow *m_row;
    FocusWordCount *m_count;
    QFrame *m_divider;
    FocusSettingsButton *m_settings;
    FocusExitButton *m_exit;
    QPointer<Popover> m_popover;
    bool m_refreshPending = false;
};
