#pragma once

#include "Tovel/Overlay/UndoBannerView.h"
#include "TovelStore/VaultStore.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class Scheduler;

// The bottom layer of the working window: at most one undo banner, 36 points above the bottom
// edge, for the most recent change the store still offers to take back. A pending outside rename
// comes first, then a rename, then a deletion; a record behind another stays in the store and gets
// its banner once the one in front is gone. Everything else of the layer lets clicks through.
class UndoLayer : public QWidget {
    Q_OBJECT
public:
    enum class Record { externalRename, rename, deletion };

    // What the banner shows for the store as it is now.
    struct Banner {
        Record record;
        QString symbol;
        QString title;
        QString subtitle;
        QString identity;
        QString actionLabel;
        friend bool operator==(const Banner &, const Banner &) = default;
    };

    static constexpr int bottomInset = 36;
    static constexpr double lifetime = 12;
    static constexpr double animationDuration = 0.2;

    UndoLayer(VaultStore &store, Scheduler &scheduler, QWidget *parent = nullptr);

    static std::optional<Banner> banner(const VaultStore &store);
    // The rename banner's subtitle for the number of notes whose links the rename rewrote.
    static QString linkedNoteSummary(qsizetype count);

    // The banner on screen; null when none.
    UndoBannerView *bannerView() const { return m_banner; }
    // The move in or out under way; null when none.
    QVariantAnimation *animation() const { return m_animation; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void place();
    QRect bannerRect() const;
    void animate(QWidget *widget, bool entering);
    void run(Record record, bool undo);

    VaultStore &m_store;
    Scheduler &m_scheduler;
    QPointer<UndoBannerView> m_banner;
    QPointer<QVariantAnimation> m_animation;
    std::optional<Record> m_shown;
};
