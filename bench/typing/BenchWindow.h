#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "RealPages.h"

class EditorView;
class QWidget;
class TovelApp;
class TovelNSTextView;

// The assembled application for the benchmarks: started as `tovel VAULT` starts it, with a profile
// of its own, on a vault folder the benchmark fills first. Keys go to whatever has focus, and the
// event loop runs until the window is idle again, so that what a benchmark times is everything a
// key sets off on the main thread, as a person at the keyboard pays for it.
class BenchWindow {
public:
    // Writes `files` (vault-relative path, text) into a fresh vault and opens it.
    explicit BenchWindow(const QList<std::pair<QString, QString>> &files);
    // Lets `fill` write the vault folder it is given, then opens it.
    explicit BenchWindow(const std::function<void(const QString &vault)> &fill);
    ~BenchWindow();

    TovelApp &app() const { return *m_app; }
    QString vaultPath() const { return m_folder.filePath(QStringLiteral("vault")); }

    // Selects the note and waits until its editor shows it and has the keys.
    EditorView *open(const QString &relativePath);
    TovelNSTextView *textView() const;
    QString noteId(const QString &relativePath) const;

    // The main thread's CPU time, in milliseconds.
    static double threadCpuMs();
    // The process's resident set now, in bytes.
    static qint64 residentBytes();
    // Runs the event loop until it has spent no CPU worth counting for `quietMs`; returns the main
    // thread's CPU time spent in the loop's turns until the last busy one, in milliseconds.
    static double runUntilIdle(int quietMs);
    // Where keys go: the text that was opened last, or the reference widget being measured.
    static inline QWidget *keysTo = nullptr;
    // One key pressed and released on `keysTo`, then the loop run until idle for
    // `quietMs`; returns the main thread's CPU time the key cost, in milliseconds.
    static double key(int key, const QString &text, int quietMs = 40, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Characters typed a key at a time, each answered before the next, then the loop run until the
    // autosave and every debounce behind the typing are done; the mean cost per character in
    // milliseconds of main-thread CPU.
    static double typePerKey(const QString &text);
    // Under `perf record --control fifo:CTL -D -1`, with TOVEL_PERF_CONTROL naming that fifo, turns
    // the recording on ("enable") or off ("disable"), so that only the measured part is recorded.
    static void perfControl(const char *command);

private:
    void launch();

    QTemporaryDir m_folder;
    std::unique_ptr<TovelApp> m_app;
};

using VaultGenerator::joinedRealPages;
using VaultGenerator::realSizePage;
// Plain prose of about `bytes` characters: sentences in paragraphs, no Markdown.
QString plainProse(qsizetype bytes);
