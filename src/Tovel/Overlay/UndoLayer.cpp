/*
 * Shows the store's pending rename or deletion as one card at the bottom of the window. A change
 * to one of the three records leads to refresh(), which asks banner() what should be shown and
 * creates, updates or retires the card. The card's buttons and its timeout come back through
 * run(), which acts on the store rather than on the card. place() sets the geometry, the click
 * mask and whether the layer is visible at all, so it has to follow any change to the children.
 */
#include "Tovel/Overlay/UndoLayer.h"

#include "Shared/Themes/Animation.h"
#include "Shared/Themes/SystemSettings.h"
#include "Tovel/Overlay/OverlayTransition.h"
#include "Tovel/Overlay/PanelShadow.h"
#include "Tovel/Overlay/UndoBannerView.h"

#include <QPainter>
#include <QVariantAnimation>

UndoLayer::UndoLayer(VaultStore &store, Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), m_store(store), m_scheduler(scheduler)
{
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&m_store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        if (prop == VaultStore::Prop::externalRename || prop == VaultStore::Prop::undoableRename
            || prop == VaultStore::Prop::undoableDelete)
            refresh();
    });
    hide();
    // Picks up a record that was already pending before the signal was connected.
    refresh();
}

QString UndoLayer::linkedNoteSummary(qsizetype count)
{
    if (count == 0)
        return QStringLiteral("No other notes linked to it.");
    if (count == 1)
        return QStringLiteral("Links updated in 1 other note.");
    return QStringLiteral("Links updated in %1 other notes.").arg(count);
}

// One record is shown at a time, in a fixed order: external rename, then rename, then deletion. A
// later one gets its turn only when those before it are absent. The identity is built from the new
// title or the note's ID, so a second rename to another title counts as a new banner and gets a
// full lifetime.
std::optional<UndoLayer::Banner> UndoLayer::banner(const VaultStore &store)
{
    if (const auto &outside = store.externalRename()) {
        const qsizetype linking = outside->linkingNoteIDs.size();
        return Banner{Record::externalRename,
                      QStringLiteral("arrow.triangle.branch"),
                      outside->oldTitle + QStringLiteral(" was renamed to ") + outside->newTitle,
                      linking == 1 ? QStringLiteral("One note links to the old name.")
                                   : QString::number(linking) + QStringLiteral(" notes link to the old name."),
                      QStringLiteral("external-rename-") + outside->newTitle,
                      QStringLiteral("Update links")};
    }
    if (const auto &rename = store.undoableRename()) {
        return Banner{Record::rename,
                      QStringLiteral("arrow.triangle.2.circlepath"),
                      QStringLiteral("Renamed to ") + rename->newTitle,
                      linkedNoteSummary(rename->previousContents.size()),
                      QStringLiteral("rename-") + rename->newTitle,
                      QStringLiteral("Undo")};
    }
    if (const auto &deleted = store.undoableDelete()) {
        return Banner{Record::deletion,
                      QStringLiteral("trash"),
                      QStringLiteral("Deleted ") + deleted->title,
                      QStringLiteral("Moved to the Trash. Undo puts it back where it was."),
                      QStringLiteral("delete-") + deleted->noteID,
                      QStringLiteral("Undo")};
    }
    return std::nullopt;
}

// `undo` tells the action button (true) from a dismissal (false). For an external rename the
// action accepts the change instead of reverting it. Dismissing only clears the record.
void UndoLayer::run(Record record, bool undo)
{
    switch (record) {
    case Record::externalRename:
        if (undo)
            m_store.acceptExternalRename();
        else
            m_store.setExternalRename(std::nullopt);
        break;
    case Record::rename:
        if (undo)
            m_store.undoRename();
        else
            m_store.setUndoableRename(std::nullopt);
        break;
    case Record::deletion:
        if (undo)
            m_store.undoDelete();
        else
            m_store.setUndoableDelete(std::nullopt);
        break;
    }
}

void UndoLayer::refresh()
{
    const std::optional<Banner> wanted = banner(m_store);
    // A banner for another record leaves and the new one arrives; one for the same record takes
    // the new texts in place, and only a new identity starts its lifetime again.
    if (m_banner && (!wanted || wanted->record != m_shown)) {
        UndoBannerView *leaving = m_banner;
        // Cleared first, so that the code below sees no current card and builds a new one for
        // another record.
        m_banner = nullptr;
        // The ghost stands in for the leaving card during the exit animation, so the card itself
        // can be hidden at once.
        auto *ghost = new OverlayGhost(leaving, this);
        ghost->show();
        animate(ghost, false);
        // Later: the banner may be running its own button's click.
        leaving->hide();
        leaving->deleteLater();
    }
    m_shown = wanted ? std::optional<Record>(wanted->record) : std::nullopt;
    if (wanted) {
        const Record record = wanted->record;
        // The callbacks capture the kind of record, not its data, so they act on whatever the
        // store holds of that kind when they run.
        UndoBannerView::Content content{wanted->symbol,
                                        wanted->title,
                                        wanted->subtitle,
                                        wanted->identity,
                                        wanted->actionLabel,
                                        [this, record] { run(record, true); },
                                        [this, record] { run(record, false); },
                                        lifetime};
        if (m_banner) {
            m_banner->setContent(std::move(content));
        } else {
            m_banner = new UndoBannerView(std::move(content), m_scheduler, this);
            // Sets the geometry before animate(), which reads the card's y. A new child counts as
            // hidden until it is shown, so this call may find nothing to display and hide the
            // layer; hence the show() that follows.
            place();
            show();
            m_banner->show();
            animate(m_banner, true);
        }
    }
    // Runs again now that the card is shown, so that the mask includes it.
    place();
}

QRect UndoLayer::bannerRect() const
{
    if (!m_banner)
        return {};
    // Keeps 16 points free on each side. In a layer 300 wide, a wider card is cut to 268 and
    // starts at (300 − 268) / 2 = 16.
    const int available = std::max(0, width() - 2 * 16);
    const int w = std::min({m_banner->sizeHint().width(), UndoBannerView::maximumWidth, available});
    // The height for the final width comes first, since narrowing wraps the texts onto more lines.
    // The size hint serves when the layout gives no such height.
    const int h = m_banner->heightForWidth(w) > 0 ? m_banner->heightForWidth(w) : m_banner->sizeHint().height();
    return QRect((width() - w) / 2, height() - bottomInset - h, w, h);
}

void UndoLayer::place()
{
    if (m_banner)
        m_banner->setGeometry(bannerRect());
    // Only the card, its shadow and a card on its way take clicks; the window below gets the rest.
    QRegion region;
    const QMarginsF shadow = PanelShadow::margins(UndoBannerView::shadowRadius, UndoBannerView::shadowOffsetY);
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // isHidden() rather than !isVisible(): while the layer itself is hidden its children are
        // not visible, yet those meant to show must still count, or the layer would never come
        // back.
        if (child->isHidden())
            continue;
        QRect area = QRectF(child->geometry()).marginsAdded(shadow).toAlignedRect();
        // A card in transition is drawn below its geometry, so its area reaches down to the bottom
        // edge.
        if (child->graphicsEffect())
            area.setBottom(height());
        region += area;
    }
    if (region.isEmpty()) {
        hide();
        return;
    }
    // The mask limits drawing as well as clicks, which is why the shadow margins are part of the
    // region.
    setMask(region);
    if (isHidden())
        show();
    update();
}

void UndoLayer::animate(QWidget *widget, bool entering)
{
    const bool reduce = SystemSettings::shared().reduceMotion();
    // From under the bottom edge; with Reduce Motion a plain fade.
    const qreal distance = reduce ? 0 : std::max(0, height() - widget->y());
    const auto state = [distance](OverlayTransitionEffect &effect, double shown) { effect.setState(shown, 1, (1 - shown) * distance); };
    QVariantAnimation *animation =
        makeOverlayTransition(widget, entering, Animation::easeInOut(animationDuration), state, this, [this] { place(); });
    // Only the arriving card's animation is remembered; a ghost's runs on its own.
    if (entering)
        m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void UndoLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void UndoLayer::paintEvent(QPaintEvent *)
{
    if (!m_banner || m_banner->isHidden())
        return;
    // The card's shadow belongs to its shape, so it lies here, behind the card.
    double opacity = 1;
    qreal offset = 0;
    // The effect moves and fades the card's drawing but not its geometry, so the shadow must take
    // the same opacity and offset to stay with it.
    if (auto *effect = dynamic_cast<OverlayTransitionEffect *>(m_banner->graphicsEffect())) {
        opacity = effect->opacity();
        offset = effect->offsetY();
    }
    const QRect card = m_banner->geometry();
    const int pad = PanelShadow::imagePadding(UndoBannerView::shadowRadius);
    const QImage shadow = PanelShadow::image(card.size(), UndoBannerView::cornerRadius, UndoBannerView::shadowRadius,
                                             UndoBannerView::shadowOpacity);
    QPainter painter(this);
    painter.setOpacity(std::clamp(opacity, 0.0, 1.0));
    // The image has `pad` of blur room on each side, so it starts that much above and left of the
    // card.
    painter.drawImage(QPointF(card.left() - pad, card.top() - pad + UndoBannerView::shadowOffsetY + offset), shadow);
}
