/*
 * Builds the acknowledgements window and keeps one instance for reuse. The first show() creates
 * the panel from the licence text, or from a fallback sentence when there is none, and each call
 * brings the window forward. The lookup in panel() reads the same kept pointer and creates
 * nothing.
 */
#include "TovelEditorKit/WritingAidsAcknowledgements.h"

#include "Shared/WritingAids/WritingAidsWordLists.h"
#include "TovelText/Font.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

constexpr int textInset = 12;

QPointer<WritingAidsAcknowledgementsPanel> &kept()
{
    // The QPointer turns null by itself when the panel is destroyed, so a later show() builds a
    // new window instead of using a dead pointer.
    static QPointer<WritingAidsAcknowledgementsPanel> panel;
    return panel;
}

} // namespace

WritingAidsAcknowledgementsPanel::WritingAidsAcknowledgementsPanel(const QString &text, QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setWindowTitle(title());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setFont(Font::monospacedFont(11).qfont());
    m_text->document()->setDocumentMargin(textInset);
    m_text->setPlainText(text);
    layout->addWidget(m_text);
    resize(620, 560);
}

QString WritingAidsAcknowledgements::text(const std::optional<QString> &licence)
{
    return licence.value_or(missingText());
}

WritingAidsAcknowledgementsPanel *WritingAidsAcknowledgements::show()
{
    QPointer<WritingAidsAcknowledgementsPanel> &panel = kept();
    if (!panel) {
        panel = new WritingAidsAcknowledgementsPanel(text(WritingAidsWordLists::licenceText()));
        // Only a newly made window is centred, so later calls leave it where the user moved it.
        // Without a screen it keeps its default place.
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = panel->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            panel->move(frame.topLeft());
        }
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
    return panel;
}

WritingAidsAcknowledgementsPanel *WritingAidsAcknowledgements::panel()
{
    return kept();
}
