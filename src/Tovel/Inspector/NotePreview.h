#pragma once

#include "TovelCore/Support/Scheduler.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// The content of the hover preview of a note: its title, up to three property chips, a compact
// rendering of its first four reading blocks and its vault path, 320 points wide.
class NotePreviewPopover : public QWidget {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 320;
    static constexpr int blockLimit = 4;
    static constexpr int chipLimit = 3;

    explicit NotePreviewPopover(const TovelNote &note, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *pathLabel() const { return m_path; }
    // "This note is empty." when the body holds only white space; absent otherwise.
    QLabel *emptyLabel() const { return m_empty; }
    QList<QLabel *> chips() const { return m_chips; }
    // One widget per previewed block, in order.
    QList<QWidget *> blockLines() const { return m_blocks; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_background;
    QWidget *m_border;
    QLabel *m_title;
    QLabel *m_path;
    QLabel *m_empty = nullptr;
    QList<QLabel *> m_chips;
    QList<QWidget *> m_blocks;
};

// The frameless window that carries a preview beside its row. It takes no focus, and draws the
// popover's shadow and an arrow pointing back at the row.
class NotePreviewWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int shadowMargin = 24;
    static constexpr int arrowLength = 7;

    explicit NotePreviewWindow(const TovelNote &note);

    NotePreviewPopover *popover() const { return m_popover; }
    // Places the window against the row's trailing edge (its leading edge when the screen has no
    // room there), centred on the row, and shows it.
    void showBeside(QWidget *row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NotePreviewPopover *m_popover;
    bool m_arrowOnLeft = true;
    int m_arrowY = 0;
};

// Shows a note's preview while the pointer rests on a widget: it opens `delayMs` after the last
// entry and closes the moment the pointer leaves. The delay runs on the scheduler.
class NotePreviewHover : public QObject {
    Q_OBJECT
public:
    NotePreviewHover(QWidget *row, TovelNote note, qint64 delayMs, Scheduler &scheduler);
    ~NotePreviewHover() override;

    bool isShowing() const { return !m_window.isNull(); }
    NotePreviewWindow *window() const { return m_window; }
    qint64 delayMs() const { return m_delayMs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void entered();
    void left();
    void open();
    void close();

    QPointer<QWidget> m_row;
    TovelNote m_note;
    qint64 m_delayMs;
    Scheduler &m_scheduler;
    Scheduler::TaskId m_task = 0;
    QPointer<NotePreviewWindow> m_window;
};

// Attaches the hover preview of `note` to `row`, with the delay in seconds.
NotePreviewHover *notePreview(QWidget *row, const TovelNote &note, double delaySeconds, Scheduler &scheduler);
