/*
 * Records a key combination by watching the whole application's key presses between start() and
 * stop(). Each press goes from eventFilter() to keyPressed(), where ShortcutRecording decides
 * whether to store it, cancel, refuse it or go on listening. The combination itself stays with the
 * owner and is read again through the binding whenever refresh() draws the button, so a write has
 * to come before the refresh that shows it. m_filterInstalled is both the recording state and the
 * guard that keeps the filter installed once and removed once.
 */
#include "Tovel/Settings/ShortcutRecorderField.h"

#include "Shared/Themes/PlainToolTip.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/QuickCaptureController.h"
#include "Tovel/Settings/ShortcutRecording.h"
#include "TovelText/Font.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// One flag for the whole process, shared by every field. Changing it redraws nothing; a field
// takes it up at its next refresh().
bool warnsAboutOwners = false;

constexpr int minimumLabelWidth = 110;

QString pressAKey()
{
    return QStringLiteral("Press a key") + QChar(0x2026);
}
} // namespace

bool ShortcutRecorderField::warnsAboutSystemOwners()
{
    return warnsAboutOwners;
}

void ShortcutRecorderField::setWarnsAboutSystemOwners(bool warns)
{
    warnsAboutOwners = warns;
}

ShortcutRecorderField::ShortcutRecorderField(Binding shortcut, bool isEnabled, QWidget *parent)
    : QWidget(parent), m_shortcut(std::move(shortcut))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_record = new QPushButton(this);
    m_record->setFont(Font::systemFont(12, QFont::Medium).qfont());
    m_record->setMinimumWidth(minimumLabelWidth);
    m_record->setToolTip(plainToolTip(QStringLiteral("Click, then press the combination you want.")));
    // The filter takes key events only, so the mouse still reaches this button while it listens,
    // and a second click ends the recording without storing anything.
    connect(m_record, &QPushButton::clicked, this, [this] {
        if (m_filterInstalled)
            stop();
        else
            start();
    });
    row->addWidget(m_record);
    m_reset = new QPushButton(QStringLiteral("Reset"), this);
    m_reset->setFlat(true);
    m_reset->setCursor(Qt::PointingHandCursor);
    QPalette link = m_reset->palette();
    link.setColor(QPalette::ButtonText, link.color(QPalette::Link));
    m_reset->setPalette(link);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        // The default is written before stop(), because the refresh inside stop() reads the
        // shortcut back to set the label and to hide this button.
        m_shortcut.set(CaptureShortcut::defaultShortcut);
        stop();
    });
    row->addWidget(m_reset);
    row->addStretch(1);
    stack->addLayout(row);
    m_message = new QLabel(this);
    m_message->setFont(ZanthTheme::captionFont().qfont());
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    QPalette quiet = m_message->palette();
    quiet.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
    m_message->setPalette(quiet);
    stack->addWidget(m_message);
    setRecorderEnabled(isEnabled);
    refresh();
}

ShortcutRecorderField::~ShortcutRecorderField()
{
    // Only the filter is removed here. Calling stop() would also refresh, and so call the owner's
    // getter while the field is being destroyed.
    removeFilter();
}

void ShortcutRecorderField::setRecorderEnabled(bool enabled)
{
    m_record->setEnabled(enabled);
    m_reset->setEnabled(enabled);
}

void ShortcutRecorderField::refresh()
{
    const CaptureShortcut shortcut = m_shortcut.get();
    m_record->setText(m_filterInstalled ? pressAKey() : QuickCaptureController::text(shortcut));
    m_reset->setVisible(shortcut != CaptureShortcut::defaultShortcut);
    QString line;
    // A refused press comes before the owner line, so at most one message shows at a time.
    if (m_rejected) {
        line = QStringLiteral("That needs Meta, Alt or Ctrl with it.");
    } else if (warnsAboutOwners) {
        if (const std::optional<QString> owner = shortcut.systemOwner())
            line = QStringLiteral("macOS uses this for ") + *owner + QStringLiteral(", so Tovel will not receive it.");
    }
    m_message->setText(line);
    m_message->setVisible(!line.isEmpty());
}

void ShortcutRecorderField::start()
{
    if (m_filterInstalled)
        return;
    m_rejected = false;
    // A filter on the application object sees an event before the widget it is meant for, so the
    // combination is caught whichever widget has the focus.
    qApp->installEventFilter(this);
    // Set before refresh(), which chooses between the prompt and the shortcut's text by this flag.
    m_filterInstalled = true;
    refresh();
}

void ShortcutRecorderField::stop()
{
    removeFilter();
    refresh();
}

void ShortcutRecorderField::removeFilter()
{
    // Does nothing when no filter is installed, so stop(), hiding and destruction may follow each
    // other in any order. The qApp test covers a field that outlives the application object.
    if (m_filterInstalled && qApp)
        qApp->removeEventFilter(this);
    m_filterInstalled = false;
}

bool ShortcutRecorderField::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_filterInstalled)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed, so that no shortcut or menu fires; the press that follows is swallowed below.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        const auto *press = static_cast<QKeyEvent *>(event);
        keyPressed(Qt::Key(press->key()), press->modifiers());
        // Swallowed whatever keyPressed() decided, so even an ignored key does not type into the
        // focused widget.
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ShortcutRecorderField::keyPressed(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const ShortcutRecording outcome = ShortcutRecording::outcome(key, modifiers);
    switch (outcome.kind) {
    case ShortcutRecording::Kind::record:
        // This kind comes with a shortcut, so it can be dereferenced. It is stored before stop(),
        // whose refresh shows it on the button.
        m_shortcut.set(*outcome.shortcut);
        m_rejected = false;
        stop();
        break;
    case ShortcutRecording::Kind::cancel:
        stop();
        break;
    case ShortcutRecording::Kind::needsModifier:
        // The filter stays installed, so the next press is tried at once, with the explanation
        // still under the button.
        m_rejected = true;
        refresh();
        break;
    case ShortcutRecording::Kind::ignore:
        break;
    }
}

void ShortcutRecorderField::hideEvent(QHideEvent *event)
{
    // A hidden field that went on listening would swallow every key in the application with
    // nothing on screen to show why.
    stop();
    QWidget::hideEvent(event);
}
