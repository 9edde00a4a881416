#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStringList>
#include <QStyledItemDelegate>

#include "Tovel/Overlay/SearchPalette.h"

#include <functional>
#include <optional>
#include <utility>

// The move panel's destinations as a model: a vault may hold thousands of folders, and a list
// view asks only for the rows it shows.
class MoveDestinationModel : public QAbstractListModel {
public:
    static constexpr int destinationRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void setDestinations(QStringList destinations);
    const QStringList &destinations() const { return m_destinations; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // "Top of Vault" for the top level, else the folder path.
    static QString title(const QString &destination);

private:
    QStringList m_destinations;
};

// One destination row: a tray for the top of the vault, a folder otherwise, and the title on one
// line, cut at its end when it does not fit; the highlighted row sits on a rounded plate.
class MoveNoteRowDelegate : public QStyledItemDelegate {
public:
    MoveNoteRowDelegate(std::function<int()> highlightedRow, QObject *parent = nullptr);

    static int rowHeight();
    // The title as it fits a row of the given width.
    static QString shownTitle(const QString &destination, int rowWidth);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // The search palette for the theme and appearance now. Its contrast search runs again only
    // when the theme's colours changed, not for every row of every frame.
    const SearchPalette &palette() const;

    std::function<int()> m_highlightedRow;
    mutable std::optional<std::pair<SearchPalette::Tokens, SearchPalette>> m_palette;
};

// The scrolling column the rows are drawn in, with the panel's surface showing through and a
// little room above the first row and below the last.
class MoveNoteListView : public QListView {
public:
    static constexpr int verticalPadding = 4;

    explicit MoveNoteListView(QWidget *parent = nullptr);
    // The height that shows every row, up to `maximum`.
    int fittingHeight(int maximum) const;
};
