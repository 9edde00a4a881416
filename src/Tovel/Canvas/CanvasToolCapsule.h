#pragma once

#include "Tovel/Canvas/CanvasChromeSurface.h"

#include <QPointer>
#include <QToolButton>
#include <functional>
#include <utility>

class CanvasController;
class CanvasLinkPrompt;
class ChromeIconButton;
class HoverHighlight;
class QMenu;

// The menu of the vault's notes to put on the board: a borderless icon that opens its menu at
// once, filled afresh each time it opens.
class CanvasNoteMenuButton : public QToolButton {
    Q_OBJECT
public:
    using Choices = std::function<QList<std::pair<QString, QString>>()>;
    using Choose = std::function<void(const QString &path)>;

    CanvasNoteMenuButton(Choices choices, Choose choose, QWidget *parent = nullptr);

    // Fills the menu from the choices; what opening it does first.
    void rebuildMenu();
    HoverHighlight *highlight() const { return m_highlight; }

    static inline const QString emptyLine = QStringLiteral("No notes in this vault");
    static constexpr int buttonWidth = 30;
    static constexpr int side = 28;
    static constexpr double symbolSize = 13;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Choices m_choices;
    Choose m_choose;
    QMenu *m_menu = nullptr;
    HoverHighlight *m_highlight = nullptr;
};

// The row of tools for putting things on the board: the selection tool, a new card, pictures
// from disk, grouping, a note of the vault and a web link.
class CanvasToolCapsule : public CanvasChromeSurface {
    Q_OBJECT
public:
    CanvasToolCapsule(CanvasController &controller, CanvasNoteMenuButton::Choices noteChoices,
                      std::function<void()> chooseImages, QWidget *parent = nullptr);

    QList<ChromeIconButton *> buttons() const;
    ChromeIconButton *groupButton() const { return m_group; }
    CanvasNoteMenuButton *noteMenuButton() const { return m_notes; }
    CanvasLinkPrompt *linkPrompt() const { return m_prompt; }
    QWidget *divider() const { return m_divider; }

    // What the link button does: the prompt, opened blank.
    void openLinkPrompt();

private:
    void followSelection();

    QPointer<CanvasController> m_controller;
    ChromeIconButton *m_group = nullptr;
    CanvasNoteMenuButton *m_notes = nullptr;
    CanvasLinkPrompt *m_prompt = nullptr;
    QWidget *m_divider = nullptr;
};
