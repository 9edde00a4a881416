#pragma once

#include "TovelCore/Vault/FrontmatterCodec.h"
#include "TovelCore/Vault/FrontmatterOutline.h"
#include "TovelCore/Vault/PropertyKind.h"
#include "TovelCore/Vault/TovelNote.h"
#include "TovelStore/VaultStore.h"

#include <QHash>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class SuggestionStrip;
class SymbolButton;

// The editable card of one note's frontmatter: a row of a typed control per property (nested maps
// as one row per leaf, structures the fields can't hold read-only), a row that adds a property,
// and a source mode that edits the whole block as text. The card writes nothing itself: every
// change goes through the store. It keeps only the text typed into each row (its pending text),
// which row is in editing mode, and which row is under the pointer; keyboard focus is the widgets'.
class PropertiesCardView : public QWidget {
    Q_OBJECT
public:
    // `showingSourceForTesting` opens the card in its source mode; the editor pane passes false.
    PropertiesCardView(VaultStore &store, const TovelNote &note, bool showingSourceForTesting, QWidget *parent = nullptr);
    ~PropertiesCardView() override;

    // Row keys of nested leaves start with this character, and their path parts are joined by it.
    static const QString nestedPrefix;
    // The row key of a nested leaf at `path`.
    static QString separatorKey(const QStringList &path);

    const TovelNote &note() const { return m_note; }
    // A host hands the note it now shows (a rename, say); the store's own updates of the same
    // note reach the card without it.
    void setNote(const TovelNote &note);
    bool showingSource() const { return m_sourceDraft.has_value(); }

    // What a row shows and holds, for the host and for tests.
    QStringList rowKeys() const;
    QWidget *row(const QString &rowKey) const;
    // The row's value text field while it shows one, else null.
    QLineEdit *field(const QString &rowKey) const;
    // The row's value control (checkbox, date picker, chips, link, listing or field column).
    QWidget *control(const QString &rowKey) const;
    SymbolButton *removeButton(const QString &rowKey) const;
    SuggestionStrip *suggestions(const QString &rowKey) const;
    const QHash<QString, QString> &draftValues() const { return m_draftValues; }
    const std::optional<QString> &editingKey() const { return m_editingKey; }
    const std::optional<QString> &hoveredKey() const { return m_hoveredKey; }
    const std::optional<QString> &newKey() const { return m_newKey; }
    const std::optional<QString> &sourceDraft() const { return m_sourceDraft; }
    // The stored value of a row key, read from the store's copy of the note.
    std::optional<QString> originalValue(const QString &rowKey) const;

    SymbolButton *modeButton() const { return m_modeButton; }
    QPlainTextEdit *sourceEditor() const { return m_sourceEditor; }
    QWidget *addRow() const { return m_addRow; }
    QLineEdit *newKeyField() const { return m_newKeyField; }
    SuggestionStrip *newKeySuggestions() const { return m_newKeyStrip; }

    void commit(const QString &rowKey, const QString &value);
    void commitDraft(const QString &rowKey);
    void commitNewKey();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row;
    struct RowSpec;

    // The rows the card lists at most: a block of thousands of keys would hold the window while
    // their rows are built. The rest stay as written and are reached through the YAML.
    static constexpr qsizetype shownRowLimit = 500;
    // The rows made in one turn of the event loop at most: a card of hundreds of rows fills in
    // over a few turns, and the window answers between them.
    static constexpr qsizetype rowsPerTurn = 24;
    QList<RowSpec> rowSpecs() const;
    // Says below the rows when some are not listed, or nested values are cut at the depth limit.
    void updateLimitNotice(const QList<RowSpec> &specs);
    void refresh();
    void scheduleRefresh();
    // The next turn makes the rows this one had no room for, and touches no row already made.
    void scheduleMoreRows();
    void updateRow(Row &row);
    void replaceControl(Row &row, const QString &signature);
    QWidget *makeControl(Row &row, const QString &text, const PropertyKind &kind, const QString &signature);
    QWidget *textEditor(Row &row);
    QWidget *readOnlyListing(const QString &key);
    Row *createRow(const RowSpec &spec);
    void removeRow(const QString &rowKey);
    void setHovered(const QString &rowKey, bool inside);
    void focusChanged(QWidget *old, QWidget *now);
    void leaveRule(const QString &rowKey);
    std::optional<QString> focusedKey() const;
    void storeChanged(VaultStore::Prop prop);
    void followStoredValues(const QHash<QString, QString> &old, const QHash<QString, QString> &now);
    // What the card shows of a note's frontmatter, read once per state of the note.
    static FrontmatterOutline outlineOf(const TovelNote &note);
    // The outline of the store's copy of the note: the card's own when the two agree.
    FrontmatterOutline storedOutline() const;
    static QHash<QString, QString> storedRowValues(const TovelNote &note, const FrontmatterOutline &outline);
    const TovelNote &storedNote() const;
    QString rowText(const Row &row) const;
    void clickChips(const QString &rowKey);
    void clickLink(const QString &rowKey, const QString &target);
    void focusField(const QString &rowKey);

    void toggleMode();
    void revertSource();
    void applySource();
    void openAddRow();
    void closeAddRow();
    void buildAddRow();
    void updateNewKeySuggestions();

    VaultStore *m_store;
    TovelNote m_note;
    QHash<QString, QString> m_draftValues;
    std::optional<QString> m_editingKey;
    std::optional<QString> m_newKey;
    std::optional<QString> m_hoveredKey;
    std::optional<QString> m_sourceDraft;

    SymbolButton *m_modeButton = nullptr;
    QWidget *m_fields = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QWidget *m_addRow = nullptr;
    QLineEdit *m_newKeyField = nullptr;
    SuggestionStrip *m_newKeyStrip = nullptr;
    QWidget *m_source = nullptr;
    QPlainTextEdit *m_sourceEditor = nullptr;
    QHash<QString, Row *> m_rows;
    QStringList m_order;
    // The shown part of `m_note`'s frontmatter, read when the note changes.
    FrontmatterOutline m_outline;
    QLabel *m_limitNotice = nullptr;
    bool m_refreshing = false;
    bool m_refreshPending = false;
    bool m_onlyNewRows = false;
};
