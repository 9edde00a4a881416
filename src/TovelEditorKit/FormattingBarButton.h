#pragma once

#include "TovelCore/Editing/InlineFormattingSelection.h"
#include "TovelEditorKit/FormattingPresenceIndicator.h"

#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <optional>

// The press and hover highlight every formatting control shares.
namespace FormattingButtonStyle {
inline constexpr qreal radius = 4;
// The opacity of the tint under the control: none when disabled, strongest while pressed.
qreal backgroundOpacity(bool enabled, bool pressed, bool hovering);
// The whole control's opacity.
qreal opacity(bool enabled);
} // namespace FormattingButtonStyle

// One symbol button of the formatting bar, lit by whether its format covers the selection. With
// the floating presentation it is a 28 × 30 capsule, filled with the accent when on; otherwise a
// 26 × 24 cell whose symbol takes the accent when on or mixed. The form is chosen when the button
// is made; the presence follows the caret.
class FormattingBarButton : public QAbstractButton {
    Q_OBJECT
public:
    FormattingBarButton(const QString &symbol, const QString &title, const QString &help, FormattingPresence presence,
                        const QColor &tint, const std::optional<QColor> &accent, std::function<void()> action,
                        QWidget *parent = nullptr);

    // The system accent, the default for `accent`.
    static QColor systemAccent();

    const QString &symbol() const { return m_symbol; }
    const QString &title() const { return m_title; }
    const QString &help() const { return m_help; }
    FormattingPresence presence() const { return m_presence; }
    // Redraws the button only when the presence differs from the shown one.
    void setPresence(FormattingPresence presence);
    const QColor &tint() const { return m_tint; }
    const QColor &accent() const { return m_accent; }
    bool isFloatingForm() const { return m_floating; }
    bool isHovering() const { return m_hovering; }

    // Everything the button draws, from its current state.
    struct Look {
        QColor symbol;
        // The capsule under the symbol; transparent in the classic form and when not on.
        QColor capsule;
        // The press and hover highlight.
        QColor interaction;
        FormattingPresenceDecoration presence;
        qreal opacity = 1;
    };
    Look look() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_symbol;
    QString m_title;
    QString m_help;
    FormattingPresence m_presence;
    QColor m_tint;
    QColor m_accent;
    bool m_floating;
    bool m_hovering = false;
};
