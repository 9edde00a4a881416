#pragma once

#include <QStringList>
#include <optional>

// The back and forward list of one editor pane. Entries are note ids; the history knows nothing
// of notes or files, the store decides when to record and when to step.
struct NavigationHistory {
    static constexpr qsizetype limit = 100;

    // Oldest first; the last entry is the next step back.
    QStringList back;
    // The last entry is the next step forward (the note most recently stepped back from).
    QStringList forward;

    bool canGoBack() const { return !back.isEmpty(); }
    bool canGoForward() const { return !forward.isEmpty(); }

    // Records a move from `leaving` to `arrivingAt`. Nothing is recorded when the pane showed
    // nothing or the note did not change; otherwise the forward list is emptied and the back list
    // is capped at `limit`, dropping its oldest entry.
    void record(const std::optional<QString> &leaving, const std::optional<QString> &arrivingAt);
    // The note to show, or nothing when there is no step; the current note, when there is one,
    // goes onto the other list.
    std::optional<QString> stepBack(const std::optional<QString> &current);
    std::optional<QString> stepForward(const std::optional<QString> &current);
    // Removes every entry of `id` (a deleted note), then collapses runs of equal entries.
    void forget(const QString &id);
    // Replaces every entry of `oldId` by `newId`, then collapses runs of equal entries.
    void rename(const QString &oldId, const QString &newId);
    void clear();

    friend bool operator==(const NavigationHistory &, const NavigationHistory &) = default;
};
