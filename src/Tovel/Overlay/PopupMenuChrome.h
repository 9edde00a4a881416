#pragma once

#include <QList>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;
class VisualEffectBackground;

// A key hint in a popup's footer: the key or mark, what it does, whether that is set in the
// monospaced design, and an optional rich label shown instead of `label`.
struct PopupHint {
    // Text with formats over it, drawn with QTextLayout.
    struct Attributed {
        QString text;
        QList<QTextLayout::FormatRange> formats;
    };

    QString key;
    QString label;
    bool mono = false;
    std::optional<Attributed> attributed;

    QString id() const { return key + label; }
};

// The frame of the small popups the editor opens at the caret (link completion, slash commands):
// a fixed-height list of 25-point rows that keeps the highlighted row in view, a position thumb for
// lists longer than 8 rows, a footer of key hints, and the popover look (material, 8-point rounded
// corners, hairline edge, shadow). The pointer is the arrow over the whole popup. The widget keeps
// margins around the popup for the shadow.
class PopupMenuChrome : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of the rows, stacked top to bottom; row i is the row of index i.
    PopupMenuChrome(qreal width, int rowCount, int highlightedIndex, QList<PopupHint> hints,
                    std::optional<QString> trailingHint, QList<QWidget *> rows, QWidget *parent = nullptr);

    static constexpr qreal rowHeight = 25;
    static constexpr int visibleRows = 8;
    static constexpr qreal trackLength = 200;
    static constexpr qreal cornerRadius = 8;
    static constexpr qreal shadowRadius = 14;
    static constexpr qreal shadowOffsetY = 4;
    static constexpr double shadowOpacity = 0.22;

    // 25 × n + 8 with n the row count clamped to 1…8.
    static qreal listHeight(int rowCount);
    // No thumb (absent) up to 8 rows.
    static std::optional<qreal> thumbHeight(int rowCount);
    // From 0 (first row or before) to 1 (last row or beyond).
    static double thumbProgress(int rowCount, int highlightedIndex);

    int rowCount() const { return m_rowCount; }
    int highlightedIndex() const { return m_highlightedIndex; }
    // Scrolls the new row to the centre of the list when the index changes.
    void setHighlightedIndex(int index);
    // Puts `fresh` in the place of `current` (or adds it to `host`'s layout when there is none)
    // and makes it current, its highlighted row brought into view from the top. The old chrome is
    // hidden and deleted later: one of its rows may be delivering the click that led here.
    static void swapIn(PopupMenuChrome *&current, PopupMenuChrome *fresh, QWidget *host);
    // Replaces the rows (the chrome takes ownership) and their count.
    void setRows(int rowCount, QList<QWidget *> rows);

    // The popup's rectangle inside the widget, and the list area and thumb inside that.
    QRect popupRect() const;
    QRectF listRect() const;
    std::optional<QRectF> thumbRect() const;
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *footer() const { return m_footer; }
    QWidget *divider() const { return m_divider; }
    VisualEffectBackground *material() const { return m_material; }
    // The labels of the hint bar as shown, cut to fit.
    QStringList shownHintLabels() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Thumb;
    class Border;
    class HintLabel;
    class HintBar;
    void layoutOverlays();
    void scrollToCentre(int index);

    qreal m_width;
    int m_rowCount;
    int m_highlightedIndex;
    QWidget *m_popup;
    VisualEffectBackground *m_material;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QList<QWidget *> m_rows;
    QWidget *m_divider = nullptr;
    QWidget *m_footer = nullptr;
    QList<HintLabel *> m_hintLabels;
    Thumb *m_thumb;
    Border *m_border;
    QImage m_shadow;
    QSize m_shadowSize;
};
