#pragma once

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class VaultStore;

// The segmented Write / Read control, with a third segment "Source" only while the mode is source.
// Choosing a segment sets the store's mode; the segments always show the store's mode.
class EditorModeControl : public QWidget {
    Q_OBJECT
public:
    explicit EditorModeControl(VaultStore &store, QWidget *parent = nullptr);

    void refresh();
    QStringList segmentTitles() const;
    QAbstractButton *segment(const QString &title) const;
    QString checkedTitle() const;

private:
    VaultStore &m_store;
    QButtonGroup *m_group;
    QList<QAbstractButton *> m_segments;
};
