#pragma once

#include "MarkdownRenderer.h"

#include <QWidget>
#include <functional>

class QVariantAnimation;

// A callout drawn as a tinted card: a header row (the kind's symbol, the title and, for a callout
// that folds, a chevron) over the body, which a click on the header folds and unfolds. Folding is
// view state only; the note is never written.
class CalloutBlockView : public QWidget {
    Q_OBJECT
public:
    // Makes the view of the callout's body; the reading view's block views supply it.
    using BodyView = std::function<QWidget *(const AttributedString &body)>;

    static constexpr qreal cornerRadius = 9;
    static constexpr qreal barWidth = 3;
    static constexpr qreal horizontalInset = 15;
    static constexpr qreal verticalInset = 13;
    static constexpr qreal bodySpacing = 7;
    static constexpr double foldDuration = 0.16;

    // Starts expanded as the fold mark says, and expanded without one.
    CalloutBlockView(MarkdownRenderer::Callout callout, BodyView bodyView, QWidget *parent = nullptr);

    const MarkdownRenderer::Callout &callout() const { return m_callout; }
    bool hasBody() const { return !m_callout.body.string().isEmpty(); }
    // A fold mark and a body: only then is there a chevron and does a click fold.
    bool isFoldable() const { return m_callout.openByDefault.has_value() && hasBody(); }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    // The clickable header row, and the body's view (null until the body is first shown).
    QWidget *header() const;
    QWidget *bodyView() const { return m_body; }
    // The chevron's turn in degrees: −90 folded, 0 expanded, in between while animating.
    qreal chevronAngle() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

signals:
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Header;
    void headerClicked();
    void ensureBody();
    void applyProgress(qreal progress);

    MarkdownRenderer::Callout m_callout;
    BodyView m_bodyView;
    bool m_expanded = true;
    qreal m_progress = 1; // 0 folded … 1 expanded
    Header *m_header = nullptr;
    QWidget *m_bodyFrame = nullptr; // the body with its space above
    QWidget *m_body = nullptr;
    QVariantAnimation *m_animation = nullptr;
};
