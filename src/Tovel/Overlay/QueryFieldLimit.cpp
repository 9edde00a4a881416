/*
 * Caps the length of a QLineEdit and explains a paste that overruns it. The field's own maximum
 * length does the cutting. The event filter sees the paste key before the field does, works out
 * whether the result would overflow, and queues showNotice() to run after the key is handled. The
 * note is created on the first overrun and reused after that.
 */
#include "Tovel/Overlay/QueryFieldLimit.h"

#include "Tovel/InputLimits.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <utility>

QueryFieldLimit::QueryFieldLimit(QLineEdit *field)
    : QueryFieldLimit(field, InputLimits::queryCharacters, InputLimits::queryLimitMessage())
{
}

QueryFieldLimit::QueryFieldLimit(QLineEdit *field, int maximumLength, QString limitMessage)
    : QObject(field), m_field(field), m_limitMessage(std::move(limitMessage))
{
    // Text already in the field beyond this length is truncated here too.
    field->setMaxLength(maximumLength);
    field->installEventFilter(this);
}

bool QueryFieldLimit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        const QString pasted = QGuiApplication::clipboard()->text();
        // A paste replaces the selection, so only the rest counts. With a limit of 10, a field of
        // 8 characters with 3 selected keeps 5; pasting 6 makes 11, which is over.
        const qsizetype kept = m_field->text().size() - m_field->selectedText().size();
        if (kept + pasted.size() > m_field->maxLength()) {
            m_lastMessage = m_limitMessage + QStringLiteral(" The pasted text was cut to fit.");
            // Shown once the field has taken what fits.
            QTimer::singleShot(0, this, [this] { showNotice(); });
        }
    } else if ((event->type() == QEvent::Hide || event->type() == QEvent::FocusOut) && m_notice) {
        m_notice->hide();
    }
    return QObject::eventFilter(watched, event);
}

void QueryFieldLimit::showNotice()
{
    // The field may have been hidden between the key press and this queued call.
    if (!m_field->isVisible())
        return;
    if (!m_notice) {
        // A small window of its own under the field, where the eye already is: the panels that
        // hold these fields keep no room for a line of text.
        m_notice = new QLabel(m_field, Qt::ToolTip | Qt::FramelessWindowHint);
        m_notice->setTextFormat(Qt::PlainText);
        m_notice->setMargin(6);
        m_notice->setForegroundRole(QPalette::ToolTipText);
        m_notice->setBackgroundRole(QPalette::ToolTipBase);
        m_notice->setAutoFillBackground(true);
    }
    m_notice->setText(m_lastMessage);
    m_notice->adjustSize();
    m_notice->move(m_field->mapToGlobal(QPoint(0, m_field->height())));
    m_notice->show();
    QTimer::singleShot(noticeMs, m_notice, [notice = m_notice] { notice->hide(); });
}
