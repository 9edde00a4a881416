#pragma once

#include "TovelCore/Vault/FrontmatterCodec.h"
#include "TovelCore/Vault/TovelNote.h"
#include "TovelStore/VaultStore.h"

#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class TovelIconSegments;

// The side panel that describes one note in five tabs: who links to it (and who mentions it
// without a link), what it links to, its tags, its properties and its outline. The chosen tab is
// the store's, and the lists are built from the store's index and notes: while the inspector is
// hidden not at all, and while shown only when what the chosen tab shows has changed, since a
// save changes the store several times and a column of hundreds of rows is slow to build.
class NoteInspectorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 288;
    static constexpr double previewDelaySeconds = 0.55;
    // The properties listed at most: thousands of rows would hold the window while they are built.
    static constexpr qsizetype shownPropertyLimit = 500;

    struct Tab {
        VaultStore::InspectorTab tab;
        QString symbol;
        QString label;
    };
    static const QList<Tab> &tabs();

    NoteInspectorView(VaultStore &store, const TovelNote &note, QWidget *parent = nullptr);

    TovelIconSegments *tabPicker() const { return m_picker; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The column inside the scroll area that holds the notice and the chosen tab's content.
    QWidget *content() const { return m_content; }
    // The store's copy of the note when it has one, else the copy the view was made with.
    TovelNote note() const;

private:
    // Builds the column again when the inspector is shown and what it would show differs from
    // what it shows.
    void refresh();
    // Everything the chosen tab would show, as plain values: equal lists mean equal columns.
    QStringList shownState();
    void rebuild();
    QWidget *ambiguityNotice(QWidget *parent) const;
    void backlinksTab(QWidget *parent, QVBoxLayout *column);
    void outgoingTab(QWidget *parent, QVBoxLayout *column);
    void tagsTab(QWidget *parent, QVBoxLayout *column);
    void propertiesTab(QWidget *parent, QVBoxLayout *column);
    void outlineTab(QWidget *parent, QVBoxLayout *column);
    // A property's row; `nested` holds what stands under a key whose value is no single line.
    QWidget *propertyRow(const QString &key, const QString &value, const std::optional<QList<FrontmatterCodec::Child>> &nested,
                         QWidget *parent);
    QWidget *propertyValue(const QString &value, QWidget *parent);
    void createNote(const QString &title);
    void select(const QString &id);

    VaultStore &m_store;
    TovelNote m_note;
    TovelIconSegments *m_picker;
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
    QStringList m_builtState;
};
