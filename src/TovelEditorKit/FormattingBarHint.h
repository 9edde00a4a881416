#pragma once

#include "TovelCore/Support/Scheduler.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

class Preferences;
class QWidget;

// A small first-use hint above the formatting bar. Each time the bar appears the hint shows for a
// few seconds, until it has been shown `showings` times in the life of the preference, whichever
// pane showed it. It floats over the bar's window, so it may stand above the bar's own rectangle.
class FormattingBarHint : public QObject {
    Q_OBJECT
public:
    static constexpr int showings = 3;
    static constexpr int seconds = 4;
    static inline const QString countKey = QStringLiteral("FormattingBarHintShown");
    // How far above the bar's top edge the hint's top edge sits.
    static constexpr int lift = 24;
    static constexpr int fadeMs = 600;

    // Watches `content` appearing; `defaults` and `mainQueue` must outlive the hint.
    FormattingBarHint(QWidget *content, const QString &text, Preferences &defaults, Scheduler &mainQueue);
    ~FormattingBarHint() override;

    const QString &text() const { return m_text; }
    bool isVisible() const { return m_visible; }
    // The hint's label, made on its first showing.
    QLabel *label() const { return m_label; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void appeared();
    void hide();
    void follow();

    QPointer<QWidget> m_content;
    QString m_text;
    Preferences &m_defaults;
    Scheduler &m_mainQueue;
    bool m_visible = false;
    QPointer<QLabel> m_label;
    Scheduler::TaskId m_hideTask = 0;
};

// Attaches the hint to `content`, which owns it.
FormattingBarHint *formattingBarHint(QWidget *content, const QString &text, Preferences &defaults, Scheduler &mainQueue);
