#pragma once

#include "TovelCore/Vault/SnapshotStore.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>

class EmptyStateView;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class VaultStore;

// One version in the history list: a clock and the version's date, on the accent colour when chosen.
class VersionHistoryRow : public QAbstractButton {
    Q_OBJECT
public:
    VersionHistoryRow(const SnapshotStore::Snapshot &version, QWidget *parent = nullptr);

    const SnapshotStore::Snapshot &version() const { return m_version; }
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SnapshotStore::Snapshot m_version;
    bool m_chosen = false;
};

// The sheet that lists a note's saved versions newest first, previews the chosen one and puts it
// back. It writes nothing itself: restoring goes through the store, and `dismiss` closes the sheet.
class VersionHistoryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 700;
    static constexpr int listWidth = 220;
    static constexpr int bodyHeight = 320;
    static constexpr int emptyHeight = 260;

    VersionHistoryView(VaultStore &store, const TovelNote &note, std::function<void()> dismiss, QWidget *parent = nullptr);

    const std::optional<SnapshotStore::Snapshot> &selected() const { return m_selected; }
    void select(const std::optional<SnapshotStore::Snapshot> &version);
    // The text the preview shows for the chosen version.
    QString previewText() const;

    QList<VersionHistoryRow *> rows() const { return m_rows; }
    QPlainTextEdit *preview() const { return m_preview; }
    EmptyStateView *emptyState() const { return m_empty; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *restoreButton() const { return m_restore; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<SnapshotStore::Snapshot> versions() const;
    void buildBody();
    void restore();

    VaultStore &m_store;
    TovelNote m_note;
    std::function<void()> m_dismiss;
    std::optional<SnapshotStore::Snapshot> m_selected;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    QList<VersionHistoryRow *> m_rows;
    QPlainTextEdit *m_preview = nullptr;
    EmptyStateView *m_empty = nullptr;
    QPushButton *m_close;
    QPushButton *m_restore;
};
