#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QWidget>
#include <optional>

class LauncherContent;
class QPushButton;
class QSplitter;
class VaultStore;

// The launcher's whole content: a fixed sidebar with the application's name and the two vault
// buttons, and the main column of start tiles, recent vaults and themes. Each column pads its
// content so that it lands at fixed places in the launcher window, whatever the column's frame.
class VaultPickerView : public QWidget {
public:
    static inline const QString taglineInFull = QStringLiteral("Your Markdown files stay in a folder you control. Tovel has no account, sync service or AI.");
    // Where each column's content lands, in window coordinates.
    static constexpr QRect sidebarTarget{QPoint(24, 62), QPoint(227, 607)};
    static constexpr QRect mainTarget{QPoint(270, 34), QPoint(871, 607)};
    static constexpr int sidebarWidth = 252;
    static constexpr int mainMinimumWidth = 648;

    VaultPickerView(VaultStore &store, QWidget *parent = nullptr);

    // The padding that puts a column's content at `target` given the column's frame in window
    // coordinates; never negative.
    static QMargins padding(const QRect &columnFrame, const QRect &target);
    // Gives the first window identified as the launcher the theme's window colour (the system's
    // while the theme has none); no launcher window, nothing.
    static void repaintWindowChrome(const QList<QWidget *> &windows, const std::optional<QColor> &themed);

    QSplitter *splitter() const { return m_split; }
    QWidget *sidebarContent() const { return m_sidebarContent; }
    LauncherContent *content() const { return m_content; }
    QPushButton *openButton() const { return m_open; }
    QPushButton *newButton() const { return m_new; }

private:
    QWidget *makeSidebar(VaultStore &store);

    QSplitter *m_split = nullptr;
    QWidget *m_sidebarContent = nullptr;
    LauncherContent *m_content = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_new = nullptr;
};
