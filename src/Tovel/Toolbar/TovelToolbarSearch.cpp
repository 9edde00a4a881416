/*
 * Draws a search field that is really a button: a click toggles the quick switcher in the store,
 * and no text is ever typed here. The inner label paints the glyph, the word, the shortcut and the
 * outline. refresh copies the overlay state from the store to the label and to the button's
 * checked state; the click handler does not call it, so the owner has to when the overlay changes.
 */
#include "Tovel/Toolbar/TovelToolbarSearch.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/ShortcutTable.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/Font.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

class TovelToolbarSearch::Label : public QWidget {
public:
    explicit Label(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(190, 30);
        // Lets clicks pass through to the button underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    bool outlined = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor secondary = ZanthTheme::textSecondary().resolved();
        QColor tertiary = ZanthTheme::textPrimary().resolved();
        tertiary.setAlphaF(0.3f);
        const qreal mid = height() / 2.0;
        const qreal glyph = 13;
        // Centred by height: in the 30 pixel label the middle is 15, so the glyph runs from 8.5 to
        // 21.5.
        SymbolIcon::named(QStringLiteral("magnifyingglass")).paint(painter, QRectF(10, mid - glyph / 2, glyph, glyph), secondary);
        painter.setFont(Font::systemFont(13).qfont());
        painter.setPen(secondary);
        // The word starts at 10 + 13 + 6 = 29, six pixels after the glyph.
        painter.drawText(QRectF(10 + glyph + 6, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Search"));
        painter.setFont(Font::systemFont(11).qfont());
        painter.setPen(tertiary);
        painter.drawText(QRectF(0, 0, width() - 10, height()), Qt::AlignVCenter | Qt::AlignRight, ShortcutTable::text(QStringLiteral("openNote")));
        if (outlined) {
            // The pen is 2 wide and straddles its path, so an inset of 1 keeps the whole stroke
            // inside the widget. The ring is 188 by 28, and a radius of 14 makes its ends half
            // circles.
            const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
        }
    }
};

TovelToolbarSearch::TovelToolbarSearch(VaultStore &store, QWidget *parent)
    : StyledLabel(OverlayControlStyle{ZanthTheme::textPrimary(), OverlayControlStyle::capsule(), 0, 0, 0}, new Label(nullptr), parent),
      m_store(store)
{
    setObjectName(QStringLiteral("search"));
    setFocusPolicy(Qt::NoFocus);
    setCheckable(false);
    setToolTip(QStringLiteral("Search (%1)").arg(ShortcutTable::text(QStringLiteral("openNote"))));
    setAccessibleName(QStringLiteral("Search"));
    connect(this, &QAbstractButton::clicked, this, [this] {
        m_store.setOverlay(m_store.overlay() == VaultStore::Overlay::switcher ? VaultStore::Overlay::none : VaultStore::Overlay::switcher);
    });
    refresh();
}

void TovelToolbarSearch::refresh()
{
    const bool shown = m_store.overlay() == VaultStore::Overlay::switcher;
    auto *text = static_cast<Label *>(label());
    // Nothing is repainted or announced without a change; the constructor's call ends here unless
    // the switcher is already open.
    if (shown == m_switcherShown && text->outlined == shown)
        return;
    m_switcherShown = shown;
    text->outlined = shown;
    text->update();
    // The selected state, for assistive technology.
    setCheckable(shown);
    // Qt ignores this on a button that is not checkable, so checkability has to be set first.
    setChecked(shown);
    QAccessible::State state;
    // The event's flags name what changed, not the new value, so this is true on closing too.
    state.checked = true;
    QAccessibleStateChangeEvent event(this, state);
    QAccessible::updateAccessibility(&event);
}
