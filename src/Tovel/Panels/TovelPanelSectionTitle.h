#pragma once

#include <QWidget>

#include <optional>

class QLabel;

// A side panel's section heading: the title, and the count beside it when there is one.
class TovelPanelSectionTitle : public QWidget {
    Q_OBJECT
public:
    TovelPanelSectionTitle(const QString &title, std::optional<qint64> count, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    // Absent without a count.
    QLabel *countLabel() const { return m_count; }

private:
    QLabel *m_title;
    QLabel *m_count = nullptr;
};
