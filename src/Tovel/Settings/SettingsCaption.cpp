/*
 * Gives explanatory labels one common look: the text overload makes a label and passes it to the
 * other, which restyles and returns the label it was given.
 */
#include "Tovel/Settings/SettingsCaption.h"

#include "Shared/Themes/ZanthTheme.h"

#include <QLabel>

namespace {
constexpr int captionMaximumWidth = 440;
}

QLabel *settingsCaption(QLabel *label)
{
    label->setFont(ZanthTheme::captionFont().qfont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
    label->setPalette(palette);
    label->setWordWrap(true);
    // Characters such as < and & show as written and are not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setMaximumWidth(captionMaximumWidth);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    return label;
}

QLabel *settingsCaption(const QString &text, QWidget *parent)
{
    return settingsCaption(new QLabel(text, parent));
}
