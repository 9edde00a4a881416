#pragma once

#include <QSizeF>

class LayoutManager;

// The region text is laid out in: a width (and a height that is practically unbounded for an
// editor), with padding at both ends of every line fragment. A text view can make the width
// follow its own.
class TextContainer {
public:
    static constexpr qreal unboundedHeight = 1e7;

    explicit TextContainer(QSizeF size = {1e7, unboundedHeight});
    ~TextContainer();

    QSizeF size() const { return m_size; }
    void setSize(QSizeF size);
    qreal width() const { return m_size.width(); }

    qreal lineFragmentPadding() const { return m_lineFragmentPadding; }
    void setLineFragmentPadding(qreal padding);

    bool widthTracksTextView() const { return m_widthTracksTextView; }
    void setWidthTracksTextView(bool tracks) { m_widthTracksTextView = tracks; }
    bool heightTracksTextView() const { return m_heightTracksTextView; }
    void setHeightTracksTextView(bool tracks) { m_heightTracksTextView = tracks; }

    LayoutManager *layoutManager() const { return m_layoutManager; }

private:
    friend class LayoutManager;
    QSizeF m_size;
    qreal m_lineFragmentPadding = 5;
    bool m_widthTracksTextView = false;
    bool m_heightTracksTextView = false;
    LayoutManager *m_layoutManager = nullptr;
};
