/*
 * The view edits one preference string and shows below it which of its lines the pattern parser
 * refused. Text travels both ways: a keystroke goes through typed() into the preference, and a
 * change notice for the same key goes through stored() into the editor. To keep the two from
 * chasing each other, stored() stops when both texts agree and silences the editor while it
 * replaces the text. Both paths end in showUnused(), which parses whatever the editor holds at
 * that moment.
 */
#include "TovelEditorKit/WritingAidsPatternsEditor.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/WritingAids/WritingAidsCustomPatterns.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelEditorKit/WritingAidsSettingsLabel.h"
#include "TovelText/Font.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int editorInset = 4;
constexpr qreal plateRadius = 6;

// The editor's plate: a faint rounded fill under a text edit whose own background is clear.
class PatternsPlate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Resolved again at each paint, so the fill takes the theme's current text colour whenever
        // the plate is redrawn.
        QColor fill = ZanthTheme::textPrimary().resolved();
        fill.setAlphaF(0.04);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), plateRadius, plateRadius);
    }
};

} // namespace

QString WritingAidsPatternsEditor::syntaxText()
{
    return QStringLiteral("One per line. A phrase is marked; -phrase is never marked, even when a list has it; "
                          "/pattern/ is a regular expression.");
}

QString WritingAidsPatternsEditor::unusedText(const QStringList &rejected)
{
    // The empty string is what tells showUnused() to hide the label.
    if (rejected.isEmpty())
        return QString();
    // For the rejected lines a and b the text begins "Not used: a, b. A pattern must compile".
    return QStringLiteral("Not used: ") + rejected.join(QStringLiteral(", "))
           + QStringLiteral(". A pattern must compile and be at most ")
           + QString::number(WritingAidsCustomPatterns::maximumRegexLength) + QStringLiteral(" characters.");
}

WritingAidsPatternsEditor::WritingAidsPatternsEditor(const WritingAidsSettings &settings, Preferences &defaults,
                                                     QWidget *parent)
    : QWidget(parent), m_key(settings.customPatternsKey()), m_defaults(defaults)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);

    auto *plate = new PatternsPlate(this);
    auto *plateLayout = new QVBoxLayout(plate);
    plateLayout->setContentsMargins(editorInset, editorInset, editorInset, editorInset);
    m_editor = new QPlainTextEdit(plate);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(Font::monospacedFont(12).qfont());
    m_editor->setAccessibleName(QStringLiteral("Custom writing patterns"));
    // Tab moves on to the next control instead of entering a tab character, so the keyboard can
    // leave the field.
    m_editor->setTabChangesFocus(true);
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, ZanthTheme::textPrimary().resolved());
    m_editor->setPalette(palette);
    // The viewport must not fill itself either, or it would cover the plate that the transparent
    // base colour lets through.
    m_editor->viewport()->setAutoFillBackground(false);
    plateLayout->addWidget(m_editor);
    plate->setMinimumHeight(72);
    plate->setMaximumHeight(120);
    stack->addWidget(plate);

    m_syntax = writingAidsSettingsLabel(syntaxText(), 11, ZanthTheme::textSecondary().resolved(), true, this);
    stack->addWidget(m_syntax);
    m_unused = writingAidsSettingsLabel(QString(), 11, SystemColors::systemOrange().resolved(), true, this);
    stack->addWidget(m_unused);

    // Loaded before textChanged is connected, so opening the view does not write the preference
    // back. The first showUnused() is therefore called by hand.
    m_editor->setPlainText(m_defaults.stringValue(m_key).value_or(QString()));
    showUnused();
    connect(m_editor, &QPlainTextEdit::textChanged, this, &WritingAidsPatternsEditor::typed);
    connect(&m_defaults, &Preferences::changed, this, [this](const QString &key) {
        if (key == m_key)
            stored();
    });
}

void WritingAidsPatternsEditor::typed()
{
    m_defaults.setValue(m_key, m_editor->toPlainText());
    showUnused();
}

void WritingAidsPatternsEditor::stored()
{
    // Our own writes come back here with the text already shown; only a change made elsewhere
    // replaces the text, which would otherwise move the caret under the user's typing.
    const QString text = m_defaults.stringValue(m_key).value_or(QString());
    if (text == m_editor->toPlainText())
        return;
    // Without the blocker, setPlainText() would run typed() and store again the text just read.
    // Since typed() stays silent, the orange line is refreshed by hand below.
    const QSignalBlocker blocker(m_editor);
    m_editor->setPlainText(text);
    showUnused();
}

void WritingAidsPatternsEditor::showUnused()
{
    const QString unused = unusedText(WritingAidsCustomPatterns(m_editor->toPlainText()).rejected);
    m_unused->setText(unused);
    m_unused->setVisible(!unused.isEmpty());
}
