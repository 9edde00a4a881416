#pragma once

#include "TovelText/Color.h"

#include <QList>
#include <QWidget>

class ColourDot;

// A row of round colour buttons for picking one of a few named colours. The selection is the
// chosen choice's id; a selection matching no id shows no ring.
class ColourDotRow : public QWidget {
    Q_OBJECT
public:
    struct Choice {
        QString id;
        QString label;
        Color colour;
    };

    ColourDotRow(QList<Choice> choices, QString selection, QColor ring, QWidget *parent = nullptr);

    QString selection() const { return m_selection; }
    // From the owner: shows the ring on the matching dot; no signal.
    void setSelection(const QString &selection);
    QList<ColourDot *> dots() const { return m_dots; }

signals:
    // A pick by the user, written even when it is the chosen id already.
    void selectionChanged(const QString &selection);

private:
    void refreshRings();

    QList<Choice> m_choices;
    QString m_selection;
    QColor m_ring;
    QList<ColourDot *> m_dots;
};
