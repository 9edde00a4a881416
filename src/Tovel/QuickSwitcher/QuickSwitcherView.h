#pragma once

#include "Tovel/QuickSwitcher/QuickSwitcherAnswers.h"
#include "Tovel/QuickSwitcher/QuickSwitcherList.h"
#include "TovelCore/Search/SearchIndex.h"
#include "TovelCore/Search/SearchOccurrences.h"
#include "TovelCore/Search/SearchQueryParser.h"
#include "TovelCore/Search/SearchRanking.h"
#include "TovelStore/VaultStore.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class OverlayFocusProbeView;
class OverlayKeys;
class OverlayPanelSurface;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QToolButton;
class Scheduler;

// The quick switcher: notes whose titles match the typed query, then notes whose text matches it
// (the quick stage), or every matching line of every matching note (the all stage). The typed text
// is the store's overlay query; everything else lives in the view and goes with it. The title
// ranking and the text rows' labels are worked out on a worker; the view adopts the answer for the
// newest query only, and shows the rows it had until then.
class QuickSwitcherView : public QWidget {
    Q_OBJECT
public:
    enum class Stage { quick, all };

    struct QuickRow {
        std::variant<SearchRanking::Hit, SearchIndex::Result> value;
        bool isTitle() const { return value.index() == 0; }
        const SearchRanking::Hit &hit() const { return std::get<0>(value); }
        const SearchIndex::Result &result() const { return std::get<1>(value); }
        const QString &id() const { return isTitle() ? hit().id : result().id; }
    };

    struct MatchGroup {
        QString id;
        QString title;
        QString folder;
        QList<SearchOccurrences::Occurrence> occurrences;
        QString identity() const { return id; }
        bool operator==(const MatchGroup &) const = default;
    };

    struct DeepRow {
        MatchGroup group;
        int occurrence = 0;
    };

    struct FilterChoices {
        QStringList tags;
        QStringList folders;
        bool operator==(const FilterChoices &) const = default;
        static FilterChoices make(const QHash<QString, int> &tagCounts, const QHash<QString, QString> &displayNames,
                                  const QStringList &relativePaths);
    };

    // Full-text answers for a query, delivered on the main thread; the store's by default.
    using FullTextSource = std::function<void(const QString &query, std::function<void(QList<SearchIndex::Result>)> done)>;

    static constexpr int quickWidth = 500;
    static constexpr int allWidth = 620;
    static constexpr int quickListMaximumHeight = 320;
    static constexpr int allListMaximumHeight = 440;
    static constexpr int rankedTitleHits = QuickSwitcherAnswers::rankedTitleHits;
    static constexpr int recentTitleRows = QuickSwitcherAnswers::recentTitleRows;
    static constexpr int collapsedOccurrences = 4;
    static constexpr qint64 passPauseMs = 60;
    static constexpr int offeredFilters = 30;
    static constexpr int openedTabsLimit = 10;

    QuickSwitcherView(VaultStore &store, Scheduler &scheduler, QWidget *parent = nullptr);
    ~QuickSwitcherView() override;

    void setFullTextSource(FullTextSource source) { m_fullText = std::move(source); }

    // Derived values, computed afresh on every call from the adopted answers.
    bool isFilterOnly() const;
    const QList<SearchRanking::Hit> &titleHits() const { return m_titleHits; }
    // Whether the title rows of the current query and order are still being ranked.
    bool ranksTitles() const { return m_titlesPending; }
    QList<QuickRow> quickRows() const;
    QList<DeepRow> deepRows() const;
    QList<SearchOccurrences::Occurrence> visibleOccurrences(const MatchGroup &group) const;
    QStringList resultNoteIds() const;

    void toggleStage();
    void openHighlighted();
    void moveHighlight(int delta);
    void drillIn();
    void goBack();
    void escape();
    void applyPendingTarget();
    void expandGroup(const QString &id);
    void copyAsLinks(const QStringList &ids);
    void openInTabs(const QStringList &ids);

    // The relative day of `date` seen from `now`, in `locale`'s words and in `now`'s time zone.
    static QString day(const QDateTime &date, const QDateTime &now, const QLocale &locale = QLocale());
    // "title match", "similar match", "1 match" or "N matches" for a text hit.
    static QString matchLabel(const QString &query, const SearchIndex::Result &result, const QString &body);
    static QString countedMatches(int count);
    static QString countedNotes(int count);
    // The text section's trailing count: "120+ notes" at the store's window.
    static QString textHitsCount(int count);
    static QString subtitle(const SearchRanking::Hit &hit, const QDateTime &now, const QLocale &locale = QLocale());

    Stage stage() const { return m_stage; }
    int highlightedIndex() const { return m_highlightedIndex; }
    const QList<SearchIndex::Result> &textHits() const { return m_textHits; }
    const QList<MatchGroup> &groups() const { return m_groups; }
    const FilterChoices &filterChoices() const { return m_filterChoices; }
    std::optional<int> copiedCount() const { return m_copiedCount; }
    bool showsChipsRow() const;
    QList<SearchQueryChip> visibleChips() const;

    QLineEdit *field() const { return m_field; }
    QuickSwitcherList *list() const { return m_list; }
    // The list scrolls itself.
    QAbstractScrollArea *scrollArea() const { return m_list; }
    QWidget *chipsRow() const { return m_chipsRow; }
    // The strip the chips scroll in.
    QScrollArea *chipsScroll() const { return m_chipsScroll; }
    QList<QAbstractButton *> chipButtons() const { return m_chipButtons; }
    QMenu *tagMenu() const { return m_tagMenu; }
    QMenu *folderMenu() const { return m_folderMenu; }
    QMenu *orderMenu() const { return m_orderMenu; }
    QAbstractButton *backButton() const { return m_back; }
    QWidget *footer() const { return m_footer; }
    // The footer's texts in order, hints and button labels alike; empty without a bar.
    QStringList footerTexts() const;
    QAbstractButton *footerButton(const QString &text) const;
    OverlayPanelSurface *surface() const { return m_surface; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setStage(Stage stage);
    void setHighlightedIndex(int index);
    void queryChanged();
    void rankTitles();
    void adoptTitleHits(quint64 generation, QList<SearchRanking::Hit> hits);
    void restartPass();
    void adoptTextHits(quint64 generation, QList<SearchIndex::Result> results, QHash<QString, QuickSwitcherAnswers::TextRowText> texts);
    void computeGroups(const QList<SearchIndex::Result> &results, std::function<void(QList<MatchGroup>)> done);
    void assignGroups(const QString &query, QList<MatchGroup> groups);
    void refresh();
    void rebuildList();
    void rebuildChips();
    void rebuildFooter();
    void rebuildMenus();
    void fitSize();
    void focusField(bool focused);
    void openRow(int index);
    void setQuery(const QString &query);
    QDateTime now() const;

    VaultStore &m_store;
    Scheduler &m_scheduler;
    FullTextSource m_fullText;

    Stage m_stage = Stage::quick;
    int m_highlightedIndex = 0;
    QList<SearchRanking::Hit> m_titleHits;
    QList<SearchIndex::Result> m_textHits;
    QHash<QString, QuickSwitcherAnswers::TextRowText> m_textRowTexts;
    QList<MatchGroup> m_groups;
    std::optional<QString> m_pendingDeepTarget;
    QSet<QString> m_expandedGroups;
    FilterChoices m_filterChoices;
    std::optional<int> m_copiedCount;
    quint64 m_passGeneration = 0;
    quint64 m_passTask = 0;
    quint64 m_titleGeneration = 0;
    // The newest ranking asked for, read by the workers so that a ranking overtaken before it
    // starts is skipped.
    std::shared_ptr<std::atomic<quint64>> m_latestTitleRanking = std::make_shared<std::atomic<quint64>>(0);
    bool m_titlesPending = false;
    // Return came while the title rows were being ranked: the row is opened once they are in.
    bool m_opensWhenRanked = false;
    QString m_shownQuery;

    OverlayPanelSurface *m_surface = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_fieldRow = nullptr;
    QAbstractButton *m_back = nullptr;
    QLabel *m_glass = nullptr;
    QLineEdit *m_field = nullptr;
    QToolButton *m_orderButton = nullptr;
    QMenu *m_orderMenu = nullptr;
    OverlayFocusProbeView *m_probe = nullptr;
    QWidget *m_chipsRow = nullptr;
    QScrollArea *m_chipsScroll = nullptr;
    QHBoxLayout *m_chipsLayout = nullptr;
    QList<QAbstractButton *> m_chipButtons;
    // What the chips row and the footer show now, to know when their widgets need making again.
    std::optional<std::pair<bool, QList<SearchQueryChip>>> m_shownChips;
    QString m_shownFooter;
    QMenu *m_tagMenu = nullptr;
    QMenu *m_folderMenu = nullptr;
    QWidget *m_divider = nullptr;
    QLabel *m_emptyText = nullptr;
    QuickSwitcherList *m_list = nullptr;
    QWidget *m_footer = nullptr;
    QHBoxLayout *m_footerLayout = nullptr;
    QList<QWidget *> m_footerItems;
    OverlayKeys *m_keys = nullptr;
};
