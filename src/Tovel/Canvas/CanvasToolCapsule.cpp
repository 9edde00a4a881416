/*
 * Builds the floating row of board tools and the button that lists the vault's notes. The select,
 * card and group buttons call the controller, the picture button runs the callback given to the
 * constructor, and the link button opens a prompt whose answer comes back by signal and reaches
 * the controller as a link. The note button asks for its choices again each time its menu is about
 * to show and passes the chosen path on. Selection changes flow the other way, from the controller
 * to the enabled state of the group button.
 */
#include "Tovel/Canvas/CanvasControllerCommand.h"
#include "Tovel/Canvas/CanvasToolCapsule.h"

#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/HoverHighlight.h"
#include "Shared/UIComponents/MenuTitle.h"
#include "Tovel/Canvas/CanvasChromeDivider.h"
#include "Tovel/Canvas/CanvasKeyText.h"
#include "Tovel/Canvas/CanvasLinkPrompt.h"
#include "Tovel/Canvas/ChromeIconButton.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace {

constexpr int itemGap = 2;
constexpr int padding = 4;

} // namespace

CanvasNoteMenuButton::CanvasNoteMenuButton(Choices choices, Choose choose, QWidget *parent)
    : QToolButton(parent), m_choices(std::move(choices)), m_choose(std::move(choose)), m_menu(new QMenu(this))
{
    const QString name = QStringLiteral("Add note from vault");
    setToolTip(name);
    setAccessibleName(name);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    // With InstantPopup a press opens the menu straight away, so the button needs no click handler
    // of its own.
    setPopupMode(QToolButton::InstantPopup);
    setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"
                                 "QToolButton::menu-indicator { image: none; width: 0; }"));
    setFixedSize(buttonWidth, side);
    setMenu(m_menu);
    m_highlight = hoverHighlight(this, 6);
    connect(m_menu, &QMenu::aboutToShow, this, &CanvasNoteMenuButton::rebuildMenu);
}

void CanvasNoteMenuButton::rebuildMenu()
{
    // Clearing deletes the actions the menu owns, and their connections with them, so reopening
    // neither piles up entries nor keeps old ones alive.
    m_menu->clear();
    const QList<std::pair<QString, QString>> choices = m_choices ? m_choices() : QList<std::pair<QString, QString>>();
    // A missing choices function counts as an empty list. The line shown instead is disabled, so
    // it cannot be picked.
    if (choices.isEmpty()) {
        m_menu->addAction(emptyLine)->setEnabled(false);
        return;
    }
    for (const auto &[title, path] : choices) {
        QAction *item = m_menu->addAction(MenuTitle::literal(title));
        item->setData(path);
        // The path is captured by value: the list is local to this call, while the action lives on
        // until the next rebuild.
        connect(item, &QAction::triggered, this, [this, path] {
            if (m_choose)
                m_choose(path);
        });
    }
}

void CanvasNoteMenuButton::paintEvent(QPaintEvent *)
{
    // The plate comes from the hover highlight; only the symbol is drawn here.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The square frame is centred across the wider button: (30 - 28) / 2 puts it at x 1, its
    // centre at (15, 14), and the 13-point symbol at (8.5, 7.5).
    const QRectF frame((buttonWidth - side) / 2.0, 0, side, side);
    const QRectF square(frame.center().x() - symbolSize / 2, frame.center().y() - symbolSize / 2, symbolSize,
                        symbolSize);
    SymbolIcon::named(QStringLiteral("doc.text")).paint(painter, square, ZanthTheme::textSecondary().resolved());
}

CanvasToolCapsule::CanvasToolCapsule(CanvasController &controller, CanvasNoteMenuButton::Choices noteChoices,
                                     std::function<void()> chooseImages, QWidget *parent)
    : CanvasChromeSurface(Outline::capsule, 0, false, parent), m_controller(&controller)
{
    setObjectName(QStringLiteral("canvasToolCapsule"));
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(padding, padding, padding, padding);
    line->setSpacing(itemGap);
    // The capsule is held at its layout's size hint, so it cannot be stretched or squeezed by the
    // layout it sits in.
    line->setSizeConstraint(QLayout::SetFixedSize);
    // The closures below hold this guarded pointer, which turns null if the controller is
    // destroyed before the capsule.
    const QPointer<CanvasController> c = m_controller;
    ChromeIconButton::Flags on;
    on.isOn = true;
    line->addWidget(new ChromeIconButton(QStringLiteral("cursorarrow"), QStringLiteral("Select"), on,
                                         canvasControllerCommand(c, &CanvasController::takeKeyboard)));
    line->addWidget(new ChromeIconButton(QStringLiteral("textformat"), QStringLiteral("New card"), {},
                                         canvasControllerCommand(c, &CanvasController::addCard)));
    line->addWidget(new ChromeIconButton(QStringLiteral("photo"), QStringLiteral("Add picture..."), {},
                                         std::move(chooseImages)));
    m_group = new ChromeIconButton(QStringLiteral("square.on.square"),
                                   CanvasKeyText::named(QStringLiteral("Group"), QKeySequence(Qt::CTRL | Qt::Key_G)),
                                   {}, canvasControllerCommand(c, &CanvasController::group));
    line->addWidget(m_group);
    line->addSpacing(3);
    m_divider = new CanvasChromeDivider(QStringLiteral("canvasToolDivider"), QSize(1, 18));
    line->addWidget(m_divider, 0, Qt::AlignVCenter);
    line->addSpacing(3);
    m_notes = new CanvasNoteMenuButton(std::move(noteChoices), [c](const QString &path) {
        if (c)
            c->addNote(path);
    });
    line->addWidget(m_notes);
    line->addWidget(new ChromeIconButton(QStringLiteral("link"), QStringLiteral("Add web link"), {},
                                         [this] { openLinkPrompt(); }));

    // Created after the link button, which is fine because its closure reads m_prompt only when
    // clicked.
    m_prompt = new CanvasLinkPrompt(this);
    connect(m_prompt, &CanvasLinkPrompt::linkAdded, this, [c](const QString &text) {
        if (c)
            c->addLink(text);
    });
    connect(&controller, &CanvasController::selectionChanged, this, &CanvasToolCapsule::followSelection);
    // The signal reports later changes only, so the state at construction is taken over here.
    followSelection();
}

QList<ChromeIconButton *> CanvasToolCapsule::buttons() const
{
    // Adding to the layout made the buttons direct children of the capsule. The note button is a
    // plain QToolButton and is not in this list.
    return findChildren<ChromeIconButton *>(QString(), Qt::FindDirectChildrenOnly);
}

void CanvasToolCapsule::openLinkPrompt()
{
    m_prompt->present();
}

void CanvasToolCapsule::followSelection()
{
    // Starts from default flags and sets only enabled, which needs a live controller, a selection
    // and its canGroup.
    ChromeIconButton::Flags flags;
    flags.enabled = m_controller && m_controller->selection() && m_controller->selection()->canGroup;
    m_group->setFlags(flags);
}
