#pragma once

#include <QWidget>

// An HTML details element in reading mode: a disclosure header (a triangle and the summary's
// view) over content that shows while expanded. Expanding is view state; the note is not written.
class ReferenceDetailsDisclosure : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of both views; `isExpanded` is the details element's open flag.
    ReferenceDetailsDisclosure(bool isExpanded, QWidget *label, QWidget *content, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    QWidget *header() const { return m_header; }
    QWidget *label() const { return m_label; }
    QWidget *content() const { return m_content; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void expandedChanged(bool expanded);

private:
    class Triangle;
    QWidget *m_header = nullptr;
    Triangle *m_triangle = nullptr;
    QWidget *m_label = nullptr;
    QWidget *m_content = nullptr;
    bool m_expanded = false;
};
