#pragma once

#include "TovelCore/Vault/TovelNote.h"

#include <QWidget>

// The editable card of a note's frontmatter properties above the editor's text. It shows nothing
// yet and takes no room.
class PropertiesCardView : public QWidget {
    Q_OBJECT
public:
    // `showingSourceForTesting` opens the card in its raw source form; the editor pane passes false.
    PropertiesCardView(const TovelNote &note, bool showingSourceForTesting, QWidget *parent = nullptr)
        : QWidget(parent), m_note(note), m_showingSource(showingSourceForTesting)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(0);
    }

    const TovelNote &note() const { return m_note; }
    bool showingSource() const { return m_showingSource; }

private:
    TovelNote m_note;
    bool m_showingSource = false;
};
