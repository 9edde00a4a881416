#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;

// One colour sample of the sentence-rhythm legend: a small rounded block and its name.
class WritingAidsLegendSwatch : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal opacity = 0.35;

    WritingAidsLegendSwatch(const QString &label, std::function<QColor()> colour, QWidget *parent = nullptr);

    QString label() const;
    // The block's fill: the swatch colour at the legend's opacity, read when asked.
    QColor fill() const;

private:
    class Block;
    std::function<QColor()> m_colour;
    QLabel *m_label;
};

// How findings look on the page: the rhythm tints, a strike, an underline and how to act on a
// mark. The colours are fixed system colours, not the theme's or the editor's palette, so the
// legend reads the same in every theme.
class WritingAidsLegend : public QWidget {
    Q_OBJECT
public:
    explicit WritingAidsLegend(QWidget *parent = nullptr);

    QLabel *heading() const { return m_heading; }
    const QList<WritingAidsLegendSwatch *> &swatches() const { return m_swatches; }
    // Every text the legend shows, top to bottom.
    QStringList texts() const;

private:
    QLabel *m_heading;
    QList<WritingAidsLegendSwatch *> m_swatches;
};
