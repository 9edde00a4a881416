/*
 * Shows one clickable row for each linked folder that has not been granted access yet, between a
 * caption and a note. The constructor builds the fixed parts once and calls refresh(), which
 * throws away the rows and makes new ones from the store's current list. A click passes its folder
 * to the store's grantAccess. The store is held by reference and must outlive this widget.
 */
#include "Tovel/Sidebar/LinkedFolderPrompts.h"

#include "Shared/Themes/Edge.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/Font.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

QLabel *textLabel(const QString &text, const Font &font, std::function<Color()> colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font.qfont());
    bindForeground(label, std::move(colour));
    // Lets a click on the text fall through to the row beneath, which would otherwise miss clicks
    // on its own labels.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A plain button: its whole rectangle takes the click, and it draws nothing of its own.
class PromptRow : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an override is required even to draw
    // nothing; the child labels paint themselves.
    void paintEvent(QPaintEvent *) override {}
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
};

} // namespace

LinkedFolderPrompts::LinkedFolderPrompts(VaultStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 8);
    outer->setSpacing(6);
    zanthDivider(this, Edge::top);
    auto *caption = new QLabel(QStringLiteral("Linked folders"), this);
    zanthLabelStyle(caption);
    outer->addWidget(caption);
    // The rows get a layout of their own so that refresh() can append to it and they still land
    // above the note.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(6);
    m_rows->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_rows);
    auto *note = textLabel(QStringLiteral("Outside the vault. Tovel asks once per folder."), Font::systemFont(10),
                           [] { return ZanthTheme::textSecondary(); }, this);
    note->setWordWrap(true);
    outer->addWidget(note);
    refresh();
}

void LinkedFolderPrompts::refresh()
{
    // A row may be the one whose click led here: it goes once the click is over.
    for (QWidget *row : std::as_const(m_rowWidgets)) {
        m_rows->removeWidget(row);
        // deleteLater leaves the row alive until control returns to the event loop, so it is
        // hidden now to keep old and new rows from showing together.
        row->hide();
        row->deleteLater();
    }
    m_rowWidgets.clear();
    for (const VaultStore::LinkedFolder &folder : m_store.linkedFolders()) {
        if (folder.isGranted)
            continue;
        auto *row = new PromptRow(this);
        row->setCursor(Qt::PointingHandCursor);
        row->setToolTip(QStringLiteral("This folder lives outside the vault, at ") + folder.target + QStringLiteral(". ") +
                        QStringLiteral("Tovel needs your permission to read it."));
        row->setAccessibleName(folder.name);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto *symbol = new QLabel(row);
        symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
        symbol->setPixmap(QPixmap::fromImage(SymbolIcon::named(QStringLiteral("arrow.up.forward.square"))
                                                 .image(11, ZanthTheme::textSecondary().resolved(), devicePixelRatioF())));
        line->addWidget(symbol);
        auto *name = textLabel(folder.name, Font::systemFont(12), [] { return ZanthTheme::textPrimary(); }, row);
        line->addWidget(name);
        line->addStretch(1);
        line->addSpacing(4);
        line->addWidget(textLabel(QStringLiteral("Allow"), Font::systemFont(11, QFont::Medium),
                                  [] { return SystemColors::controlAccent(); }, row));
        // The click comes long after the loop's reference has gone, so the handler carries its own
        // copy of the folder.
        const VaultStore::LinkedFolder asked = folder;
        QObject::connect(row, &QAbstractButton::clicked, this, [this, asked] { m_store.grantAccess(asked); });
        m_rows->addWidget(row);
        m_rowWidgets.append(row);
    }
    // With no folder left to ask about, the caption, divider and note disappear along with the
    // rows.
    setVisible(!m_rowWidgets.isEmpty());
}
