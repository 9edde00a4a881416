#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// A window's undo history of closures. A step is a closure that, while it runs, registers its own
// inverse: registrations made during an undo go to the redo stack, those made during a redo back
// to the undo stack, and any other registration starts a new step and clears the redo stack. A
// step that registers nothing (a change of order) can be undone but not redone.
//
// Each registration names a target, held weakly; entries whose target is gone are skipped, and a
// step with no live entry left is skipped as a whole.
class UndoManager : public QObject {
    Q_OBJECT
public:
    explicit UndoManager(QObject *parent = nullptr);
    ~UndoManager() override;

    // The manager of the widget's top-level window, made on first need. None for no widget, and
    // for a parentless widget that was never shown (it is not a window yet).
    static UndoManager *of(const QWidget *widget);

    // Adds `step` to the open step, or starts a step of its own outside a group.
    void registerUndo(QObject *target, std::function<void()> step);
    // Names the step being built, or the newest one on the stack registrations currently go to.
    void setActionName(const QString &name);

    // Everything registered between the two calls is one step; groups nest, the outermost counts.
    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return m_groupDepth; }

    bool canUndo() const;
    bool canRedo() const;
    // The name of the step that `undo()` / `redo()` would run; empty when there is none.
    QString undoActionName() const;
    QString redoActionName() const;
    bool isUndoing() const { return m_mode == Mode::undoing; }
    bool isRedoing() const { return m_mode == Mode::redoing; }

    void undo();
    void redo();
    void removeAllActions();

    // Steps on each stack (tests).
    int undoCount() const { return int(m_undo.size()); }
    int redoCount() const { return int(m_redo.size()); }

signals:
    // Any change of what can be undone or redone, or of their names.
    void changed();

private:
    struct Entry {
        QPointer<QObject> target;
        std::function<void()> step;
    };
    struct Step {
        QList<Entry> entries;
        QString name;
        bool isLive() const;
    };
    enum class Mode { normal, undoing, redoing };

    QList<Step> &stackForRegistrations();
    // Drops dead steps from the top of the stack and answers the live one there, if any.
    static const Step *liveTop(const QList<Step> &stack);
    void run(QList<Step> &from, QList<Step> &to, Mode mode);

    QList<Step> m_undo;
    QList<Step> m_redo;
    // The explicit group being built (depth > 0) or the step built while undoing or redoing.
    std::optional<Step> m_open;
    int m_groupDepth = 0;
    Mode m_mode = Mode::normal;
};
