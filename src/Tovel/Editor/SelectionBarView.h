#pragma once

#include "TovelCore/Editing/InlineFormattingSelection.h"

#include <QAbstractButton>
#include <QWidget>

// One button of the floating selection bar: a symbol that highlights while hovered and shows
// whether its format is on, off or mixed over the selection.
class HoverButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString accessibilityValue READ accessibilityValue)
public:
    enum class Role { format, link, wikilink };

    HoverButton(const QString &symbol, const QString &label, Role role, int tag, QWidget *parent);

    Role role() const { return m_role; }
    int tag() const { return m_tag; }
    bool hovering() const { return m_hovering; }

    // Off unless mixed states are allowed, when mixed stays mixed.
    FormattingPresence presence() const { return m_presence; }
    void setAllowsMixedState(bool allows) { m_allowsMixed = allows; }
    void setPresence(FormattingPresence presence);
    // "Off", "On" or "Mixed" once a presence is set; empty before.
    QString accessibilityValue() const { return m_accessibilityValue; }
    void setAccessibilityValue(const QString &value) { m_accessibilityValue = value; }
    // Redraws after a change of hover or presence.
    void refreshPresence() { update(); }

    QSize sizeHint() const override { return {30, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_symbol;
    Role m_role;
    int m_tag;
    bool m_hovering = false;
    bool m_allowsMixed = false;
    FormattingPresence m_presence = FormattingPresence::off;
    QString m_accessibilityValue;
};

// The rounded bar of format and link buttons that floats over a selection. It never takes the
// keyboard focus and shows the arrow pointer, not the text cursor. `alpha` fades it in.
class SelectionBarView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal alpha READ alpha WRITE setAlpha)
public:
    static constexpr int barHeight = 34;
    static constexpr int cornerRadius = 9;

    explicit SelectionBarView(QWidget *parent = nullptr);

    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);
    QList<HoverButton *> buttons() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_alpha = 1;
};
