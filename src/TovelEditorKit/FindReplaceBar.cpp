/*
 * Draws a find and replace bar and floats it over another widget, with the session holding the
 * real search state. Typing, Return and clicks call the FindReplaceSession; its change signals for
 * that state lead back to refresh(), which reads everything again and updates fields, toggles,
 * status and buttons. The widgets must exist before the first refresh, so the constructor builds,
 * connects and then refreshes. When the replace row comes or goes, the bar resizes and signals its
 * host, which positions the painted shape rather than the larger widget with its shadow margins.
 * Visibility follows the session through the host.
 */
#include "TovelEditorKit/FindReplaceBar.h"

#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelEditorKit/FindReplaceSession.h"
#include "TovelText/SystemFonts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>
#include <cmath>

namespace {

// `radius` sets both the number of rings and their spread, `down` shifts the shadow towards the
// bottom, and `opacity` is what the stacked rings add up to.
struct Shadow {
    qreal opacity;
    qreal radius;
    qreal down;
};

QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal, FontDesign design = FontDesign::standard)
{
    return SystemFonts::font(size, weight, design).qfont();
}

QColor withOpacity(QColor colour, qreal opacity)
{
    // Multiplies rather than replaces the alpha, so a colour that is already translucent stays so:
    // 0.5 with an opacity of 0.22 gives 0.11.
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

// A soft shadow: stacked rounded rectangles that together reach `opacity` under the shape.
void paintShadow(QPainter &painter, const QRectF &shape, qreal cornerRadius, const Shadow &shadow)
{
    const int rings = std::max(1, int(shadow.radius));
    // Each ring lets 1 - each of the light through, and the rings multiply. For opacity 0.18 and
    // 10 rings, each is about 0.0196, and ten layers of it come back to 0.18 where all of them
    // overlap.
    const qreal each = 1 - std::pow(1 - shadow.opacity, 1.0 / rings);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, each));
    const QRectF moved = shape.translated(0, shadow.down);
    for (int ring = rings; ring >= 1; --ring) {
        // The outermost ring spreads by half the radius: radius 10 gives 5 for ring 10 and 0.5 for
        // ring 1. The corner radius grows by the same amount, which keeps the rings parallel to
        // the shape.
        const qreal grow = ring * shadow.radius / rings / 2;
        painter.drawRoundedRect(moved.adjusted(-grow, -grow, grow, grow), cornerRadius + grow, cornerRadius + grow);
    }
}

void setTextColour(QLineEdit *field, const QColor &text, const QColor &placeholder)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    // The field paints no background of its own, so the surface drawn by the bar's paintEvent
    // shows through.
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
}

} // namespace

// -- Controls ---------------------------------------------------------------------------------

FindBarControl::FindBarControl(Look look, QWidget *parent) : QWidget(parent), m_look(look)
{
    // A click on a control must not take the keyboard from the find or replace field, so that
    // typing can go on after it.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

// A symbol asks for a square of the font's point size, a text for its measured size; the pill and
// bordered looks add padding. `minimum` then wins where it is larger: a toggle symbol of 10 by 10
// becomes 18 by 16. A `minimum` left at its default of -1 by -1 has no effect.
QSize FindBarControl::sizeHint() const
{
    const QFontMetricsF metrics(font);
    QSizeF content = symbol.isEmpty() ? QSizeF(metrics.horizontalAdvance(title), metrics.height())
                                      : QSizeF(font.pointSizeF(), font.pointSizeF());
    if (m_look == Look::pill)
        content += QSizeF(20, 8);
    else if (m_look == Look::bordered)
        content += QSizeF(14, 4);
    return QSize(std::max(minimum.width(), qCeil(content.width())), std::max(minimum.height(), qCeil(content.height())));
}

// Mouse releases end up here too, so `clicked` has a single place where it is emitted, and a
// disabled control stays silent for callers in code as well.
void FindBarControl::click()
{
    if (isEnabled())
        emit clicked();
}

void FindBarControl::mousePressEvent(QMouseEvent *event)
{
    // Only the left button arms the control. Accepting the event, whatever the button, keeps the
    // press from passing on to the parent.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void FindBarControl::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    // Cleared before click() runs, so a handler that hides or changes the bar finds the control
    // already released.
    m_pressed = false;
    event->accept();
    // Letting go outside the control cancels the click, the usual way to back out of a press.
    if (wasPressed && rect().contains(event->position().toPoint()))
        click();
}

void FindBarControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    switch (m_look) {
    case Look::pill:
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(colour, 0.06));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        break;
    case Look::toggle:
        // A toggle that is off gets no box at all; only its text or symbol is drawn, in the colour
        // refresh() gave it.
        if (on) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(fill, 0.22));
            painter.drawRoundedRect(box, 4, 4);
        }
        break;
    case Look::bordered:
        painter.setPen(QPen(fill, 0.5));
        painter.setBrush(Qt::NoBrush);
        // The 0.5 wide pen is centred on its path, so moving the path in by 0.25 keeps the whole
        // stroke inside the widget instead of having its outer half clipped.
        painter.drawRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
        break;
    case Look::plain:
        break;
    }
    if (!symbol.isEmpty()) {
        // A symbol takes the place of the title: it is centred in the box at the font's point
        // size, and the return below skips the text.
        const qreal side = font.pointSizeF();
        SymbolIcon::named(symbol).paint(painter, QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), colour);
        return;
    }
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, title);
}

// -- The bar ----------------------------------------------------------------------------------

FindReplaceBar::FindReplaceBar(FindReplaceSession *session, const Palette &palette, Chrome chrome, QWidget *parent)
    : QWidget(parent), m_session(session), m_palette(palette), m_chrome(chrome)
{
    // The widget is larger than the shape it paints; without this attribute the corners and the
    // shadow margins would not let the view beneath show through.
    setAttribute(Qt::WA_TranslucentBackground);
    build();
    if (session) {
        // One handler serves every state signal, because refresh() reads the whole session anyway.
        // Several signals from one search only repeat the same cheap update.
        const auto update = [this] { refresh(); };
        connect(session, &FindReplaceSession::showsReplaceChanged, this, update);
        connect(session, &FindReplaceSession::queryChanged, this, update);
        connect(session, &FindReplaceSession::replacementChanged, this, update);
        connect(session, &FindReplaceSession::optionsChanged, this, update);
        connect(session, &FindReplaceSession::inSelectionChanged, this, update);
        connect(session, &FindReplaceSession::matchesChanged, this, update);
        connect(session, &FindReplaceSession::indexChanged, this, update);
        connect(session, &FindReplaceSession::isInvalidPatternChanged, this, update);
        connect(session, &FindReplaceSession::searchLimitExceededChanged, this, update);
        connect(session, &FindReplaceSession::canReplaceChanged, this, update);
        connect(session, &FindReplaceSession::focusRequestChanged, this, &FindReplaceBar::focusFindField);
    }
    refresh();
}

// The shadow's offset is taken from the top and added to the bottom: for the capsule 12 - 6 = 6
// above and 12 + 6 = 18 below, for the card 10 - 4 = 6 and 10 + 4 = 14. The layout insets, the
// painting and the host's placement all use these values, so they must stay in one place.
QMargins FindReplaceBar::shadowMargins() const
{
    // The widest shadow of the chrome: radius 12, up to 6 down.
    return m_chrome == Chrome::capsule ? QMargins(12, 6, 12, 18) : QMargins(10, 6, 10, 14);
}

QRectF FindReplaceBar::shapeRect() const
{
    // A capsule widget of 400 by 60 yields a shape of 376 by 36 at (12, 6).
    return QRectF(rect()).marginsRemoved(QMarginsF(shadowMargins()));
}

void FindReplaceBar::build()
{
    // Runs once, from the constructor. Colours that depend on the session are left to refresh();
    // those set here, such as the magnifier's and the close button's, are not touched again.
    const bool capsule = m_chrome == Chrome::capsule;
    m_stack = new QVBoxLayout(this);
    m_stack->setSpacing(6);
    // Ties the bar's size to the layout's size hint, so it shrinks and grows with the replace row
    // and cannot be stretched from outside.
    m_stack->setSizeConstraint(QLayout::SetFixedSize);

    auto *findRow = new QHBoxLayout;
    findRow->setSpacing(6);
    m_stack->addLayout(findRow);

    m_disclosure = new FindBarControl(FindBarControl::Look::plain, this);
    m_disclosure->font = systemFont(9, QFont::DemiBold);
    m_disclosure->minimum = QSize(12, 12);
    // The handlers test m_session at the time of the click, since it is a QPointer that turns null
    // if the session is destroyed before the bar.
    connect(m_disclosure, &FindBarControl::clicked, this, [this] {
        if (m_session)
            m_session->setShowsReplace(!m_session->showsReplace());
    });
    findRow->addWidget(m_disclosure);

    auto *search = new FindBarControl(FindBarControl::Look::plain, this);
    search->symbol = QStringLiteral("magnifyingglass");
    search->font = systemFont(capsule ? 13 : 11);
    search->colour = m_palette.secondary;
    // The magnifier is only decoration: mouse events pass through it to the bar.
    search->setAttribute(Qt::WA_TransparentForMouseEvents);
    findRow->addWidget(search);

    m_findField = new QLineEdit(this);
    m_findField->setFrame(false);
    m_findField->setPlaceholderText(QStringLiteral("Find"));
    m_findField->setAccessibleName(QStringLiteral("Find"));
    m_findField->setFont(systemFont(capsule ? 13 : 12));
    m_findField->setFixedWidth(capsule ? 150 : 170);
    // The filter gives Escape its meaning here; QLineEdit itself would not close the bar.
    m_findField->installEventFilter(this);
    // textEdited reports only the user's typing, not setText(). With textChanged, the text that
    // refresh() writes into the field would be sent back to the session.
    connect(m_findField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_session)
            m_session->setQuery(text);
    });
    connect(m_findField, &QLineEdit::returnPressed, this, [this] {
        if (m_session)
            m_session->next();
    });
    findRow->addWidget(m_findField);

    // The order of this table is a contract: the position of an entry selects the case in the
    // click handler and the entry of `states` in refresh().
    const struct {
        const char *label;
        const char *symbol;
        const char *help;
    } toggles[] = {
        {"Aa", nullptr, "Match Case"},
        {"W", nullptr, "Whole Word"},
        {".*", nullptr, "Regular Expression"},
        {nullptr, "text.viewfinder", "In Selection"},
    };
    for (const auto &spec : toggles) {
        auto *toggle = new FindBarControl(FindBarControl::Look::toggle, this);
        if (spec.symbol) {
            toggle->symbol = QString::fromLatin1(spec.symbol);
            toggle->font = systemFont(10, QFont::Medium);
        } else {
            toggle->title = QString::fromLatin1(spec.label);
            toggle->font = systemFont(10.5, QFont::DemiBold, FontDesign::monospaced);
        }
        toggle->fill = m_palette.accent;
        toggle->minimum = QSize(18, 16);
        toggle->setToolTip(QString::fromLatin1(spec.help));
        toggle->setAccessibleName(QString::fromLatin1(spec.help));
        // Read before the append below, so it equals the toggle's own position, 0 to 3. The
        // handler captures it by value.
        const int which = int(m_toggles.size());
        // The click does not change the toggle's look. It changes the session, whose signal brings
        // refresh() to set `on`, so the two cannot drift apart.
        connect(toggle, &FindBarControl::clicked, this, [this, which] {
            if (!m_session)
                return;
            // Works on a copy and hands it back whole, so the session can compare old and new
            // options and search once.
            FindOptions options = m_session->options();
            switch (which) {
            case 0:
                options.matchCase = !options.matchCase;
                break;
            case 1:
                options.wholeWord = !options.wholeWord;
                break;
            case 2:
                options.regex = !options.regex;
                break;
            default:
                // In Selection is a property of the session and not of FindOptions, so this case
                // returns before setOptions.
                m_session->setInSelection(!m_session->inSelection());
                return;
            }
            m_session->setOptions(options);
        });
        m_toggles.append(toggle);
        findRow->addWidget(toggle);
    }

    m_status = new QLabel(this);
    m_status->setFont(systemFont(capsule ? 11 : 10.5));
    // Reserves room so that short texts such as "None" and "1 of 5" do not move the arrows; a
    // longer status still widens the bar.
    m_status->setMinimumWidth(capsule ? 44 : 52);
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    findRow->addWidget(m_status);

    // The outer lambda may capture by reference because it is called only inside build(). The
    // click handler outlives build() and therefore takes `delta` by value.
    const auto arrow = [&](const char *symbol, const char *label, int delta) {
        auto *button = new FindBarControl(FindBarControl::Look::plain, this);
        button->symbol = QString::fromLatin1(symbol);
        button->font = systemFont(capsule ? 12 : 10, QFont::Medium);
        if (capsule)
            button->minimum = QSize(30, 28);
        button->setAccessibleName(QString::fromLatin1(label));
        connect(button, &FindBarControl::clicked, this, [this, delta] {
            if (!m_session)
                return;
            if (delta > 0)
                m_session->next();
            else
                m_session->previous();
        });
        findRow->addWidget(button);
        return button;
    };
    m_previous = arrow("chevron.up", "Previous match", -1);
    m_next = arrow("chevron.down", "Next match", 1);

    if (capsule) {
        m_close = new FindBarControl(FindBarControl::Look::pill, this);
        m_close->title = QStringLiteral("Done");
        m_close->font = systemFont(12, QFont::Medium);
        m_close->colour = m_palette.ink;
    } else {
        m_close = new FindBarControl(FindBarControl::Look::plain, this);
        m_close->symbol = QStringLiteral("xmark");
        m_close->font = systemFont(10, QFont::Medium);
        m_close->colour = m_palette.secondary;
    }
    m_close->setToolTip(QStringLiteral("Close (Escape)"));
    m_close->setAccessibleName(QStringLiteral("Close Find"));
    connect(m_close, &FindBarControl::clicked, this, &FindReplaceBar::close);
    findRow->addWidget(m_close);

    // The replace row.
    m_replaceRow = new QWidget(this);
    // The row is a widget of its own, not just a nested layout, so that refresh() can show or hide
    // all of it with one call.
    auto *replaceRow = new QHBoxLayout(m_replaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    replaceRow->setSpacing(6);
    // Lines the replace field up under the find field.
    replaceRow->addSpacing(31);
    m_replaceField = new QLineEdit(m_replaceRow);
    m_replaceField->setFrame(false);
    m_replaceField->setPlaceholderText(QStringLiteral("Replace"));
    m_replaceField->setAccessibleName(QStringLiteral("Replace"));
    m_replaceField->setFont(systemFont(12));
    m_replaceField->setFixedWidth(170);
    m_replaceField->installEventFilter(this);
    // Set once, here: unlike the find field, this one does not change colour with the state of the
    // pattern.
    setTextColour(m_replaceField, m_palette.ink, m_palette.secondary);
    connect(m_replaceField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_session)
            m_session->setReplacement(text);
    });
    // Return takes a different path from the Replace button: it does not look at canReplace(), so
    // replace() in the session makes its own checks.
    connect(m_replaceField, &QLineEdit::returnPressed, this, [this] {
        if (m_session)
            m_session->replace();
    });
    replaceRow->addWidget(m_replaceField);
    const auto textButton = [&](const char *title, const char *help) {
        auto *button = new FindBarControl(FindBarControl::Look::bordered, m_replaceRow);
        button->title = QString::fromLatin1(title);
        button->font = systemFont(11);
        button->setToolTip(QString::fromLatin1(help));
        button->setAccessibleName(QString::fromLatin1(title));
        replaceRow->addWidget(button);
        return button;
    };
    m_replace = textButton("Replace", "Replace this match and find the next");
    m_replaceAll = textButton("All", "Replace all matches, as one Undo");
    connect(m_replace, &FindBarControl::clicked, this, [this] {
        if (m_session)
            m_session->replace();
    });
    connect(m_replaceAll, &FindBarControl::clicked, this, [this] {
        if (m_session)
            m_session->replaceAll();
    });
    replaceRow->addStretch();
    m_stack->addWidget(m_replaceRow);

    if (capsule) {
        for (QWidget *item : {static_cast<QWidget *>(m_findField), static_cast<QWidget *>(m_status)})
            item->setMinimumHeight(24);
    }
}

bool FindReplaceBar::canReplace() const
{
    // Governs only whether the two buttons are enabled and how they look. The session checks again
    // when it replaces, and also asks whether the view is editable.
    return m_session && m_session->canReplace() && !m_session->matches().isEmpty() && !m_session->isInvalidPattern();
}

// Brings every widget in line with the session. It may run at any time and any number of times;
// without a session it leaves the bar as it was built.
void FindReplaceBar::refresh()
{
    if (!m_session)
        return;
    const FindReplaceSession &session = *m_session;
    const bool capsule = m_chrome == Chrome::capsule;

    const bool twoRows = session.showsReplace();
    m_disclosure->symbol = twoRows ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
    m_disclosure->colour = m_palette.secondary;
    const QString disclosureText = twoRows ? QStringLiteral("Hide Replace") : QStringLiteral("Show Replace");
    m_disclosure->setToolTip(disclosureText);
    m_disclosure->setAccessibleName(disclosureText);
    m_disclosure->update();

    // setText() moves the cursor to the end and drops the field's undo history. While the user
    // types the texts are already equal, so an edit in the middle of the query keeps its cursor.
    if (m_findField->text() != session.query())
        m_findField->setText(session.query());
    setTextColour(m_findField, session.isInvalidPattern() ? m_palette.secondary : m_palette.ink, m_palette.secondary);
    if (m_replaceField->text() != session.replacement())
        m_replaceField->setText(session.replacement());

    // Same order as the toggles made in build(). A fifth toggle needs a fifth entry here, or the
    // loop below reads past the end.
    const bool states[] = {session.options().matchCase, session.options().wholeWord, session.options().regex, session.inSelection()};
    for (qsizetype i = 0; i < m_toggles.size(); ++i) {
        FindBarControl *toggle = m_toggles.at(i);
        toggle->on = states[i];
        toggle->colour = toggle->on ? m_palette.ink : m_palette.secondary;
        toggle->setAccessibleDescription(toggle->on ? QStringLiteral("selected") : QString());
        toggle->update();
    }

    const QString summary = session.summary();
    m_status->setText(summary);
    // A screen reader gets a name even when the label is empty.
    m_status->setAccessibleName(summary.isEmpty() ? QStringLiteral("No search") : summary);
    QPalette statusPalette = m_status->palette();
    // Only an invalid pattern is shown in the accent; other texts, such as "None", keep the quiet
    // colour.
    statusPalette.setColor(QPalette::WindowText, session.isInvalidPattern() ? m_palette.accent : m_palette.secondary);
    m_status->setPalette(statusPalette);

    const bool hasMatches = !session.matches().isEmpty();
    for (FindBarControl *arrow : {m_previous, m_next}) {
        arrow->colour = hasMatches ? m_palette.ink : m_palette.secondary;
        // A disabled control ignores click(), so the arrows do nothing until there is a match.
        arrow->setEnabled(hasMatches);
        arrow->update();
    }
    const bool replaceable = canReplace();
    for (FindBarControl *button : {m_replace, m_replaceAll}) {
        button->colour = replaceable ? m_palette.ink : m_palette.secondary;
        button->fill = withOpacity(m_palette.ink, replaceable ? 0.25 : 0.12);
        button->setEnabled(replaceable);
        button->update();
    }

    const int vertical = capsule ? (twoRows ? 8 : 4) : 7;
    const QMargins shadow = shadowMargins();
    const QMargins inset = capsule ? QMargins(12, vertical, 6, vertical) : QMargins(11, vertical, 11, vertical);
    // The shadow's room and the inner padding are added up, because the layout fills the whole
    // widget. A capsule with one row gets 12 + 12 = 24 left, 6 + 4 = 10 top, 12 + 6 = 18 right and
    // 18 + 4 = 22 bottom.
    m_stack->setContentsMargins(shadow + inset);
    // isVisibleTo() answers for the row itself even while the bar is hidden, when isVisible()
    // would be false. The layout is activated before adjustSize() so that the new size is known by
    // the time the host hears the signal and places itself.
    if (m_replaceRow->isVisibleTo(this) != twoRows) {
        m_replaceRow->setVisible(twoRows);
        m_stack->activate();
        adjustSize();
        emit fittingSizeChanged();
    }
    update();
}

void FindReplaceBar::close()
{
    // Hides by way of the session, not the widget: the host reacts to isShowingChanged, and the
    // session clears its highlights and returns the focus.
    if (m_session)
        m_session->hide();
}

void FindReplaceBar::focusFindField()
{
    m_findField->setFocus(Qt::OtherFocusReason);
    // With the old query selected, the next key typed replaces it.
    m_findField->selectAll();
}

void FindReplaceBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Covers the bar becoming visible; a focus request from the session covers the bar that is
    // already open.
    focusFindField();
}

bool FindReplaceBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_findField || watched == m_replaceField) {
        // Qt sends ShortcutOverride before it looks for a shortcut. Accepting it makes Escape
        // arrive as the KeyPress handled below, even if the window has a shortcut on that key.
        if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindReplaceBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = shapeRect();
    const bool capsule = m_chrome == Chrome::capsule;
    // The capsule's arrows are at least 28 high with 4 above and below, so a single row is at
    // least 36 high, and at 36 a radius of 18 makes the ends half circles.
    const qreal radius = capsule ? 18 : 9;
    QColor surface = m_palette.page;
    std::optional<QColor> border;
    // These are the card's values; the two capsule cases below replace them. With
    // floatingAvailable() the shape has no border and relies on its shadow.
    Shadow shadow{0.18, 10, 4};
    if (capsule && floatingAvailable()) {
        // The glass of the newer presentations paints the window colour role.
        surface = ZanthTheme::windowBg().resolved();
        shadow = {0.10, 12, 6};
    } else if (capsule) {
        shadow = {0.14, 12, 6};
        border = withOpacity(m_palette.ink, 0.1);
    } else {
        border = withOpacity(m_palette.ink, 0.16);
    }
    // The shadow has to come first, because its rings also cover the inside of the shape, which
    // the surface then paints over.
    paintShadow(painter, shape, radius, shadow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(surface);
    painter.drawRoundedRect(shape, radius, radius);
    if (border) {
        painter.setPen(QPen(*border, 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape.adjusted(0.25, 0.25, -0.25, -0.25), radius - 0.25, radius - 0.25);
    }
}

// -- The host ---------------------------------------------------------------------------------

FindBarHost::FindBarHost(FindReplaceSession *session, const FindReplaceBar::Palette &palette, FindReplaceBar::Chrome chrome,
                         QWidget *parent)
    : QWidget(parent), m_session(session)
{
    // The constructor does not watch the parent for resizes; install() adds that filter. A host
    // made directly needs place() to be called when its parent changes size.
    setAttribute(Qt::WA_TranslucentBackground);
    m_bar = new FindReplaceBar(session, palette, chrome, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The signal below reports only changes, so the present state has to be read once here.
    setVisible(session && session->isShowing());
    if (session) {
        connect(session, &FindReplaceSession::isShowingChanged, this, [this](bool showing) {
            setVisible(showing);
            if (showing) {
                // Placed each time it appears, then raised above siblings that may have been added
                // while it was hidden.
                place();
                raise();
            }
        });
    }
    connect(m_bar, &FindReplaceBar::fittingSizeChanged, this, &FindBarHost::place);
}

FindBarHost *FindBarHost::install(QWidget *over, FindReplaceSession *session, const FindReplaceBar::Palette &palette,
                                  FindReplaceBar::Chrome chrome)
{
    if (!over)
        return nullptr;
    // A host that is found is returned as it is: the palette and chrome passed in count only when
    // a new one is made. The new host is a child of `over` and is deleted with it.
    for (FindBarHost *host : over->findChildren<FindBarHost *>(Qt::FindDirectChildrenOnly)) {
        if (host->session() == session)
            return host;
    }
    auto *host = new FindBarHost(session, palette, chrome, over);
    over->installEventFilter(host);
    host->place();
    host->raise();
    return host;
}

void FindBarHost::place()
{
    QWidget *over = parentWidget();
    if (!over)
        return;
    // Must come first, since the placement below is worked out from size().
    adjustSize();
    const QMargins shadow = m_bar->shadowMargins();
    const QSize shape = size().shrunkBy(shadow);
    QPoint shapeOrigin;
    if (m_bar->chrome() == FindReplaceBar::Chrome::capsule) {
        // With a parent 800 wide and a shape 400 wide this is 200. With a parent only 300 wide it
        // is -50, so the leading edge is held at 8 and the overflow goes to the trailing side;
        // right to left this is mirrored.
        const int centred = (over->width() - shape.width()) / 2;
        const int leading = 8;
        shapeOrigin = {layoutDirection() == Qt::RightToLeft ? std::min(centred, over->width() - leading - shape.width())
                                                             : std::max(centred, leading),
                       8};
    } else {
        shapeOrigin = {layoutDirection() == Qt::RightToLeft ? 16 : over->width() - 16 - shape.width(), 10};
    }
    // Converts from the shape's origin to the widget's. A capsule shape at (200, 8) puts the host
    // at (188, 2), with the shadow in the margin around it.
    move(shapeOrigin - QPoint(shadow.left(), shadow.top()));
}

void FindBarHost::performTextFinderAction(const QVariant &sender)
{
    if (!m_session)
        return;
    // The result of perform() is dropped, so an action that the session declines simply has no
    // effect.
    if (const auto action = FindReplaceSession::action(sender))
        m_session->perform(*action);
}

bool FindBarHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The resize is only observed; the parent still handles it as usual.
    return QWidget::eventFilter(watched, event);
}

void FindBarHost::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

void FindBarHost::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void FindBarHost::wheelEvent(QWheelEvent *event)
{
    // Qt passes a wheel event that is not accepted on to the parent, which could scroll the text
    // beneath the bar.
    event->accept();
}
