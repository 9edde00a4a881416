#pragma once

#include <QList>
#include <QVariant>
#include <QWidget>

class QButtonGroup;
class QToolButton;

// An icon-only segmented control: one exclusive segment of equal width per item, each showing its
// symbol with its label as tooltip and accessible name. Segments are made once; later changes to
// the items do not rebuild them.
class TovelIconSegments : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QVariant value;
        QString symbol;
        QString label;
    };

    TovelIconSegments(QList<Item> items, QVariant selection, const QString &accessibilityTitle,
                      QWidget *parent = nullptr);

    QVariant selection() const { return m_selection; }
    // From the owner: selects the first segment carrying the value; a value no item carries keeps
    // the segment shown. No signal.
    void setSelection(const QVariant &selection);

    // -1 when none is selected.
    int selectedSegment() const;
    QList<QToolButton *> segments() const { return m_segments; }

signals:
    // A click on a segment.
    void selectionChanged(const QVariant &selection);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void changed(int index);

    QList<Item> m_items;
    QVariant m_selection;
    QButtonGroup *m_group;
    QList<QToolButton *> m_segments;
};
