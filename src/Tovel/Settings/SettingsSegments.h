#pragma once

#include <QList>
#include <QWidget>

class QButtonGroup;
class QToolButton;

// The segmented picker of the settings panes: one exclusive segment per item, showing its text or
// its symbol. A symbol segment carries its label as accessible name and tooltip.
class SettingsSegments : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString value;
        QString text;
        // A symbol segment shows the symbol instead of the text.
        QString symbol = {};
        QString label = {};
    };

    SettingsSegments(QList<Item> items, const QString &selection, QWidget *parent = nullptr);

    QString selection() const { return m_selection; }
    // From the owner; a value no item carries selects no segment. No signal.
    void setSelection(const QString &selection);
    // -1 when none is selected.
    int selectedSegment() const;
    QList<QToolButton *> segments() const { return m_segments; }

signals:
    // A click on a segment.
    void picked(const QString &value);

private:
    QList<Item> m_items;
    QString m_selection;
    QButtonGroup *m_group;
    QList<QToolButton *> m_segments;
};
