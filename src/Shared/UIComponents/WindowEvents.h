#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QSplitter;
class QWidget;
class Scheduler;

// The events of one top-level window that Qt does not report as such: live resizes, becoming key
// and main, updates and the represented file. Made on first use as a child of its window. A live
// resize is inferred: it starts at the first resize and ends once no resize came for
// `liveResizeQuietMs`. Full screen and minimising are read from the window's state changes.
class WindowEvents final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 liveResizeQuietMs = 300;

    // The window's events, created with `scheduler` (real timers when null) on first use; a
    // scheduler handed in must outlive the window.
    static WindowEvents *of(QWidget *window, Scheduler *scheduler = nullptr);
    // The window's events when they exist, without creating them.
    static WindowEvents *find(const QWidget *window);
    static bool isInLiveResize(const QWidget *window);

    QWidget *window() const { return m_window; }
    bool inLiveResize() const { return m_inLiveResize; }
    // Qt tells no one when a window's file path changes, so windows change it here.
    void setRepresentedFile(const QString &path);
    // The window's width before the resize that started the current (or last) live resize.
    int liveResizeStartWidth() const { return m_startWidth; }

    // Entry points for the event filter and for tests.
    void noteResize();
    void noteMove() { emit moved(); }
    void noteActivated();
    void noteUpdated() { emit didUpdate(); }
    void noteWillClose() { emit willClose(); }

signals:
    void resized();
    void moved();
    void willClose();
    void liveResizeStarted();
    void liveResizeEnded();
    void becameKey();
    void becameMain();
    void didUpdate();
    void representedFileChanged(const QString &path);
    void enteredFullScreen();
    void exitedFullScreen();
    void deminiaturized();
    void screenChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowEvents(QWidget *window, Scheduler *scheduler);
    ~WindowEvents() override;
    void endLiveResize();
    void noteStateChange(Qt::WindowStates old);

    QPointer<QWidget> m_window;
    Scheduler *m_scheduler;
    std::unique_ptr<Scheduler> m_ownScheduler;
    quint64 m_liveTask = 0;
    bool m_inLiveResize = false;
    int m_lastWidth = 0;
    int m_startWidth = 0;
};

// One process-wide report of a splitter that resized its panes (a moved handle or a pane that
// changed size), carrying the splitter. Listeners filter by window.
class SplitViewEvents final : public QObject {
    Q_OBJECT
public:
    static SplitViewEvents &instance();

signals:
    void splitViewResized(QSplitter *splitter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SplitViewEvents();
};
