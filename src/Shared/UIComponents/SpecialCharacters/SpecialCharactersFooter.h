#pragma once

#include <QWidget>

// The palette's footer line. It repeats what the tile under the pointer already tells a screen
// reader, so it keeps itself and its labels out of the accessibility tree.
class SpecialCharactersFooter : public QWidget {
    Q_OBJECT
public:
    explicit SpecialCharactersFooter(QWidget *parent = nullptr);
};
