#pragma once

#include "TovelEditorKit/EditorCaretBlinker.h"
#include "TovelEditorKit/EditorCaretStyle.h"
#include "TovelEditorKit/EditorEditing.h"
#include "TovelText/TextView.h"

#include <QHash>
#include <QPointer>
#include <QUndoStack>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

class QMenu;
class Scheduler;

// The text view of the rich-projection writing view. It draws the caret in the user's style,
// keeps the caret off hidden line-break backslashes, completes wiki links after "[[" and lets its
// host extend the context menu and supply the undo stack. It knows nothing of the projection or
// the note: whatever it cannot decide itself it asks through the optional callbacks below, which
// the host sets and replaces at any time (each is read when it is needed).
class WritingTextView : public TextView, public ParagraphKeyAccepting {
    Q_OBJECT
public:
    // The fading caret's timer runs on `scheduler` (real timers when null), which must outlive the
    // view; its phase counts from now on the scheduler's clock.
    explicit WritingTextView(QWidget *parent = nullptr, Scheduler *scheduler = nullptr);
    // The same on a text stack the caller owns (`container` in a layout manager with a storage).
    WritingTextView(TextContainer *container, QWidget *parent, Scheduler *scheduler = nullptr);
    ~WritingTextView() override;

    // Complete wiki-link titles after "[[".
    bool offersWikiLinks = false;
    // When set, the view's undo stack; null leaves the view its own.
    QUndoStack *pageUndoManager() const { return m_pageUndoManager; }
    void setPageUndoManager(QUndoStack *stack);
    // Adds the host's items to the menu built for one context-menu event.
    std::function<void(QMenu &menu, QContextMenuEvent *event)> contextMenuProvider;
    std::function<bool(qsizetype characterIndex, QPointF pointInView)> onDoubleClickCharacter;
    std::function<void(const QString &label)> onFootnoteClick;
    std::function<void(const std::optional<QString> &label, QRectF frame)> onFootnoteHover;
    std::function<bool(const QString &label)> onFootnoteNoteClick;
    std::function<bool(qsizetype characterIndex)> onTaskClick;
    std::function<bool(const QString &text)> onPastePlainText;
    std::function<std::optional<QString>(TextRange displayRange)> onCopySource;
    std::function<bool(TextRange displayRange)> onCutRichSelection;
    // The spoken name of each object character, by display position.
    QHash<qsizetype, QString> richObjectAccessibilityLabels;
    // After the input method's composition was set, changed or cleared.
    std::function<void()> onMarkedTextChange;
    bool pastesParagraphs = false;
    std::function<bool(const QUrl &url)> onFollowLink;
    std::function<void(const std::optional<QUrl> &url, QRectF frame, qsizetype characterIndex)> onHoverLink;
    std::function<std::optional<std::pair<TextRange, QUrl>>(qsizetype characterIndex)> mentionAt;

    // The caret's shape, weight and blink; absent draws the text view's own caret.
    const std::optional<EditorCaretStyle> &caretStyle() const { return m_caretStyle; }
    // A different style repaints the view and restarts the fading timer; the same one does nothing.
    void setCaretStyle(const std::optional<EditorCaretStyle> &style);
    // Whether the fading caret's timer runs.
    bool isFading() const { return m_blinker.isRunning(); }
    // The origin of the fading caret's phase.
    QDateTime smoothStart() const { return m_blinker.start(); }

    // The undo stack every edit of the view goes to.
    QUndoStack *undoManager() const { return undoStack(); }

    // The title typed since an unclosed "[[" on the caret's line: from after the brackets to the
    // caret. Absent without one, after a "]" or a lone "[", and for a caret outside the text.
    static std::optional<TextRange> wikiPartialRange(const QString &text, qsizetype caret);

    // Where the first run labelled as footnote `label` lies, in document coordinates.
    std::optional<QRectF> footnoteFrame(const QString &label) const;

    void setSelectedRanges(const QList<TextRange> &ranges, SelectionAffinity affinity, bool stillSelecting) override;
    void moveRight() override;
    std::unique_ptr<QMenu> menuForEvent(QContextMenuEvent *event) override;
    void setNeedsDisplay(const QRectF &documentRect) override;
    std::optional<TextRange> rangeForUserCompletion() const override;
    void insertCompletion(const QString &word, TextRange partialRange, TextMovement movement, bool isFinal) override;

    // -- Pointer. Points are document coordinates; each test grows the glyph under the point by
    // its own margin.
    std::optional<QUrl> link(QPointF point) const;
    std::optional<QString> footnoteLabel(QPointF point) const;
    // The note label drawn left of a footnote definition's first line.
    std::optional<QString> footnoteNoteLabel(QPointF point) const;
    // How long the pointer rests on a link, mention or footnote before it is reported.
    static constexpr qint64 hoverDelayMs = 450;

    // -- Copy and paste, through EditorPasteboard::current(): RTF, plain text and the Markdown
    // source out; the Markdown source, the host, paragraphs or the ordinary paste in.
    void copy() override;
    void cut() override;
    void paste() override;

    // -- Accessibility: the text without hidden marks, drawn glyphs spoken, and each labelled
    // object character an image element.
    struct AccessibilityElement {
        qsizetype position = 0; // of the object character in the storage
        QString label;
        QString help;
        friend bool operator==(const AccessibilityElement &, const AccessibilityElement &) = default;
    };
    static inline const QString accessibilityHelp = QStringLiteral("Double-click or press Return to edit");
    QList<AccessibilityElement> accessibilityElements(TextRange range) const;
    QString accessibilityString(TextRange range) const override;
    QList<QObject *> accessibilityChildren() const override;
    std::optional<std::pair<QString, std::vector<int>>> accessibilityTextAndOffsets() const override;

protected:
    void drawInsertionPoint(QPainter &painter, const QRectF &rect, const QColor &color, bool turnedOn) override;
    void markedTextDidChange() override;
    void presentCompletionList(CompletionList *list, const QRect &anchorRect) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateSmoothBlink();
    std::optional<Font> viewFont() const;

    QPointer<QUndoStack> m_pageUndoManager;
    std::optional<EditorCaretStyle> m_caretStyle;
    EditorCaretBlinker m_blinker;

    // Pointer state and its pending reports.
    struct Mention {
        QUrl url;
        QRectF frame;
        qsizetype characterIndex = 0;
    };
    Scheduler &hoverScheduler();
    std::optional<qsizetype> characterUnderPoint(QPointF point, qreal grow, qreal growY) const;
    std::optional<Mention> mention(QPointF point) const;
    std::optional<std::pair<QRectF, qsizetype>> linkFrame(QPointF point) const;
    bool isUnderPointer(const QMouseEvent &event) const;
    void pointerMoved(QMouseEvent *event);
    void pointerLeft();
    void endLinkHover();
    void trackFootnoteHover(std::optional<QPointF> point);
    Scheduler *m_scheduler = nullptr;
    std::unique_ptr<TimerScheduler> m_ownScheduler;
    std::optional<QUrl> m_hoveredUrl;
    quint64 m_hoverWork = 0;
    std::optional<QString> m_hoveredFootnote;
    quint64 m_footnoteHoverWork = 0;
    mutable QList<QPointer<QObject>> m_accessibleElements;
};
