#pragma once

#include "Shared/Themes/SymbolIcon.h"
#include "TovelText/Color.h"

#include <QWidget>

#include <functional>

// A symbol shown as a widget: `pointSize` square, centred in its box, in a colour role read at
// each paint. A name the symbol table lacks shows nothing. Clicks go through to what lies below.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString &name, qreal pointSize, std::function<Color()> role, QWidget *parent = nullptr);

    const SymbolIcon &symbol() const { return m_symbol; }
    qreal pointSize() const { return m_pointSize; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SymbolIcon m_symbol;
    qreal m_pointSize;
    std::function<Color()> m_role;
};
