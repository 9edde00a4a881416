#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

class CanvasBoardView;

// How a board presents itself to screen readers: a group named after the document's summary,
// with one element per card, in document order, made afresh whenever they are asked for.
class CanvasBoardAccessible : public QAccessibleWidget {
public:
    explicit CanvasBoardAccessible(CanvasBoardView *board);
    ~CanvasBoardAccessible() override;

    // Makes every board answer with this interface; safe to call more than once.
    static void install();

    QString text(QAccessible::Text kind) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    static inline const QString namePrefix = QStringLiteral("Canvas. ");

private:
    CanvasBoardView *board() const;
    // The registered elements, by card id; only their card is kept, all else is read when asked.
    mutable QHash<QString, QAccessible::Id> m_elements;
};

// One card of a board as a screen reader sees it.
class CanvasCardAccessible : public QAccessibleInterface {
public:
    CanvasCardAccessible(CanvasBoardView *board, QString id) : m_board(board), m_id(std::move(id)) {}

    const QString &id() const { return m_id; }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

private:
    QPointer<CanvasBoardView> m_board;
    QString m_id;
};
