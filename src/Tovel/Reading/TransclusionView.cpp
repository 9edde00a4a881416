/*
 * Resolves an embed when it is constructed and builds the widget for the outcome: runs of lines
 * for a long text, otherwise a single label with the text or a sentence saying what is missing.
 * The static functions work from their arguments alone, and the members of the same name pass them
 * the stored target and anchor. The store is held by reference, so it must outlive the widget. It
 * is asked again when the source button is clicked, while the text on show stays as it was built.
 */
#include "TransclusionView.h"
#include "Tovel/Reading/TransclusionText.h"
#include "Tovel/Theme/WidgetTextColour.h"

#include "Shared/Themes/ZanthTheme.h"
#include "TovelCore/Markdown/TovelBlockAnchor.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/Font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int barWidth = 2;
constexpr int barSpacing = 10;
constexpr int stackSpacing = 6;


} // namespace

TransclusionView::TransclusionView(VaultStore &store, QString target, QString anchor, QWidget *parent)
    : QWidget(parent), m_store(store), m_target(std::move(target)), m_anchor(std::move(anchor))
{
    auto *stack = new QVBoxLayout(this);
    // The left margin, 2 + 10 = 12, keeps the children clear of the bar that paintEvent draws in
    // the first 2 pixels.
    stack->setContentsMargins(barWidth + barSpacing, 0, 0, 0);
    stack->setSpacing(stackSpacing);

    const Resolved resolution = resolved();
    // The kind is tested first because the text of a missingBlock is the block's name, not content
    // to lay out.
    if (resolution.kind == Resolved::found && TransclusionText::isLong(resolution.text)) {
        // A long note (a table of thousands of rows): only the lines near the screen are laid out.
        m_longText = new TransclusionText(resolution.text, Font::systemFont(14), ZanthTheme::textPrimary().resolved(), this);
        stack->addWidget(m_longText);
    } else {
        m_content = new QLabel(this);
        // Plain text: the embedded note is shown as written, so nothing in it is rendered or loaded,
        // and an embed inside it stays its source text.
        m_content->setTextFormat(Qt::PlainText);
        m_content->setWordWrap(true);
        m_content->setText(contentText(resolution, m_target));
        if (resolution.kind == Resolved::found) {
            m_content->setFont(Font::systemFont(14).qfont());
            m_content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            setWidgetTextColour(m_content, ZanthTheme::textPrimary().resolved());
        } else {
            m_content->setFont(Font::systemFont(13).qfont());
            setWidgetTextColour(m_content, ZanthTheme::textSecondary().resolved());
        }
        stack->addWidget(m_content);
    }

    // The button is made for a missing note or block too; openSource then decides whether there is
    // anything to select.
    m_source = new QPushButton(sourceLabel(), this);
    m_source->setFlat(true);
    m_source->setFont(Font::systemFont(11).qfont());
    m_source->setCursor(Qt::PointingHandCursor);
    m_source->setFocusPolicy(Qt::TabFocus);
    m_source->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; background: transparent; }"));
    setWidgetTextColour(m_source, ZanthTheme::tovelAccent().resolved());
    connect(m_source, &QPushButton::clicked, this, &TransclusionView::openSource);
    stack->addWidget(m_source, 0, Qt::AlignLeft);

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

TransclusionView::Resolved TransclusionView::resolved() const
{
    return resolved(m_store, m_target, m_anchor);
}

// The note is looked up first, since a block can only be sought in its body. An anchor that names
// a block which is not there ends in missingBlock and does not fall back to the whole note.
TransclusionView::Resolved TransclusionView::resolved(const VaultStore &store, const QString &target, const QString &anchor)
{
    const std::optional<TovelNote> note = store.note(target);
    if (!note)
        return {Resolved::missingNote, {}};
    if (!anchor.isEmpty()) {
        if (const std::optional<QString> name = TovelBlockAnchor::nameFromAnchor(anchor)) {
            if (const std::optional<QString> block = TovelBlockAnchor::blockText(*name, note->body))
                return {Resolved::found, *block};
            return {Resolved::missingBlock, *name};
        }
    }
    // A heading anchor, or none: the whole note.
    return {Resolved::found, note->body};
}

QString TransclusionView::sourceLabel() const
{
    return sourceLabel(m_target, m_anchor);
}

QString TransclusionView::sourceLabel(const QString &target, const QString &anchor)
{
    // Target "Plan" with anchor "Goals" gives "Plan › Goals"; without an anchor it is just "Plan".
    return anchor.isEmpty() ? target : target + QStringLiteral(" › ") + anchor;
}

QString TransclusionView::contentText(const Resolved &resolved, const QString &target)
{
    // With no default case, a compiler can warn when a new kind is added but not handled. The
    // missingNote case leaves the switch for the final return.
    switch (resolved.kind) {
    case Resolved::found:
        return resolved.text;
    case Resolved::missingBlock:
        return QStringLiteral("“") + target + QStringLiteral("” has no ^") + resolved.text + QStringLiteral(" to point at.");
    case Resolved::missingNote:
        break;
    }
    return QStringLiteral("There is no note called “") + target + QStringLiteral("”.");
}

void TransclusionView::openSource()
{
    const std::optional<QString> id = m_store.index().noteId(m_target);
    if (!id)
        return;
    m_store.setSelectedNoteID(*id);
    m_store.promoteTab(*id);
}

// Both totals include the layout's margins, so the width passed in is that of the whole widget,
// bar included.
int TransclusionView::heightForWidth(int width) const
{
    // Children without a height for width (a one-line label) give the layout none either.
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalSizeHint().height();
}

void TransclusionView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, barWidth, height()), ZanthTheme::tovelAccent().withAlpha(0.4).resolved());
}
