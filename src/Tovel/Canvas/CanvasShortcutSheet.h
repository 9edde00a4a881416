#pragma once

#include <QDialog>
#include <QList>
#include <utility>

class QLabel;
class QPushButton;

// The fixed list of the board's mouse and keyboard gestures, shown over the pane's window. The
// keys sit in a column of their own, one line each, so every description starts at the same place.
class CanvasShortcutSheet : public QDialog {
    Q_OBJECT
public:
    explicit CanvasShortcutSheet(QWidget *parent = nullptr);

    // (keys, description), in the order shown.
    static const QList<std::pair<QString, QString>> &rows();

    QList<QLabel *> keyLabels() const { return m_keys; }
    QList<QLabel *> descriptionLabels() const { return m_descriptions; }
    QLabel *heading() const { return m_heading; }
    // The width of the key column: the usual width, or the widest keys' when they need more.
    int keyColumn() const { return m_keyColumn; }
    QPushButton *doneButton() const { return m_done; }

    static inline const QString title = QStringLiteral("Canvas shortcuts");
    static constexpr int keyColumnWidth = 96;
    static constexpr int columnGap = 10;
    static constexpr int padding = 20;
    static constexpr int sheetWidth = 360;

private:
    int m_keyColumn = keyColumnWidth;
    QLabel *m_heading = nullptr;
    QList<QLabel *> m_keys;
    QList<QLabel *> m_descriptions;
    QPushButton *m_done = nullptr;
};
