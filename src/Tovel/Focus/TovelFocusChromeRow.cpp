/*
 * Keeps the focus row in step with the store and lets the user change two preferences from a
 * popover. Refreshes come from two sources: the store's change signal, and an application-wide
 * event filter that notices typing, since drafts change without a signal. Both end in refresh(),
 * which reads the words, the baseline and the fade flag again from the store. The popover's
 * switches write to the preferences and listen to them, so they don't pass through refresh(). The
 * filter is installed in the constructor and must be removed in the destructor.
 */
#include "Tovel/Focus/TovelFocusChromeRow.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/Popover.h"
#include "TovelCore/Daily/WordCount.h"
#include "TovelCore/Support/Preferences.h"
#include "Tovel/Settings/SettingsForm.h"
#include "TovelEditorKit/FocusChromeRow.h"
#include "TovelEditorKit/FocusExitButton.h"
#include "TovelEditorKit/FocusWordCount.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/Font.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The settings button is laid out from the left as padding, "Aa", spacing, chevron and padding;
// sizeHint() and paintEvent() both work from these values and have to agree.
constexpr int settingsPadding = 6;
constexpr int settingsHeight = 26;
constexpr int settingsSpacing = 2;
constexpr qreal chevronSize = 8;
constexpr int popoverWidth = 240;
constexpr int popoverPadding = 14;

// The settings window's panes: the type settings live in Appearance.
const QString settingsNote = QStringLiteral("Type, size and the page are in Settings > Appearance.");

// The rule between the count and the settings button, painted as part of the row: a child that
// fills its own background is opaque, and the window paints opaque children on their own,
// outside the opacity the faded row draws everything else with.
class FocusRowDivider : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ZanthTheme::dividerColor().resolved());
    }
};

} // namespace

FocusSettingsButton::FocusSettingsButton(QWidget *parent) : QAbstractButton(parent)
{
    setToolTip(QStringLiteral("Dim others and Typewriter, for Focus"));
    setAccessibleName(QStringLiteral("Focus settings"));
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
}

QFont FocusSettingsButton::labelFont() const
{
    return Font::systemFont(12, QFont::DemiBold).qfont();
}

QSize FocusSettingsButton::sizeHint() const
{
    const qreal text = QFontMetricsF(labelFont()).horizontalAdvance(QStringLiteral("Aa"));
    // Rounded up so that the chevron keeps its full width: a text 15.3 wide gives 6 * 2 + 15.3 + 2
    // + 8 = 37.3, so the button is 38 wide.
    return QSize(int(std::ceil(settingsPadding * 2 + text + settingsSpacing + chevronSize)), settingsHeight);
}

void FocusSettingsButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = ZanthTheme::textSecondary().resolved();
    painter.setFont(labelFont());
    painter.setPen(colour);
    const qreal text = QFontMetricsF(labelFont()).horizontalAdvance(QStringLiteral("Aa"));
    const QRectF textRect(settingsPadding, 0, text, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Aa"));
    // Centred vertically: at the fixed height of 26 the chevron starts (26 - 8) / 2 = 9 from the
    // top.
    const QRectF chevron(textRect.right() + settingsSpacing, (height() - chevronSize) / 2, chevronSize, chevronSize);
    SymbolIcon::named(QStringLiteral("chevron.down")).paint(painter, chevron, colour);
}

TovelFocusChromeRow::TovelFocusChromeRow(VaultStore &store, Preferences &preferences, QWidget *parent)
    : QWidget(parent), m_store(&store), m_preferences(preferences)
{
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *bar = new QWidget;
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(10);
    m_count = new FocusWordCount(0, store.focusBaselineWords(), ZanthTheme::textSecondary(), bar);
    m_divider = new FocusRowDivider(bar);
    m_divider->setFixedSize(1, 14);
    m_settings = new FocusSettingsButton(bar);
    barLayout->addWidget(m_count, 0, Qt::AlignVCenter);
    barLayout->addWidget(m_divider, 0, Qt::AlignVCenter);
    barLayout->addWidget(m_settings, 0, Qt::AlignVCenter);

    // The exit callback holds a guarded pointer, so a click after the store is gone does nothing.
    QPointer<VaultStore> guarded(&store);
    m_exit = new FocusExitButton(ZanthTheme::textSecondary(), [guarded] {
        if (guarded)
            guarded->toggleFocus();
    });
    m_row = new FocusChromeRow(store.isFocusChromeFaded(), rowHeight, bar, m_exit, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_row);

    connect(m_settings, &QAbstractButton::clicked, this, [this] { setShowsSettings(!showsSettings()); });
    // Only changes that can alter the count, its baseline or the fade lead to a refresh. A new
    // property that refresh() reads needs a case here too.
    connect(&store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        switch (prop) {
        case VaultStore::Prop::isFocusChromeFaded:
        case VaultStore::Prop::focusBaselineWords:
        case VaultStore::Prop::selectedNoteID:
        case VaultStore::Prop::notesByID:
        case VaultStore::Prop::notes:
            refresh();
            break;
        default:
            break;
        }
    });
    // The store announces no change of a draft, so the count follows the keys typed in this
    // window: each one, once the editor has taken it, counts the draft again.
    qApp->installEventFilter(this);
    // The count was built with 0 words; this puts in the real figure before the first change
    // arrives.
    refresh();
}

TovelFocusChromeRow::~TovelFocusChromeRow()
{
    qApp->removeEventFilter(this);
    // The popover was made without a parent, so it is closed here. The row's members still exist
    // at this point, which lets the close callback clear m_popover.
    if (m_popover)
        m_popover->close();
}

// Sees the events of the whole application and returns false on every path, so a key still reaches
// the editor.
bool TovelFocusChromeRow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::InputMethod)
        return false;
    // Typing in another window is ignored, and so is a key that comes while a refresh is already
    // queued: three keys before the queue runs cost one count.
    const auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != window() || m_refreshPending)
        return false;
    m_refreshPending = true;
    // The filter runs before the editor handles the key, so counting right away would miss it. The
    // queued call runs afterwards, and clears the flag first so that a later key can queue again.
    QMetaObject::invokeMethod(this, [this] {
        m_refreshPending = false;
        refresh();
    }, Qt::QueuedConnection);
    return false;
}

int TovelFocusChromeRow::words(const VaultStore &store)
{
    const std::optional<TovelNote> note = store.selectedNote();
    if (!note)
        return 0;
    const std::optional<QString> draft = store.liveDraft(note->id());
    // The test is whether a draft exists, not whether it has text: an emptied draft is counted in
    // place of the body.
    return WordCount::count(draft ? *draft : note->body);
}

void TovelFocusChromeRow::refresh()
{
    if (!m_store)
        return;
    m_count->setCounts(words(*m_store), m_store->focusBaselineWords());
    m_row->setFaded(m_store->isFocusChromeFaded());
}

void TovelFocusChromeRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // The row doesn't unfade itself. It tells the store, and follows the flag when the store
    // reports a change.
    if (m_store)
        m_store->focusPointerMoved();
}

void TovelFocusChromeRow::setShowsSettings(bool shows)
{
    if (shows == showsSettings())
        return;
    if (!shows) {
        // m_popover is cleared by the close callback, not here, so closing from this method and a
        // close that the popover starts itself leave the same state.
        m_popover->close();
        return;
    }
    auto *popover = new Popover(Popover::Behavior::transient, makeSettings());
    QPointer<TovelFocusChromeRow> self(this);
    popover->setOnClose([self] {
        if (self)
            self->m_popover = nullptr;
    });
    // Set before the popover is shown, so a close during showing clears the pointer and is not
    // overwritten afterwards.
    m_popover = popover;
    popover->showRelativeTo(m_settings, m_settings->rect());
}

// Called for each opening, so the switches start from the preferences as they are then.
QWidget *TovelFocusChromeRow::makeSettings()
{
    auto *content = new QWidget;
    content->setFixedWidth(popoverWidth);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(popoverPadding, popoverPadding, popoverPadding, popoverPadding);
    layout->setSpacing(10);
    layout->addWidget(boundSwitch(QStringLiteral("Dim others"), dimSentenceKey, true, content));
    layout->addWidget(boundSwitch(QStringLiteral("Typewriter"), typewriterKey, false, content));
    auto *note = new QLabel(settingsNote, content);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setFont(ZanthTheme::captionFont().qfont());
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
    note->setPalette(palette);
    layout->addWidget(note);
    // The width is fixed at 240, which leaves 240 - 2 * 14 = 212 for the wrapped note; the height
    // follows from that.
    content->adjustSize();
    return content;
}

// Ties a switch to a preference in both directions. This doesn't loop: toggling stores the value,
// the change signal sets the same state again, and a check box emits toggled only when its state
// differs.
QCheckBox *TovelFocusChromeRow::boundSwitch(const QString &title, const QString &key, bool fallback, QWidget *parent)
{
    auto *toggle = new SettingsSwitch(title, parent);
    Preferences *preferences = &m_preferences;
    // Set before the connection below, so showing the fallback doesn't store it as the user's
    // choice.
    toggle->setChecked(preferences->boolValue(key).value_or(fallback));
    connect(toggle, &QCheckBox::toggled, toggle, [preferences, key](bool on) { preferences->setValue(key, on); });
    // Another window may change the same setting while the popover is open.
    connect(preferences, &Preferences::changed, toggle, [preferences, toggle, key, fallback](const QString &changed) {
        // A key that no longer holds a boolean puts the switch back to its fallback.
        if (changed == key)
            toggle->setChecked(preferences->boolValue(key).value_or(fallback));
    });
    return toggle;
}
