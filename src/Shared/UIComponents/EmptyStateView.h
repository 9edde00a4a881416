#pragma once

#include <QWidget>

class QLabel;
class SymbolView;

// The placeholder of a view with nothing to show: a large symbol, a title and a line of
// explanation, centred in all the room it is given. Caller text shows as plain text.
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    EmptyStateView(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    SymbolView *symbolView() const { return m_symbol; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    // The symbol, title and subtitle together.
    QWidget *stack() const { return m_stack; }

private:
    QWidget *m_stack;
    SymbolView *m_symbol;
    QLabel *m_title;
    QLabel *m_subtitle;
};
