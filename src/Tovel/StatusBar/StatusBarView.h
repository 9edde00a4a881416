#pragma once

#include "TovelCore/Daily/SelectionCount.h"
#include "TovelCore/Daily/TextCounts.h"
#include "TovelCore/Editing/BlockFormat.h"
#include "TovelCore/Support/Scheduler.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <optional>

class Preferences;
class QLabel;
class StatusGoalButton;
class StatusPlainButton;
struct TovelNote;
class VaultStore;
class ZanthStatusBar;

// The strip under the note panes: the vim mode, the number of notes, the selected note's figures
// (words, characters, reading time, writing goal, running sprint, block format at the caret) or a
// selected board's summary, and at the right the selection's size, the indexing indicator and the
// notice after a tag rename.
//
// It reads the store and the editor's reports (AppSignals) and keeps only what the reports said;
// those start empty with each bar, and a bar that is hidden drops them and hears nothing until it
// is shown again. It writes the store in three places: the goal button asks for the writing-goal
// prompt, the sprint button ends the sprint, and the tag-rename notice clears itself.
class StatusBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 28;
    static constexpr qint64 noticeLifetimeMs = 6000;
    static constexpr qint64 sprintTickMs = 1000;
    static inline const QString writingAidsKey = QStringLiteral("TovelWritingAids");
    static inline const QString readingSpeedKey = QStringLiteral("TovelReadingSpeed");
    static constexpr qint64 defaultReadingSpeed = 238;

    StatusBarView(VaultStore &store, Preferences &preferences, QWidget *parent = nullptr);
    ~StatusBarView() override;

    // Reads everything shown again from the store, the preferences and the remembered reports.
    void refresh();

    // The items, left to right (for the host's tests and the window's accessibility checks).
    QLabel *vimItem() const { return m_vim; }
    QLabel *noteCountItem() const { return m_noteCount; }
    QLabel *canvasSummaryItem() const { return m_canvasSummary; }
    QLabel *wordsItem() const { return m_words; }
    QLabel *charactersItem() const { return m_characters; }
    QLabel *readingTimeItem() const { return m_readingTime; }
    StatusGoalButton *goalItem() const { return m_goal; }
    QLabel *sprintItem() const { return m_sprintLabel; }
    StatusPlainButton *sprintButton() const { return m_sprintButton; }
    QLabel *blockItem() const { return m_block; }
    QLabel *selectionItem() const { return m_selectionCount; }
    QWidget *indexingItem() const { return m_indexing; }
    QWidget *tagNoticeItem() const { return m_tagNotice; }
    QLabel *tagNoticeLabel() const { return m_tagNoticeLabel; }
    QWidget *editorNoticeItem() const { return m_editorNotice; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool isAway() const;
    void report(const std::function<void()> &remember);
    void applyColors();
    static std::optional<QString> canvasSummary(const TovelNote &note);
    void showStatistics(const TovelNote *note);
    void startSprintTicks();
    void stopSprintTicks();
    void tickSprint();
    void followTagNotice();
    void stopTagNotice();
    void showEditorNotice(const QString &text);
    void stopEditorNotice();
    qint64 readingSpeed() const;

    QPointer<VaultStore> m_store;
    Preferences &m_preferences;
    Scheduler &m_scheduler;

    // What the editor last reported.
    std::optional<BlockFormat> m_activeBlock;
    std::optional<QString> m_readabilitySummary;
    std::optional<SelectionCount> m_selection;
    std::optional<QString> m_vimMode;
    // The selected note's words and characters, recounted only where an edit changed its text,
    // and the state of its typed text they stand for.
    TextCounts m_counts;
    quint64 m_countedSerial = 0;
    TextCounts::Counts typedCounts();

    Scheduler::TaskId m_sprintTick = 0;
    Scheduler::TaskId m_noticeWait = 0;
    Scheduler::TaskId m_editorNoticeWait = 0;
    // The count the running notice wait belongs to.
    std::optional<int> m_noticeCount;

    ZanthStatusBar *m_bar;
    QLabel *m_vim;
    QLabel *m_noteCount;
    QLabel *m_canvasSummary;
    QLabel *m_words;
    QLabel *m_characters;
    QLabel *m_readingTime;
    StatusGoalButton *m_goal;
    QLabel *m_sprintLabel;
    StatusPlainButton *m_sprintButton;
    QLabel *m_block;
    QLabel *m_selectionCount;
    QWidget *m_indexing;
    QWidget *m_tagNotice;
    QLabel *m_tagNoticeLabel;
    QLabel *m_editorNoticeLabel;
    QWidget *m_editorNotice;
};
