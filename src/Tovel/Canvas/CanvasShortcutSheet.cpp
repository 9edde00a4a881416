/*
 * Lays out a modal sheet from the table in rows: a heading, a two-column grid and a Done button.
 * The constructor goes through the table twice, first to find how wide the key column must be and
 * then to make a pair of labels for each entry. The sheet's width is fixed from that first pass,
 * so it is settled before any label exists.
 */
#include "Tovel/Canvas/CanvasShortcutSheet.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Canvas/CanvasKeyText.h"
#include "TovelText/Font.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

CanvasShortcutSheet::CanvasShortcutSheet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("canvasShortcutSheet"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    // The keys stay on one line each: the key column is as wide as its widest keys (never less
    // than its usual width), and the sheet grows by as much, so the descriptions keep their room.
    const QFont keyFont = Font::monospacedFont(11).qfont();
    // Measured in the same font the key labels get below; another font would make the width wrong.
    const QFontMetrics keyMetrics(keyFont);
    m_keyColumn = keyColumnWidth;
    for (const auto &row : rows())
        m_keyColumn = std::max(m_keyColumn, keyMetrics.horizontalAdvance(row.first) + 1);
    // If the widest keys need 130, the column is 131 and the sheet 360 + 131 - 96 = 395 wide.
    setFixedWidth(sheetWidth + m_keyColumn - keyColumnWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(6);

    m_heading = new QLabel(title, this);
    m_heading->setFont(Font::systemFont(13, QFont::DemiBold).qfont());
    column->addWidget(m_heading);
    column->addSpacing(4);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(columnGap);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, m_keyColumn);
    grid->setColumnStretch(1, 1);
    // A changed copy of the sheet's palette, given to the key labels alone.
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
    int row = 0;
    for (const auto &[keys, description] : rows()) {
        auto *key = new QLabel(keys, this);
        key->setFont(keyFont);
        key->setPalette(secondary);
        // Plain text keeps QLabel from guessing at markup in the keys.
        key->setTextFormat(Qt::PlainText);
        key->setFixedWidth(m_keyColumn);
        key->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        auto *text = new QLabel(description, this);
        text->setFont(Font::systemFont(11.5).qfont());
        text->setTextFormat(Qt::PlainText);
        // A long description wraps and makes its row taller; top alignment on both labels keeps
        // the keys beside its first line.
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        grid->addWidget(key, row, 0, Qt::AlignLeading | Qt::AlignTop);
        grid->addWidget(text, row, 1, Qt::AlignTop);
        // The two lists grow together, so the same index in both is the same row.
        m_keys.append(key);
        m_descriptions.append(text);
        ++row;
    }
    column->addLayout(grid);

    column->addSpacing(10);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setDefault(true);
    buttons->addWidget(m_done);
    column->addLayout(buttons);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
}

const QList<std::pair<QString, QString>> &CanvasShortcutSheet::rows()
{
    using CanvasKeyText::either;
    // Built on the first call and kept, so the returned reference stays good. Where keys and
    // description both have two parts, they pair in order: Ctrl+0 fits, Ctrl+1 gives actual size.
    static const QList<std::pair<QString, QString>> list = {
        {QStringLiteral("Double-click"), QStringLiteral("New card, or edit the one you clicked")},
        {QStringLiteral("N"), QStringLiteral("New card at the cursor")},
        {QStringLiteral("Return"), QStringLiteral("Edit the selected card")},
        {QStringLiteral("Delete"), QStringLiteral("Delete the selection")},
        {QStringLiteral("Drag empty space"), QStringLiteral("Select several cards")},
        {QStringLiteral("Space + drag"), QStringLiteral("Pan the board")},
        {QStringLiteral("Drag a card edge"), QStringLiteral("Connect it to another card")},
        {either({QKeySequence(Qt::Key_Tab), QKeySequence(Qt::SHIFT | Qt::Key_Tab)}),
         QStringLiteral("Walk the connected cards")},
        {either({QKeySequence(Qt::CTRL | Qt::Key_A)}), QStringLiteral("Select all")},
        {either({QKeySequence(Qt::CTRL | Qt::Key_G)}), QStringLiteral("Group the selection (or the group button)")},
        {either({QKeySequence(Qt::CTRL | Qt::Key_F)}), QStringLiteral("Find in canvas")},
        {either({QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(Qt::CTRL | Qt::Key_1)}),
         QStringLiteral("Zoom to fit / actual size")},
        {either({QKeySequence(Qt::SHIFT | Qt::Key_1), QKeySequence(Qt::SHIFT | Qt::Key_2)}),
         QStringLiteral("Zoom to fit / to selection")},
        {QStringLiteral("Space (dragging)"), QStringLiteral("Turn off snapping")},
    };
    return list;
}
