/*
 * Lays out one or two plain-text labels in a row, the title and an optional count, and builds the
 * widget's accessible name from the same texts, so what is spoken matches what is shown.
 */
#include "Tovel/Panels/TovelPanelSectionTitle.h"

#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/SystemFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

TovelPanelSectionTitle::TovelPanelSectionTitle(const QString &title, std::optional<qint64> count, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(SystemFonts::font(13, QFont::DemiBold).qfont());
    bindForeground(m_title, ZanthTheme::textPrimary);
    row->addWidget(m_title, 0, Qt::AlignBaseline);
    QString spoken = title;
    // Tests for a value, not for a non-zero one: the title "Notes" with a count of 0 shows the 0
    // and is spoken as "Notes 0".
    if (count) {
        m_count = new QLabel(tr("%1").arg(*count), this);
        m_count->setTextFormat(Qt::PlainText);
        m_count->setFont(SystemFonts::font(13).qfont());
        bindForeground(m_count, ZanthTheme::textSecondary);
        row->addWidget(m_count, 0, Qt::AlignBaseline);
        spoken += u' ' + m_count->text();
    }
    row->addStretch(1);
    // One element for screen readers, read as a heading.
    setAccessibleName(spoken);
    setAccessibleDescription(tr("Heading"));
}
