#pragma once

#include "TovelText/Color.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;
class QAbstractButton;

// The list of panes on the settings window's leading side: main rows, then an optional footer
// group after a divider. Items are identified by their string ids. Where the floating presentation
// is available and the host asks for it, the rows sit on an inset card; otherwise on a flush rail
// with the window colour and a hairline on its trailing side.
//
// The sidebar takes keyboard focus without a focus frame: Up and Down move the selection through
// both groups, without wrapping; Left and Right are left to the parent.
class ZanthSettingsSidebar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString selection READ selection WRITE setSelection NOTIFY selectionChanged)
public:
    using Text = std::function<QString(const QString &item)>;

    // No `symbol` means rows without images.
    ZanthSettingsSidebar(const QStringList &items, const QStringList &footer, const QString &selection, Text title,
                         const Color &accent, const Color &onAccent, Text symbol, bool floating,
                         QWidget *parent = nullptr);

    const QString &selection() const { return m_selection; }
    void setSelection(const QString &selection);
    const std::optional<QString> &hovered() const { return m_hovered; }

    bool floatingRequested() const { return m_floatingRequested; }
    // The presentation in use, chosen when the sidebar is built.
    bool showsFloatingCard() const { return m_floatingCard; }
    qreal rowVerticalPadding() const;
    qreal rowHorizontalPadding() const;

    QAbstractButton *row(const QString &item) const;
    // The fill behind the rows: the override's window colour when a palette override is installed,
    // else the window colour (the card's material background paints that role too).
    QColor surfaceColor() const;
    // The card's rectangle in the sidebar's coordinates; the whole sidebar for the rail.
    QRectF surfaceRect() const;

signals:
    void selectionChanged(const QString &selection);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class ZanthSettingsSidebarRow;
    void move(int offset);
    void rowEntered(const QString &item);
    void rowLeft(const QString &item);
    void build();

    QStringList m_items;
    QStringList m_footer;
    QString m_selection;
    Text m_title;
    Color m_accent;
    Color m_onAccent;
    Text m_symbol;
    bool m_floatingRequested;
    bool m_floatingCard = false;
    std::optional<QString> m_hovered;
    QWidget *m_card = nullptr;
};
