#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QSplitter;
class VaultStore;

// An invisible widget laid into the sidebar column. It finds the split view above it, moves the
// divider to the vault's remembered width once per vault, and reports widths the user sets by
// dragging the divider. Resizing the window moves no divider and saves nothing.
class SidebarSplitBridge : public QWidget {
public:
    using Save = std::function<void(double)>;

    // `vaultKey` is the open vault's folder path ("none" without a vault); `width` the width wanted
    // for it.
    SidebarSplitBridge(const QString &vaultKey, double width, Save save, QWidget *parent = nullptr);

    // Takes the current values: a new width for the same vault does not replace the wanted one,
    // so a divider the user dragged is not moved back.
    void update(const QString &vaultKey, double width, Save save);

    bool isHooked() const { return m_hooked; }

    // The store's side: clamps a dragged width and stores it when it differs.
    static Save savingTo(VaultStore &store);

protected:
    bool event(QEvent *event) override;

private:
    QSplitter *splitView() const;
    bool isSidebarCollapsed(const QSplitter &split) const;
    void hook();
    void applyIfNeeded();
    void dividerMoved();

    Save m_save;
    std::optional<std::pair<QString, double>> m_wanted;
    std::optional<QString> m_appliedKey;
    QPointer<QSplitter> m_split;
    bool m_hooked = false;
};
