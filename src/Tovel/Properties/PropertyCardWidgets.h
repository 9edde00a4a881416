#pragma once

#include "TovelText/Color.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <functional>

class QHBoxLayout;

// Small pieces the properties card is put together from.

// One line of text cut with an ellipsis where it does not fit: at the start for key paths, whose
// end names the leaf, at the end otherwise.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(const QString &text, const QFont &font, std::function<Color()> role, Qt::TextElideMode mode,
                QWidget *parent = nullptr);
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    // The text as drawn at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    std::function<Color()> m_role;
    Qt::TextElideMode m_mode;
};

// A one-line field that, while it is not being edited, shows its text from the start and cuts it
// with an ellipsis at the end, where a plain line edit would show the end it scrolled to. Being
// edited, it is an ordinary line edit over the whole text.
class ElidingLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ElidingLineEdit(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Back at the start, with the line edit's own scroll offset settled there too.
    void rest();
    QRect lineRect() const;
    bool m_editing = false;
    bool m_plainPaint = false;
};

// A button drawn as a symbol alone, in a colour role. `drawn` false keeps it in its place and
// clickable but paints nothing.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(const QString &symbol, qreal pointSize, std::function<Color()> role, QWidget *parent = nullptr);
    void setSymbol(const QString &symbol, std::function<Color()> role);
    const QString &symbol() const { return m_symbol; }
    void setDrawn(bool drawn);
    bool isDrawn() const { return m_drawn; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    qreal m_pointSize;
    std::function<Color()> m_role;
    bool m_drawn = true;
};

// A symbol shown at a size in a colour role, its name changeable.
class SymbolLabel : public QLabel {
    Q_OBJECT
public:
    SymbolLabel(const QString &symbol, qreal pointSize, std::function<Color()> role, QWidget *parent = nullptr);
    void setSymbol(const QString &symbol);
    const QString &symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    qreal m_pointSize;
    std::function<Color()> m_role;
};

// A widget whose whole rectangle answers a left click.
class ClickBox : public QWidget {
    Q_OBJECT
public:
    explicit ClickBox(std::function<void()> action, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_action;
};

// Up to five capsules of texts used elsewhere in the vault; a click hands the text to `take`.
// Empty, it hides. The chips never take the focus, so a click leaves the field being typed in.
class SuggestionStrip : public QWidget {
    Q_OBJECT
public:
    explicit SuggestionStrip(std::function<void(const QString &)> take, QWidget *parent = nullptr);
    void setEntries(const QStringList &entries);
    QStringList shownEntries() const;
    static constexpr int shownLimit = 5;

private:
    std::function<void(const QString &)> m_take;
    QHBoxLayout *m_layout;
    QStringList m_entries;
};
