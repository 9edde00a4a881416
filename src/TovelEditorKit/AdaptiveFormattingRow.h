#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class FormattingOverflowMenu;
class QMenu;

// The classic formatting strip's content: every button when they fit; else the paragraph-style
// control and the "Formatting" menu; else that menu alone, holding the styles too. The first
// alternative whose ideal width fits is shown, the others are hidden.
class AdaptiveFormattingRow : public QWidget {
    Q_OBJECT
public:
    // The paragraph-style control, once as a control and once as menu entries.
    struct Styles {
        std::function<QWidget *()> control;
        std::function<void(QMenu *)> entries;
    };

    AdaptiveFormattingRow(Qt::Alignment alignment, QWidget *expanded, const std::optional<Styles> &styles,
                          const std::function<void(QMenu *)> &actions, QWidget *parent = nullptr);

    // Full row, styles with the menu, menu alone: in the order they are tried.
    const QList<QWidget *> &alternatives() const { return m_alternatives; }
    int shownIndex() const { return m_shown; }
    // The menu of the second alternative (actions only) and of the third (styles first).
    FormattingOverflowMenu *compactMenu() const { return m_compactMenu; }
    FormattingOverflowMenu *collapsedMenu() const { return m_collapsedMenu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    Qt::Alignment m_alignment;
    QList<QWidget *> m_alternatives;
    FormattingOverflowMenu *m_compactMenu = nullptr;
    FormattingOverflowMenu *m_collapsedMenu = nullptr;
    int m_shown = 0;
};
