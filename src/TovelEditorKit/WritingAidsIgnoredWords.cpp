/*
 * Shows the stored list as comma-separated text, or a hint with the button disabled when it is
 * empty. Both showing and preference changes lead to reread(), which compares the store with
 * m_words. Replacing the list goes through setWords(), which keeps text, colour, button and signal
 * in step.
 */
#include "TovelEditorKit/WritingAidsIgnoredWords.h"

#include "Shared/Themes/ZanthTheme.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelEditorKit/WritingAidsSettingsLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

WritingAidsIgnoredWords::WritingAidsIgnoredWords(const WritingAidsSettings &settings, Preferences &defaults,
                                                 QWidget *parent)
    : QWidget(parent), m_settings(settings), m_defaults(defaults)
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    m_text = writingAidsSettingsLabel(QString(), 12, ZanthTheme::textSecondary().resolved(), true, this);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(m_text, 1, Qt::AlignTop);
    line->addSpacing(8);
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    // An auto-default button in a dialog can be pressed by Enter, which here would wipe the list.
    m_clear->setAutoDefault(false);
    line->addWidget(m_clear, 0, Qt::AlignTop);
    connect(m_clear, &QPushButton::clicked, this, &WritingAidsIgnoredWords::clear);
    connect(&m_defaults, &Preferences::changed, this, &WritingAidsIgnoredWords::reread);
    // m_words is already empty, so this puts up the hint without emitting wordsReplaced(). The
    // store is first read later, in reread().
    setWords({});
}

void WritingAidsIgnoredWords::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reread();
}

void WritingAidsIgnoredWords::reread()
{
    const QStringList stored = m_settings.ignored(m_defaults);
    if (stored != m_words)
        setWords(stored);
}

void WritingAidsIgnoredWords::clear()
{
    // The key goes, rather than an empty list, so the store looks as if nothing was ever ignored.
    m_defaults.remove(m_settings.ignoredKey());
    // If the removal has already come back through reread(), m_words is empty and there is nothing
    // left to replace.
    if (!m_words.isEmpty())
        setWords({});
}

void WritingAidsIgnoredWords::setWords(const QStringList &words)
{
    const bool replaced = words != m_words;
    m_words = words;
    const bool none = m_words.isEmpty();
    m_text->setText(none ? emptyText() : m_words.join(QStringLiteral(", ")));
    setWritingAidsLabelColour(m_text, none ? ZanthTheme::textSecondary().resolved() : ZanthTheme::textPrimary().resolved());
    m_clear->setEnabled(!none);
    if (replaced)
        emit wordsReplaced();
}
