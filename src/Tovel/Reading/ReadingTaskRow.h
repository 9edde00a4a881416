#pragma once

#include "TovelText/AttributedString.h"

#include <QAbstractButton>

struct ReadingContext;

// The check box of a task row: the filled check when done, the empty square when not.
class ReadingTaskBox : public QAbstractButton {
    Q_OBJECT
public:
    explicit ReadingTaskBox(bool done, QWidget *parent = nullptr);
    bool isDone() const { return m_done; }
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_done;
};

// A task's box and text side by side; the box writes the toggled line to the note.
QWidget *makeReadingTaskRow(const AttributedString &text, bool done, int line, const ReadingContext &context);
