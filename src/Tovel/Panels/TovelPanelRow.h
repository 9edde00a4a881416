#pragma once

#include "TovelText/Font.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;

// A side panel's list row: an optional symbol, the title with an optional context line under it,
// optional trailing text, an optional hairline along the top, and a soft background while the
// pointer is over it. Caller text shows verbatim, as plain text.
class TovelPanelRow : public QAbstractButton {
    Q_OBJECT
public:
    TovelPanelRow(std::optional<QString> symbol, const QString &title, const Font &titleFont,
                  std::optional<QString> context, std::optional<QString> trailing, bool dimmed, qreal leadingIndent,
                  bool showsSeparator, std::function<void()> action, QWidget *parent = nullptr);

    static constexpr qreal minimumHeight = 34;

    bool isHovering() const { return m_hovering; }
    // How much of the hover background shows, from 0 to 1 (animated between).
    qreal hoverAmount() const { return m_hoverAmount; }
    // The separator's leading inset, measured from the row's leading edge; absent without one.
    std::optional<qreal> separatorInset() const;

    QLabel *titleLabel() const { return m_title; }
    QLabel *contextLabel() const { return m_context; }
    QLabel *trailingLabel() const { return m_trailing; }
    QWidget *symbolView() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovering(bool hovering);

    QWidget *m_symbol = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_context = nullptr;
    QLabel *m_trailing = nullptr;
    bool m_showsSeparator;
    bool m_hovering = false;
    qreal m_hoverAmount = 0;
    QVariantAnimation *m_hoverAnimation;
};
