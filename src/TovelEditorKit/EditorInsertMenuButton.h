#pragma once

#include "TovelEditorKit/EditorInsertItem.h"
#include "TovelEditorKit/FlatMenuButton.h"

#include <QColor>
#include <QStringList>
#include <functional>

class QMenu;

// The plus-sign button that offers the whole insert catalogue. It knows nothing of the editor: an
// item the host carries out goes to `command`, a ready template (caret marker kept) to `insert`.
class EditorInsertMenuButton : public FlatMenuButton {
    Q_OBJECT
public:
    using Command = std::function<void(EditorInsertItem)>;
    using Template = std::function<void(const QString &insertionTemplate, bool isBlock)>;

    static QStringList defaultCalloutKinds();
    // The tag submenu shows no more tags than this.
    static constexpr int maxTags = 25;

    EditorInsertMenuButton(bool vaultItems, const QStringList &tags, const QStringList &calloutKinds, const QColor &tint,
                           Command command, Template insert, QWidget *parent = nullptr);

    bool vaultItems() const { return m_vaultItems; }
    const QStringList &tags() const { return m_tags; }
    const QStringList &calloutKinds() const { return m_calloutKinds; }
    QColor tint() const { return m_tint; }
    void setVaultItems(bool on);
    void setTags(const QStringList &tags);
    void setCalloutKinds(const QStringList &kinds);
    void setTint(const QColor &tint);

    // "warning" and "my kind" as the submenu shows them: "Warning", "My Kind".
    static QString capitalisedWords(const QString &text);

private:
    // The menu is made afresh from the current fields, as each opening shows them.
    void rebuildMenu();

    bool m_vaultItems;
    QStringList m_tags;
    QStringList m_calloutKinds;
    QColor m_tint;
    Command m_command;
    Template m_insert;
    QMenu *m_menu;
};
