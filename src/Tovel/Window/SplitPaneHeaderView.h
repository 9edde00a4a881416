#pragma once

#include "TovelCore/Vault/TovelNote.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>
#include <QWidget>

class QToolButton;
class VaultStore;

// The thin header over the second pane: a menu naming the pane's note that puts another note
// there, a button that swaps the panes' notes and one that ends the split. It changes nothing
// itself; every action is a store operation.
class SplitPaneHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerHeight = 30;

    SplitPaneHeaderView(VaultStore &store, const TovelNote &note, QWidget *parent = nullptr);

    const TovelNote &note() const { return m_note; }

    // The open tabs' notes in tab order, without the pane's note and tabs whose note is gone.
    QList<TovelNote> openCandidates() const;
    // The pane menu as it is when opened: "Open" with those notes, then "Vault" with the vault's
    // notes by title without the pane's note and the open tabs' notes; each section only when it
    // has notes. In a vault of many notes "Vault" lists only those opened lately and those beside
    // the pane's note, and a last item opens a searchable list of them all. The caller owns it.
    QMenu *makeMenu(QWidget *parent = nullptr) const;

    QAbstractButton *paneMenuButton() const { return m_paneButton; }
    QToolButton *swapButton() const { return m_swap; }
    QToolButton *closeButton() const { return m_close; }
    // The menu on screen, if any.
    QMenu *openMenu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void popUpMenu();

    VaultStore &m_store;
    TovelNote m_note;
    QAbstractButton *m_paneButton;
    QToolButton *m_swap;
    QToolButton *m_close;
    QPointer<QMenu> m_menu;
};
