#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <optional>

#include <QToolBar>
class QWidget;

// What the toolbar composition reads of a window's toolbar: its items in order, which of them
// show, which are hidden on purpose, and where their views stand in the window. A window declares
// its toolbar by giving it a Toolbar child object; tests hand in fakes with fixed geometry.
class Toolbar : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isVisible() const = 0;
    virtual qsizetype itemCount() const = 0;
    virtual QString itemIdentifier(qsizetype index) const = 0;
    // Hidden on purpose (the item's action is not visible), as opposed to pushed into overflow.
    virtual bool itemHidden(qsizetype index) const = 0;
    // The item view's rectangle in window coordinates; absent when the item has no view, the
    // view is outside the window or the view or one of its ancestors is hidden.
    virtual std::optional<QRectF> itemViewFrame(qsizetype index) const = 0;
    // Identifiers of the items laid out in the bar (not in the overflow menu); absent when the
    // toolbar cannot tell.
    virtual std::optional<QStringList> visibleItems() const = 0;

    // The toolbar a window declared: its first direct Toolbar child.
    static Toolbar *of(const QWidget *window);
};

// A QToolBar as the window's toolbar. Items are the bar's actions; an item's identifier is its
// action's objectName and its view the bar's widget for it. Widgets the bar hid for want of room
// are in the overflow (extension) menu. Separators and flexible spaces (widgets that expand
// horizontally) are items without a view to measure.
class QToolBarToolbar final : public Toolbar {
    Q_OBJECT
public:
    // Becomes a child of `window`, so that Toolbar::of(window) finds it.
    QToolBarToolbar(QToolBar *toolBar, QWidget *window);

    QToolBar *toolBar() const { return m_toolBar; }

    bool isVisible() const override;
    qsizetype itemCount() const override;
    QString itemIdentifier(qsizetype index) const override;
    bool itemHidden(qsizetype index) const override;
    std::optional<QRectF> itemViewFrame(qsizetype index) const override;
    std::optional<QStringList> visibleItems() const override;

private:
    QPointer<QToolBar> m_toolBar;
};
