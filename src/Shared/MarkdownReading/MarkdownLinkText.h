#pragma once

#include "TovelText/AttributedString.h"
#include "TovelText/Color.h"
#include "TovelText/Font.h"
#include "TovelText/ParagraphStyle.h"
#include "TovelText/TextView.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

// Read-only prose of the reading view that holds links or math: selectable, focusable (so the
// find bar can search it), drawing no background, and sized height-for-width so that it sits in
// the reading view's vertical stack. A click on a link goes to `onOpen` and nowhere else.
class MarkdownLinkText : public TextView {
    Q_OBJECT
public:
    using OpenAction = std::function<void(const QUrl &)>;

    struct Math {
        // The text with its math spans replaced by pictures.
        std::function<AttributedString(const AttributedString &)> substitute;
    };

    // What the view shows; every update rebuilds the displayed string from these.
    struct Content {
        AttributedString text;
        Font font;               // for runs without a font of their own
        qreal lineSpacing = 0;
        TextAlignment alignment = TextAlignment::left;
        Color linkColor;
        Color textColor;         // for runs without a foreground colour of their own
        std::optional<Math> math; // absent: math source stays text
        OpenAction onOpen;
    };

    explicit MarkdownLinkText(QWidget *parent = nullptr);
    explicit MarkdownLinkText(const Content &content, QWidget *parent = nullptr);
    ~MarkdownLinkText() override;

    // Renders the content. A string equal in characters and attributes to what is shown touches
    // nothing; equal characters with new attributes keep the selection.
    void updateView(const Content &content);
    // The string the view would show for the content (fonts, colours, paragraph style, math).
    static AttributedString displayString(const Content &content);

    // The size for a proposed width; absent before the view has text storage.
    std::optional<QSizeF> sizeThatFits(std::optional<qreal> proposedWidth) const;

    static bool containsLink(const AttributedString &text);
    // The proposed width when above zero and finite, else the current width when above zero,
    // else 400.
    static qreal measuringWidth(std::optional<qreal> proposedWidth, qreal currentWidth);
    // The height, rounded up to a whole point, that the string needs laid out at `width` (at
    // least 1) in a text stack of its own; equal to what the live view draws at that width.
    static qreal height(const AttributedString &string, qreal width);

    // Lays the text out at the width the host is about to give the view and returns the height
    // heightForWidth() gives for it: the one layout serves the measure and the drawing.
    int layOutAt(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // The page around the text scrolls, never the text itself.
    void wheelEvent(QWheelEvent *event) override;

private:
    class Coordinator;
    std::optional<QUrl> stringLinkAt(QPointF viewportPoint) const;

    std::unique_ptr<Coordinator> m_coordinator;
    // The last height asked for, by width; dropped whenever the text changes.
    mutable std::optional<std::pair<int, int>> m_heightForWidth;
};

// The reading view's front for a link text: left-aligned, in the link colour, and reporting the
// first baseline so that list markers and check boxes beside it line up with its first line.
class ReadingTextView : public MarkdownLinkText {
    Q_OBJECT
public:
    struct Fields {
        AttributedString text;
        Font font;
        qreal lineSpacing = 0;
        Color textColor;
        std::optional<MarkdownLinkText::Math> math;
        OpenAction onOpen;
        // The theme's link colour; the host passes it (the theme lives above this module).
        // Absent: the system's link colour.
        std::optional<Color> linkColor;
    };

    explicit ReadingTextView(QWidget *parent = nullptr);
    explicit ReadingTextView(const Fields &fields, QWidget *parent = nullptr);

    void setFields(const Fields &fields);
    static MarkdownLinkText::Content content(const Fields &fields);

    // The first line's baseline from the view's top: what a fresh layout gives for `font`.
    qreal firstBaseline() const { return m_firstBaseline; }
    static qreal firstBaseline(const Font &font);

private:
    qreal m_firstBaseline = 0;
};
