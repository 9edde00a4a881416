#pragma once

#include <QAbstractButton>

// A folder of the explore web in the controls bar: its name (or "Vault root") and how many of the
// reached notes it holds, on a capsule that is filled while the folder is shown.
class ExploreGroupChip : public QAbstractButton {
    Q_OBJECT
public:
    ExploreGroupChip(const QString &name, int count, bool on, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    bool isOn() const { return m_on; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    bool m_on = false;
};
