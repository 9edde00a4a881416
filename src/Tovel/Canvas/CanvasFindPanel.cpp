/*
 * Lays out the find panel and turns what the user does into signals. It holds no matches and does
 * not search: edits and Return are passed on, the count comes back through setCount(), and closing
 * is only requested, so the panel never hides itself. Escape is handled in two places, the event
 * filter for the text field and keyPressEvent() for the panel.
 */
#include "Tovel/Canvas/CanvasFindPanel.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/Font.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Qt cannot switch a face to tabular figures: the interface face serves when its digits already
// share one width, the monospaced face otherwise, so the count does not jitter as it changes.
Font countFont()
{
    // Measures each digit against the width of "0"; a single digit that differs is enough to
    // choose the monospaced face.
    constexpr qreal size = 11;
    const Font standard = Font::systemFont(size);
    const QFontMetricsF metrics = standard.metrics();
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit)
        if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(digit)), zero))
            return Font::monospacedFont(size);
    return standard;
}

// Sets the text colour for both labels and buttons, and leaves the other roles of the given
// palette as they are.
QPalette secondaryPalette(const QPalette &base)
{
    QPalette palette = base;
    palette.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
    palette.setColor(QPalette::ButtonText, ZanthTheme::textSecondary().resolved());
    return palette;
}

} // namespace

// Passing false for lifted means the surface has no shadow, even in the classic presentation.
CanvasFindPanel::CanvasFindPanel(QWidget *parent) : CanvasChromeSurface(Outline::roundedRectangle, 9, false, parent)
{
    setObjectName(QStringLiteral("canvasFindPanelSurface"));
    setFixedWidth(panelWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(11, 9, 11, 9);
    column->setSpacing(6);

    auto *row = new QHBoxLayout;
    row->setSpacing(7);
    auto *glass = new QLabel(this);
    const QColor secondary = ZanthTheme::textSecondary().resolved();
    glass->setPixmap(SymbolIcon::named(QStringLiteral("magnifyingglass")).icon(secondary).pixmap(12, 12));
    row->addWidget(glass, 0, Qt::AlignVCenter);

    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(placeholder);
    m_field->setFrame(false);
    m_field->setFont(Font::systemFont(13).qfont());
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // The field receives its key events before the panel does, so Escape has to be caught here
    // while the user types.
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("canvasFindCount"));
    m_count->setFont(countFont().qfont());
    m_count->setPalette(secondaryPalette(m_count->palette()));
    // The count stays out of sight, and takes no room in the row, until setCount() shows it.
    m_count->hide();
    row->addWidget(m_count, 0, Qt::AlignVCenter);

    m_close = new QToolButton(this);
    m_close->setAccessibleName(QStringLiteral("Close find"));
    m_close->setToolTip(QStringLiteral("Close find"));
    m_close->setAutoRaise(true);
    // Clicking the button does not pull the focus out of the field.
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setCursor(Qt::ArrowCursor);
    m_close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    m_close->setIcon(SymbolIcon::named(QStringLiteral("xmark")).icon(secondary));
    m_close->setIconSize(QSize(10, 10));
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    column->addLayout(row);

    m_hint = new QLabel(hintText, this);
    m_hint->setFont(Font::systemFont(10.5).qfont());
    m_hint->setPalette(secondaryPalette(m_hint->palette()));
    // The effect fades the whole label on top of its secondary colour. The label takes ownership
    // of it.
    auto *faded = new QGraphicsOpacityEffect(m_hint);
    faded->setOpacity(0.75);
    m_hint->setGraphicsEffect(faded);
    column->addWidget(m_hint);

    // textChanged also fires when the text is set from code, not only when the user types, so
    // clearing the field reports an edit as well.
    connect(m_field, &QLineEdit::textChanged, this, &CanvasFindPanel::queryEdited);
    connect(m_field, &QLineEdit::returnPressed, this, &CanvasFindPanel::submitted);
    connect(m_close, &QToolButton::clicked, this, &CanvasFindPanel::closeRequested);
}

// The text is stored even while the label is hidden, so showing it later never reveals an older
// count.
void CanvasFindPanel::setCount(const QString &text, bool shown)
{
    m_count->setText(text);
    m_count->setVisible(shown);
}

bool CanvasFindPanel::eventFilter(QObject *watched, QEvent *event)
{
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    // Qt first sends a key as ShortcutOverride and then, if that is accepted, as an ordinary
    // KeyPress. The type is checked before the cast, because only key events may be read as
    // QKeyEvent.
    if (watched == m_field && keyEvent && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Escape belongs to the panel even where a window shortcut would claim it.
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting keeps window shortcuts from firing and makes Qt deliver the KeyPress that
            // the next branch handles. No close is requested yet, so one Escape asks for it once.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            emit closeRequested();
            // Consuming the event keeps it from the field and from travelling up to
            // keyPressEvent(), which would request the close a second time.
            return true;
        }
    }
    return CanvasChromeSurface::eventFilter(watched, event);
}

// Covers Escape when the focus is not in the field: the key then reaches the panel directly or
// from a child that left it unhandled.
void CanvasFindPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        emit closeRequested();
        return;
    }
    // Other keys go to the base class, which ignores those it does not use so that they can travel
    // on to the parent.
    CanvasChromeSurface::keyPressEvent(event);
}
