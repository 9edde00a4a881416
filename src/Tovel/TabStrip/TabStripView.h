#pragma once

#include "TovelCore/Vault/TovelNote.h"

#include <QHash>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class QVariantAnimation;
class TabTween;
class VaultStore;

// The row of open notes over the detail column: one tab per open note in the store's tab order,
// the selected note's tab raised as a card, the preview tab's title in italics, a new-note button
// after the tabs and, once the tabs no longer fit, a menu of every open tab. The tabs are store
// state: the strip reads them and changes them only through the store. Painted as one widget so
// that every tab takes one width from one rule and tabs can grow and shrink in and out.
class TabStripView : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 34;
    static constexpr qreal leadingInset = 8;
    static constexpr qreal minTabWidth = 96;
    static constexpr qreal maxTabWidth = 150;
    static constexpr qreal iconButtonWidth = 30;
    static constexpr qreal edgeFade = 18;
    static constexpr qreal closeSize = 16;
    static constexpr qreal closeInset = 6;

    struct Entry {
        QString id;
        TovelNote note;
    };

    struct Layout {
        qreal tabWidth = maxTabWidth;
        qreal regionWidth = 0;
        bool overflowing = false;
        friend bool operator==(const Layout &, const Layout &) = default;
    };

    // The opacity of the tab region's leading and trailing ends: 0 where tabs are hidden.
    struct Fade {
        qreal fraction = 0.5; // of the region's width over which each end fades in
        qreal leading = 1;
        qreal trailing = 1;
        friend bool operator==(const Fade &, const Fade &) = default;
    };

    explicit TabStripView(VaultStore &store, QWidget *parent = nullptr);
    ~TabStripView() override;

    // Every tab one width for `tabCount` tabs in `available` points (the strip less its inset).
    static Layout layout(int tabCount, qreal available);
    static Fade edgeFadeMask(const Layout &layout, int tabCount, qreal scrollOffset);
    // The tab's symbol: boards by their extension in any case, then PDFs and images by kind;
    // none for notes and every other file.
    static std::optional<QString> symbol(const TovelNote &note);
    // The file name without its extension, whatever the note's contents say.
    static QString tabTitle(const TovelNote &note);

    // The open tabs whose note is loaded, in tab order.
    QList<Entry> entries() const;
    Layout currentLayout() const;

    // View state.
    const std::optional<QString> &hoveredID() const { return m_hoveredID; }
    qreal scrollOffset() const { return m_scrollOffset; }

    // Where things are, in the strip's coordinates (tabs as they stand, scrolled, unclipped).
    QRectF regionRect() const;
    std::optional<QRectF> tabRect(const QString &id) const;
    std::optional<QRectF> closeButtonRect(const QString &id) const;
    QRectF newNoteButtonRect() const;
    std::optional<QRectF> allTabsButtonRect() const;

    // Whether a tab shows (and takes clicks on) its close button, and whether the divider at its
    // trailing edge shows.
    bool showsCloseButton(const QString &id) const;
    bool showsDivider(const QString &id) const;
    // The 0 to 1 weight of a tab's italic title (1 for the preview tab once settled).
    qreal italicWeight(const QString &id) const;
    // The 0 to 1 presence of a tab: its opacity, and its share of its width while growing in or
    // shrinking out. Leaving tabs are listed until they are gone.
    qreal presence(const QString &id) const;
    QStringList shownIDs() const;
    bool isAnimating() const;

    // What a click on a tab and on its close button do.
    void selectTab(const QString &id);
    void closeTab(const QString &id);
    bool isActiveTab(const QString &id) const;
    // What the new-note button does, and its help tag; the all-tabs button opens the menu.
    void createNote();
    QString newNoteHelp() const;
    void popUpMenu();

    // The menu of every open tab as it is when opened; the caller owns it.
    QMenu *makeAllTabsMenu(QWidget *parent = nullptr) const;
    // The all-tabs menu on screen, if any.
    QMenu *openMenu() const { return m_menu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Tab;

    void storeChanged(int prop);
    void syncTabs(bool animate);
    void reveal(const std::optional<QString> &id);
    void scrollTo(qreal offset, bool animate);
    void clampScroll();
    void setHovered(const std::optional<QString> &id);
    void pointerAt(const QPointF &point);
    // The button (a Button) and the tab under `point`, as things show now.
    std::pair<int, std::optional<QString>> hitTest(const QPointF &point) const;

    Tab *tab(const QString &id) const;
    // The x of each shown tab's leading edge in the scrolled row (before the inset and offset).
    QList<qreal> rowPositions() const;
    qreal rowWidth() const;
    std::optional<QString> tabAt(const QPointF &point) const;
    void setHoveredButton(int button);
    // 0 to 1: how far the button's hover square has faded in.
    qreal buttonHover(int button) const;
    void paintTab(QPainter &painter, const Tab &tab, qreal x, qreal width, bool divider) const;
    bool reduceMotion() const;

    VaultStore &m_store;
    std::optional<QString> m_hoveredID;
    qreal m_scrollOffset = 0;
    QList<Tab *> m_tabs; // shown tabs, leaving ones included, in row order
    QVariantAnimation *m_scroll;
    QPointer<QMenu> m_menu;
    enum class Button { none, newNote, allTabs, close };
    Button m_hoveredButton = Button::none;
    // The hover squares of the new-note button, the all-tabs button and the hovered tab's close button.
    std::unique_ptr<TabTween> m_buttonHover[3];
    QString m_pressedID;
    Button m_pressedButton = Button::none;
};
