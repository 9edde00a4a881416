#pragma once

#include "TovelText/Color.h"

#include <QLabel>

// The focus view's word count, "1,234 words", with the session's change in its help text.
class FocusWordCount : public QLabel {
    Q_OBJECT
public:
    FocusWordCount(int words, int baseline, Color colour, QWidget *parent = nullptr);

    void setCounts(int words, int baseline);
    void setColour(Color colour);
    int words() const { return m_words; }
    int baseline() const { return m_baseline; }

    // The number in the locale's grouping and " words".
    static QString countText(int words);
    // "1,234 words · −66 this session"; a change of 0 or more carries "+".
    static QString help(int words, int baseline);

private:
    void refresh();

    int m_words;
    int m_baseline;
    Color m_colour;
};
