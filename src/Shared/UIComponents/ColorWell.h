#pragma once

#include <QAbstractButton>
#include <QColor>

class QColorDialog;

// A minimal colour well: a small swatch that opens the shared colour dialog, which then edits
// this well until another well opens it.
class ColorWell : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColorWell(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    // Sets the colour without reporting it.
    void setColor(const QColor &color);
    // How much of the swatch shows: 1 draws it plainly, a trace keeps it clickable but unseen.
    void setSwatchOpacity(qreal opacity);
    // Opens the shared dialog bound to this well.
    void performClick();

    // The one colour dialog of the process, made on first use and never modal.
    static QColorDialog *sharedDialog();
    // The well the shared dialog edits now, if any.
    static ColorWell *boundWell();

signals:
    // The user changed the colour in the dialog; the well already shows it.
    void colorChanged(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::black;
    qreal m_opacity = 1;
};

// An empty object shared by the whole process.
class UndoBox : public QObject {
    Q_OBJECT
public:
    static UndoBox &shared();

private:
    UndoBox() = default;
};
