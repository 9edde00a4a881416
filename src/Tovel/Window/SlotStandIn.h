#pragma once

#include <QWidget>

// Holds a slot of the main window whose view is not built yet: it names the view (and the note it
// would show) on the page colour, so the window keeps its shape and shows what goes where.
class SlotStandIn : public QWidget {
    Q_OBJECT
public:
    // `height` 0 lets the stand-in take whatever height its slot offers.
    SlotStandIn(const QString &name, const QString &detail = QString(), int height = 0, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    const QString &detail() const { return m_detail; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QString m_detail;
};
