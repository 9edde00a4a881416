#pragma once

#include "TovelCore/Support/Scheduler.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The floating card that offers to undo a destructive change for a while: a symbol, a title over
// a subtitle, an action button and a close button. It knows nothing of the store: its caller fills
// it in and decides what the two buttons do. Its lifetime is a cancellable single-shot on the
// scheduler, keyed by `identity`: it starts when the card is shown and starts afresh whenever the
// identity changes; when it runs out the card calls `onDismiss`. New texts under the same identity
// keep the running deadline. Undo does not stop the lifetime.
class UndoBannerView : public QWidget {
    Q_OBJECT
public:
    // Everything the caller gives the card, in the order the card is described.
    struct Content {
        QString symbol;
        QString title;
        QString subtitle;
        QString identity;
        QString actionLabel;
        std::function<void()> onUndo;
        std::function<void()> onDismiss;
        double lifetime = 0; // seconds, finite and not negative
    };

    static constexpr int maximumWidth = 420;
    static constexpr qreal cornerRadius = 10;
    static constexpr qreal shadowRadius = 12;
    static constexpr qreal shadowOffsetY = 4;
    static constexpr double shadowOpacity = 0.18;
    static constexpr double borderOpacity = 0.22;

    UndoBannerView(Content content, Scheduler &scheduler, QWidget *parent = nullptr);
    ~UndoBannerView() override;

    // Takes new texts and actions; a new identity restarts the lifetime.
    void setContent(Content content);
    const Content &content() const { return m_content; }

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QPushButton *actionButton() const { return m_action; }
    QAbstractButton *closeButton() const { return m_close; }
    // Whether a lifetime is running.
    bool isCounting() const { return m_task != 0; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class CloseButton;
    void startLifetime();
    void applyContent();
    void applyColours();

    Content m_content;
    Scheduler &m_scheduler;
    Scheduler::TaskId m_task = 0;
    bool m_started = false;
    QLabel *m_symbol;
    QLabel *m_title;
    QLabel *m_subtitle;
    QPushButton *m_action;
    QAbstractButton *m_close;
};
