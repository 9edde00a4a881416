#pragma once

#include <QCheckBox>
#include <QScrollArea>

class QFormLayout;
class QLabel;
class QVBoxLayout;

// One titled group of a settings form: its title over a rounded box of rows.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    QLabel *header() const { return m_header; }
    QWidget *box() const { return m_box; }

    // A full-width row.
    void addWidget(QWidget *widget);
    // A row with a label on the leading side and the control after it.
    void addRow(const QString &label, QWidget *control);

private:
    QLabel *m_header;
    QWidget *m_box;
    QVBoxLayout *m_rows;
};

// A grouped form: a scroll area of titled sections on the page colour.
class SettingsGroupedForm : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsGroupedForm(QWidget *parent = nullptr);

    SettingsSection *addSection(const QString &title);
    // A block of its own (such as a group of sections) after what is there.
    void addWidget(QWidget *widget);
    // Every section of the form not hidden, nested ones included, top to bottom.
    QList<SettingsSection *> sections() const;
    SettingsSection *section(const QString &title) const;

private:
    QWidget *m_page;
    QVBoxLayout *m_stack;
};

// An on-off switch: a check box drawn as a sliding knob on a track, its label before it.
class SettingsSwitch : public QCheckBox {
    Q_OBJECT
public:
    explicit SettingsSwitch(const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};
