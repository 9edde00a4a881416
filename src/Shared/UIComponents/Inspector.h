#pragma once

#include "Shared/UIComponents/ToolbarBinding.h"
#include "TovelText/Color.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QBoxLayout;
class QScrollArea;
#include <QVariantAnimation>
class ToolbarComposerAnchor;

// The measures of an inspector column and its cards, in points.
namespace InspectorCardMetrics {
inline constexpr qreal columnWidth = 288;
inline constexpr qreal cardWidth = 280;
inline constexpr qreal trailingInset = 8;
inline constexpr qreal bottomInset = 8;
inline constexpr qreal topInset = 1;
inline constexpr qreal cornerRadius = 12;
inline constexpr qreal contentPadding = 12;
inline constexpr qreal blockSpacing = 14;
inline constexpr qreal hairlineWidth = 0.5;
inline constexpr qreal sectionHeaderHeight = 19;
inline constexpr qreal chevronPointSize = 8.5;
inline constexpr qreal chevronBox = 16;
inline constexpr qreal headerToBox = 6;
inline constexpr qreal rowHeight = 34;
inline constexpr qreal shadowY = 4;
inline constexpr qreal shadowRadius = 8;
inline constexpr qreal shadowOpacity = 0.06;
Color fill();
Color ring();
} // namespace InspectorCardMetrics

// A floating rounded card holding one inspector, marked for the toolbar composition.
class InspectorCard : public QWidget {
    Q_OBJECT
public:
    InspectorCard(qreal scale, QWidget *content, QWidget *parent = nullptr);

    // The card's own surface, inside the insets.
    QWidget *surface() const { return m_surface; }
    ToolbarComposerAnchor *anchor() const { return m_anchor; }

private:
    QWidget *m_surface;
    ToolbarComposerAnchor *m_anchor;
};

// Rows on a faint rounded plate, a hairline between each two.
class InspectorGroupBox : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 10;
    static constexpr qreal sidePadding = 10;

    explicit InspectorGroupBox(const QList<QWidget *> &rows = {}, QWidget *parent = nullptr);
    void addRow(QWidget *row);
    int rowCount() const { return int(m_rows.size()); }
    // Where the hairlines run: one under every row but the last.
    QList<QRectF> separatorRects() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QBoxLayout *m_layout;
    QList<QWidget *> m_rows;
};

// A label that shrinks its text to fit, from its own size down to a floor, then elides it.
class ShrinkingLabel : public QWidget {
    Q_OBJECT
public:
    ShrinkingLabel(const QString &text, qreal pointSize, qreal smallestPointSize, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    // The size and text as drawn at the current width.
    qreal shownPointSize() const;
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    qreal m_pointSize;
    qreal m_smallest;
};

// A labelled row with its control at the trailing end.
class InspectorRow : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal labelPointSize = 13;
    static constexpr qreal smallestLabelPointSize = 10;

    InspectorRow(const QString &label, QWidget *control, QWidget *parent = nullptr);
    ShrinkingLabel *label() const { return m_label; }

private:
    ShrinkingLabel *m_label;
};

// A section with a chevron header; its content exists only while it is expanded.
class InspectorAccordion : public QWidget {
    Q_OBJECT
public:
    InspectorAccordion(const QString &title, ToolbarBinding<bool> isExpanded, std::function<QWidget *()> content,
                       QWidget *parent = nullptr);

    // Builds or removes the content to match the binding.
    void updateView();
    QWidget *content() const { return m_content; }
    QString chevronSymbol() const;
    QAbstractButton *header() const { return m_header; }
    // The unfolding or folding started by the header, while it runs.
    QVariantAnimation *motion() const { return m_motion; }

private:
    // The header's toggle animates; the owner's updates do not.
    void apply(bool animated);
    void animateHeight(QWidget *holder, int from, int to, std::function<void()> done);
    // Ends a motion in flight at its end state.
    void settleMotion();

    ToolbarBinding<bool> m_isExpanded;
    std::function<QWidget *()> m_makeContent;
    QAbstractButton *m_header;
    QBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_leaving;
    QPointer<QVariantAnimation> m_motion;
};

// A 250-point side panel: a title bar with a hide button over a scrolling body.
class InspectorPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 250;

    InspectorPanel(ToolbarBinding<bool> showInspector, QWidget *content, QWidget *parent = nullptr);
    QAbstractButton *hideButton() const { return m_hide; }
    QLabel *title() const { return m_title; }
    // The panel folding away after its hide button, while it runs.
    QVariantAnimation *motion() const { return m_motion; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Narrows the panel to nothing, then hides it; an owner that removes the panel at once on the
    // binding's change cuts this short.
    void foldAway();

    QPointer<QVariantAnimation> m_motion;
    ToolbarBinding<bool> m_showInspector;
    QLabel *m_title;
    QAbstractButton *m_hide;
};
