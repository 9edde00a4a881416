#pragma once

#include <QColor>
#include <QPointer>
#include <QToolButton>

class EditorFormattingState;
class QMenu;

// The pull-down that shows the paragraph style at the caret ("Body" or a heading level) and
// restyles the selected paragraphs through the state's callback. It follows the state's published
// block format and never changes it itself: the new style shows once the text view reports it.
class ParagraphStylePicker : public QToolButton {
    Q_OBJECT
public:
    static constexpr int labelWidth = 86;

    explicit ParagraphStylePicker(EditorFormattingState &state, QWidget *parent = nullptr);

    void setForeground(const QColor &color);
    // The current style's title, "Body" when none is reported.
    QString currentTitle() const;
    QMenu *styleMenu() const { return m_menu; }

    // The seven styles as entries of `menu`, the current one marked; choosing one restyles.
    static void addEntries(QMenu *menu, EditorFormattingState &state);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<EditorFormattingState> m_state;
    QMenu *m_menu;
    QColor m_foreground;
};
