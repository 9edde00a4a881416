#pragma once

#include <QWidget>
#include <functional>

// Where the formatting bar's content sits. With the floating presentation it floats as a capsule
// in one of three forms (expanded, compact, collapsed: the first whose ideal width fits), centred
// with room above and below; otherwise it is the classic strip, and the three forms are never made.
class FormattingCapsule : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *()>;

    // `height` would hide QWidget::height().
    static constexpr int capsuleHeight = 36;
    static constexpr int bottomGap = 44;
    static constexpr int topGap = 8;
    static constexpr int horizontalPadding = 6;

    FormattingCapsule(const Builder &expanded, const Builder &compact, const Builder &collapsed, const Builder &strip,
                      QWidget *parent = nullptr);

    bool isFloating() const { return m_floating; }
    // The capsules of the three forms, or the strip alone.
    const QList<QWidget *> &alternatives() const { return m_alternatives; }
    // The content inside each capsule (the strip itself when not floating).
    const QList<QWidget *> &contents() const { return m_contents; }
    int shownIndex() const { return m_shown; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    bool m_floating;
    QList<QWidget *> m_alternatives;
    QList<QWidget *> m_contents;
    int m_shown = 0;
};
