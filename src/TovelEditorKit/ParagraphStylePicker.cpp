/*
 * A tool button that shows the paragraph style at the selection and offers the others in a menu.
 * The formatting state drives it: each block change rebuilds the menu, the title and the enabled
 * state, and a chosen entry calls back into the state, not into the button. Painting is done by
 * hand from the text that refresh() sets, and a separate accessible interface reports the same
 * title as its value.
 */
#include "TovelEditorKit/ParagraphStylePicker.h"

#include "Shared/Themes/SymbolIcon.h"
#include "TovelEditorKit/EditorFormattingState.h"
#include "TovelText/Font.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>
#include <QPainter>

namespace {

// Both sizes enter sizeHint() and paintEvent(), which must agree or the chevron would be cut off.
constexpr int chevronSize = 8;
constexpr int chevronGap = 4;

class PickerAccessible : public QAccessibleWidget {
public:
    explicit PickerAccessible(ParagraphStylePicker *picker) : QAccessibleWidget(picker, QAccessible::ButtonMenu) {}

    QString text(QAccessible::Text kind) const override
    {
        // The cast holds because the factory below creates this interface only for a matching
        // class name.
        auto *picker = static_cast<ParagraphStylePicker *>(widget());
        switch (kind) {
        case QAccessible::Name:
            return picker->accessibleName();
        case QAccessible::Value:
            return picker->currentTitle();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
};

QAccessibleInterface *pickerAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ParagraphStylePicker") && object && object->isWidgetType())
        return new PickerAccessible(static_cast<ParagraphStylePicker *>(object));
    // Null tells Qt that this factory does not cover the object, so others can be tried.
    return nullptr;
}

std::optional<BlockFormat> current(const EditorFormattingState *state)
{
    return state ? state->block() : std::nullopt;
}

} // namespace

ParagraphStylePicker::ParagraphStylePicker(EditorFormattingState &state, QWidget *parent)
    : QToolButton(parent), m_state(&state), m_menu(new QMenu(this)), m_foreground(palette().color(QPalette::ButtonText))
{
    // The static initialiser runs once, so further pickers do not install the factory again.
    static const bool installed = (QAccessible::installFactory(pickerAccessibleFactory), true);
    (void)installed;
    setToolTip(QStringLiteral("Paragraph and heading style"));
    setAccessibleName(QStringLiteral("Paragraph style"));
    setFont(Font::systemFont(11).qfont());
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    // Clicking the button must not take keyboard focus away from the text being styled.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMenu(m_menu);
    connect(&state, &EditorFormattingState::blockChanged, this, &ParagraphStylePicker::refresh);
    // The signal reports only later changes, so the first state is read here.
    refresh();
}

void ParagraphStylePicker::setForeground(const QColor &color)
{
    m_foreground = color;
    update();
}

QString ParagraphStylePicker::currentTitle() const
{
    const auto block = current(m_state);
    // Without a state or a known block the title falls back to "Body".
    return block ? block->title() : QStringLiteral("Body");
}

void ParagraphStylePicker::addEntries(QMenu *menu, EditorFormattingState &state)
{
    // An unknown block counts as a plain paragraph, which then gets the checkmark.
    const BlockFormat chosen = state.block().value_or(BlockFormat::paragraph);
    // The menu can outlive the state, so each entry holds a guarded pointer and checks it, and the
    // callback, when triggered.
    QPointer<EditorFormattingState> weak(&state);
    for (const BlockFormat style : BlockFormat::paragraphStyles()) {
        QAction *entry = menu->addAction(style.title());
        if (style == chosen)
            entry->setIcon(SymbolIcon::named(QStringLiteral("checkmark")).icon(menu->palette().color(QPalette::Text)));
        QObject::connect(entry, &QAction::triggered, menu, [weak, style] {
            if (weak && weak->applyParagraphStyle)
                weak->applyParagraphStyle(style);
        });
    }
}

void ParagraphStylePicker::refresh()
{
    // addEntries() only appends, so without clearing first every refresh would add the list again.
    m_menu->clear();
    if (m_state)
        addEntries(m_menu, *m_state);
    const auto block = current(m_state);
    // In a code block or a table the picker is disabled; with no known block it stays usable.
    setEnabled(!(block && (*block == BlockFormat::codeBlock || *block == BlockFormat::table)));
    setText(currentTitle());
    update();
}

QSize ParagraphStylePicker::sizeHint() const
{
    return {labelWidth + chevronGap + chevronSize, 24};
}

void ParagraphStylePicker::paintEvent(QPaintEvent *)
{
    // The base class is not called, so the label and chevron here are all that gets drawn, and the
    // disabled look needs its own opacity.
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.45);
    painter.setFont(font());
    painter.setPen(m_foreground);
    const QRect label(0, 0, labelWidth, height());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, labelWidth));
    // Centred in the height: at 24 high the 8 point chevron starts at 8, and it lies 4 to the
    // right of the label.
    const QRectF chevron(labelWidth + chevronGap, (height() - chevronSize) / 2.0, chevronSize, chevronSize);
    SymbolIcon::named(QStringLiteral("chevron.down")).paint(painter, chevron, m_foreground);
}
