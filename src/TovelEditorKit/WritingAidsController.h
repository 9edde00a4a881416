#pragma once

#include "Shared/WritingAids/WritingAidMark.h"
#include "Shared/WritingAids/WritingAidReadability.h"
#include "Shared/WritingAids/WritingAidSentence.h"
#include "Shared/WritingAids/WritingAidsOptions.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelCore/Support/TextRange.h"
#include "TovelEditorKit/WritingAidMarkBox.h"
#include "TovelEditorKit/WritingAidsPalette.h"
#include "TovelEditorKit/WritingAidsSettings.h"
#include "TovelEditorKit/WritingAidsWorker.h"
#include "TovelText/TextView.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Executor;
class Preferences;
class QAction;
class QPainter;
class QWidget;
class WritingAidHoverCard;

// What the hover card says about a mark.
struct WritingAidHoverPresentation {
    QString title;
    QString detail;
    friend bool operator==(const WritingAidHoverPresentation &, const WritingAidHoverPresentation &) = default;
};

// The writing aids of one editor text view: after each pause in typing it analyses the text off
// the main thread, drops results an edit has overtaken and paints the rest as temporary
// attributes of the view's layout manager, so nothing reaches the text, the undo stack or the
// clipboard. The sentence at the caret is never marked. It also owns the pointer tracking of the
// view (the hover card) and the writing-aid items of its context menu.
class WritingAidsController : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maximumLength = 2'000'000;
    static inline const QString rhythmMarkKey = QStringLiteral("sentence-rhythm");
    // Seconds between the last change and the analysis, for every controller.
    static inline double idleDelay = 0.3;

    explicit WritingAidsController(const WritingAidsSettings &settings = WritingAidsSettings::tovel(),
                                   QObject *parent = nullptr);
    ~WritingAidsController() override;

    const WritingAidsSettings settings;
    // Ranges of a text that are never analysed (the note's math); called on the worker's thread.
    std::function<QList<TextRange>(const QString &text)> extraExclusions;
    // Told the readability summary of every new analysis, or nothing when the marks are cleared.
    std::function<void(const std::optional<QString> &summary)> onReadability;
    // Whose "Ignore Here" choices apply; absent keys them by this controller.
    std::optional<QString> documentKey;

    WritingAidsPalette palette() const { return m_palette; }
    void setPalette(const WritingAidsPalette &palette);
    bool isEditing() const { return m_isEditing; }
    void setEditing(bool editing);
    Preferences &defaults() const;
    // Where the switches are read; null reads the application's preferences.
    void setDefaults(Preferences *defaults);
    // Where the debounce waits; null gives real timers. Must outlive the controller.
    void setScheduler(Scheduler *scheduler);
    // Where the analysis runs; null gives the worker's own thread. Must outlive the controller.
    void setExecutor(Executor *executor);
    // Replaces the worker (and its cache): how each block is analysed; null uses the shared engine.
    void setBlockAnalyser(WritingAidsWorker::BlockAnalyser analyser);

    void attach(TextView *textView);
    TextView *textView() const { return m_textView; }
    void textDidChange();
    void selectionDidChange();
    void refresh();
    void repaintAll();
    void clear();
    // Analyses and applies on the spot, waiting for the worker.
    void analyseNow();

    bool isActive() const;
    const QList<WritingAidMark> &marks() const { return m_marks; }
    const QList<WritingAidSentence> &sentences() const { return m_sentences; }
    const std::optional<WritingAidReadability> &readability() const { return m_readability; }
    bool isStale() const { return m_stale; }
    quint64 generation() const { return m_generation; }

    // Fills the tints of the sentences in `rect` (document coordinates) behind the text.
    void drawTints(QPainter &painter, const QRectF &rect) const;

    // -- Pointer and menu
    void mouseMoved(QPointF viewportPoint, QPointF globalPoint);
    void mouseExited();
    // The character under a viewport point, none beside a line's glyphs.
    std::optional<qsizetype> characterIndex(QPointF viewportPoint) const;
    // The painted mark at a character: a word mark before a sentence tint.
    std::optional<WritingAidMark> mark(qsizetype characterIndex) const;
    static WritingAidHoverPresentation hoverPresentation(const WritingAidMark &mark);
    bool isHoverCardVisible() const;
    // The open card, for looking at what it shows; null when closed.
    QWidget *hoverCard() const;
    const std::optional<WritingAidMark> &hoveredMark() const { return m_hoveredMark; }
    // The items of a right-click at a viewport point, owned by `parent`; none off every mark.
    QList<QAction *> menuItems(QPointF viewportPoint, QWidget *parent);
    QList<QAction *> menuItems(const WritingAidMark &mark, QWidget *parent);
    // Menu actions; each reads its mark from the sender's data and does nothing without one.
    void ignoreHere(const QAction *sender);
    void alwaysIgnore(const QAction *sender);
    void turnOff(const QAction *sender);

    // The colour that stands for a painted mark.
    QColor hoverColour(const WritingAidMarkBox &box) const;
    // The key under which "Ignore Here" hides a mark in its sentence as it now reads.
    static QString ignoreKey(const WritingAidMark &mark, const QString &sentenceText);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schedule(double delaySeconds);
    void cancelPending();
    void analyse();
    void apply(const WritingAids::Analysis &analysis);
    void repaint(const QList<TextRange> &ranges);
    std::optional<TextRange> caretSentence(qsizetype location) const;
    // Clears the painted keys over `cleared` and paints the marks and sentences given, in one pass
    // over the layout manager's attribute runs.
    void paint(const QList<TextRange> &cleared, const QList<WritingAidMark> &marks,
               const QList<WritingAidSentence> &sentences, qsizetype length);
    void removePaintedKeys(TextRange range);
    void redraw();
    WritingAidsWorker::Request request() const;
    QString resolvedDocumentKey() const;
    void hideHoverCard();
    void detachFromView();
    void observeDefaults();
    std::shared_ptr<const WritingAidMarkBox> markBox(qsizetype characterIndex) const;

    static QHash<QString, QSet<QString>> &sessionIgnores();

    QPointer<TextView> m_textView;
    QPointer<QWidget> m_trackedViewport;
    WritingAidsPalette m_palette = WritingAidsPalette::standard();
    bool m_isEditing = true;
    Preferences *m_defaults = nullptr;
    QList<WritingAidMark> m_marks;
    QList<WritingAidSentence> m_sentences;
    std::optional<WritingAidReadability> m_readability;
    quint64 m_generation = 0;
    Scheduler::TaskId m_pending = 0;
    bool m_stale = true;
    std::optional<TextRange> m_paintedCaretSentence;
    std::optional<WritingAidsOptions> m_lastOptions;
    bool m_lastQuotes = false;
    bool m_lastRhythm = false;
    bool m_lastActive = false;
    QMetaObject::Connection m_defaultsObserver;
    std::shared_ptr<WritingAidsWorker> m_worker;
    Executor *m_executor = nullptr;
    std::unique_ptr<Scheduler> m_ownScheduler;
    Scheduler *m_scheduler = nullptr;
    std::unique_ptr<WritingAidHoverCard> m_hoverCard;
    std::optional<WritingAidMark> m_hoveredMark;
};
