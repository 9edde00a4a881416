/*
 * Puts a canvas board into a live window and lets a test act on it as a user would. The
 * constructor parses JSON, shows the window, sets the zoom and binds the controller, so a test can
 * send input at once. The press, drag and click helpers funnel into one mouse method that converts
 * view points to widget points, while text and keys go to the open editor or the focused widget.
 * Results are read back through the document, selection and undo helpers.
 */
#pragma once

#include "Themes/FakeSettingsPortal.h"
#include "Shared/CanvasBoardKit/CanvasAnnouncer.h"
#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasCardEditor.h"
#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/Themes/SystemSettings.h"
#include "Shared/UIComponents/UndoManager.h"
#include "TovelCore/Support/Preferences.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

// A board in a shown, active 400 × 300 scroll view window, driven through real mouse and key
// events. Points are in view coordinates; `card(id)` gives a card's view rectangle.
struct EditBoard {
    // Declared before the scroll view, which is handed a pointer to it: members are destroyed in
    // reverse order, so the settings and preferences outlive the window using them.
    SystemSettings settings{FakeSettingsPortal::with(QStringLiteral("reduced-motion"), 1u)};
    Preferences preferences{QString()};
    CanvasController controller;
    CanvasScrollView scroll;
    CanvasBoardView *view;

    explicit EditBoard(const char *json, double magnification = 1) : view(new CanvasBoardView(CanvasDocument(QByteArray(json))))
    {
        scroll.setSystemSettings(&settings);
        scroll.setMagnificationRange(0.1, 3);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setBoard(view);
        scroll.resize(400, 300);
        scroll.show();
        scroll.activateWindow();
        // Key events are sent to the focus widget, and there is none while no window of the
        // application is active.
        QApplication::setActiveWindow(&scroll);
        scroll.setMagnification(magnification, QPointF(0, 0));
        view->applyBounds();
        view->setPreferences(&preferences);
        controller.bind(view);
    }

    UndoManager &undo() const { return *view->undoManager(); }
    const CanvasDocument &document() const { return view->document(); }
    // Dereferences the lookup directly, so the id must exist in the document. The node is returned
    // by value and does not follow later edits.
    CanvasDocument::Node node(const QString &id) const { return *document().node(id); }
    QRectF card(const QString &id) const { return view->viewRect(node(id)); }
    QList<QString> nodeIds() const
    {
        QList<QString> ids;
        for (const CanvasDocument::Node &n : document().nodes())
            ids.append(n.id());
        return ids;
    }
    QList<QString> edgeIds() const
    {
        QList<QString> ids;
        for (const CanvasDocument::Edge &e : document().edges())
            ids.append(e.id());
        return ids;
    }

    void mouse(QEvent::Type type, QPointF viewPoint, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
    {
        // Callers pass view coordinates, but Qt events carry widget coordinates, so the conversion
        // happens once here for each event.
        const QPointF local = view->toWidget(viewPoint);
        QMouseEvent event(type, local, view->mapTo(view->window(), local), view->mapToGlobal(local), button, buttons,
                          modifiers);
        QApplication::sendEvent(view, &event);
    }
    void press(QPointF p, Qt::KeyboardModifiers m = {}, Qt::MouseButton b = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, p, b, b, m);
    }
    void dragTo(QPointF p, Qt::KeyboardModifiers m = {}, Qt::MouseButton b = Qt::LeftButton)
    {
        // A move has no button that changed, so the held one appears just in the button state. A
        // release is the reverse: it names the button, and the state is already empty.
        mouse(QEvent::MouseMove, p, Qt::NoButton, b, m);
    }
    void release(QPointF p, Qt::KeyboardModifiers m = {}, Qt::MouseButton b = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonRelease, p, b, Qt::NoButton, m);
    }
    void click(QPointF p, Qt::KeyboardModifiers m = {})
    {
        press(p, m);
        release(p, m);
    }
    void doubleClick(QPointF p)
    {
        click(p);
        // Qt delivers the second press of a double click as this event type in place of a normal
        // press.
        mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, {});
        release(p);
    }
    // A press, a drag in steps to `to`, and the release there.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers m = {})
    {
        press(from, m);
        dragTo(from + (to - from) / 2, m);
        dragTo(to, m);
        release(to, m);
    }

    CanvasCardEditor *editor() const { return view->editor(); }
    // Needs an open editor, so check editor() for null first.
    void type(const QString &text) { editor()->insertText(text); }
    void key(int key, Qt::KeyboardModifiers m = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, m);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    }
};
