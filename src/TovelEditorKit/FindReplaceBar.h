#pragma once

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QWidget>

class FindBarControl;
class FindReplaceSession;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The bar that shows and edits a find session: a find row (query field, option toggles, status,
// previous / next / close) and, while the session shows replace, a replace row (replacement field,
// Replace and All). It reads no theme: its creator hands it the four colours.
class FindReplaceBar : public QWidget {
    Q_OBJECT
public:
    struct Palette {
        QColor ink;       // primary text and strong marks
        QColor secondary; // quiet text and symbols
        QColor page;      // the bar's surface
        QColor accent;    // active toggles and the error status
    };
    // The floating capsule over the editor, or a card.
    enum class Chrome { card, capsule };

    FindReplaceBar(FindReplaceSession *session, const Palette &palette, Chrome chrome, QWidget *parent = nullptr);

    FindReplaceSession *session() const { return m_session; }
    Chrome chrome() const { return m_chrome; }
    const Palette &palette() const { return m_palette; }

    // Room around the shape for its shadow; the shape is the widget's rectangle inside these.
    QMargins shadowMargins() const;
    // The painted shape, in widget coordinates.
    QRectF shapeRect() const;

    // The parts, for the host and for tests.
    QLineEdit *findField() const { return m_findField; }
    QLineEdit *replaceField() const { return m_replaceField; }
    QWidget *replaceRow() const { return m_replaceRow; }
    QLabel *statusLabel() const { return m_status; }
    FindBarControl *disclosure() const { return m_disclosure; }
    FindBarControl *previousButton() const { return m_previous; }
    FindBarControl *nextButton() const { return m_next; }
    FindBarControl *closeButton() const { return m_close; }
    FindBarControl *replaceButton() const { return m_replace; }
    FindBarControl *replaceAllButton() const { return m_replaceAll; }
    // Match Case, Whole Word, Regular Expression, In Selection.
    QList<FindBarControl *> toggles() const { return m_toggles; }

    // Puts the keyboard focus into the find field.
    void focusFindField();

signals:
    // The bar's fitting size changed (the replace row came or went).
    void fittingSizeChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void refresh();
    void close();
    // Matches exist, replacing is allowed and the pattern compiles.
    bool canReplace() const;

    QPointer<FindReplaceSession> m_session;
    Palette m_palette;
    Chrome m_chrome;
    QVBoxLayout *m_stack = nullptr;
    FindBarControl *m_disclosure = nullptr;
    QLineEdit *m_findField = nullptr;
    QList<FindBarControl *> m_toggles;
    QLabel *m_status = nullptr;
    FindBarControl *m_previous = nullptr;
    FindBarControl *m_next = nullptr;
    FindBarControl *m_close = nullptr;
    QWidget *m_replaceRow = nullptr;
    QLineEdit *m_replaceField = nullptr;
    FindBarControl *m_replace = nullptr;
    FindBarControl *m_replaceAll = nullptr;
};

// One of the bar's small custom-drawn controls: a symbol, a text, the "Done" pill, an option toggle
// or a bordered text button.
class FindBarControl : public QWidget {
    Q_OBJECT
public:
    enum class Look { plain, pill, toggle, bordered };

    FindBarControl(Look look, QWidget *parent = nullptr);

    Look look() const { return m_look; }
    // The symbol's name, or empty for a text control.
    QString symbol;
    QString title;
    QFont font;
    // Symbol or text colour, and the colour behind an active toggle or the pill's ink.
    QColor colour;
    QColor fill;
    QSize minimum;
    bool on = false;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Runs the action as a click would, when enabled.
    void click();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Look m_look;
    bool m_pressed = false;
};

// Hosts a find bar over a view (the editor's scroll view, or the editor pane) and shows it exactly
// while the session shows.
class FindBarHost : public QWidget {
    Q_OBJECT
public:
    FindBarHost(FindReplaceSession *session, const FindReplaceBar::Palette &palette, FindReplaceBar::Chrome chrome,
                QWidget *parent = nullptr);

    // The host over `over` for the session: the one already among its direct children, else a new
    // one, raised above its other children and kept in place as it resizes. Capsule chrome sits at
    // the top centre, 8 down and at least 8 from the leading edge; card chrome 10 down and 16 from
    // the trailing edge.
    static FindBarHost *install(QWidget *over, FindReplaceSession *session, const FindReplaceBar::Palette &palette,
                                FindReplaceBar::Chrome chrome);

    FindReplaceSession *session() const { return m_session; }
    FindReplaceBar *bar() const { return m_bar; }

    // The text-finder responder action: the sender's tag goes to the session; other senders do nothing.
    void performTextFinderAction(const QVariant &sender);

    // Puts the host where its chrome belongs in its parent.
    void place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Keys and clicks that land on the bar stay with it, never reaching the text underneath.
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QPointer<FindReplaceSession> m_session;
    FindReplaceBar *m_bar = nullptr;
};
