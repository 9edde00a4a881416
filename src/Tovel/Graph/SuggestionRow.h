#pragma once

#include <QWidget>

class GraphTextButton;
class QLabel;

// One note that mentions the centre note without linking it: its name in a dashed frame, then
// "Link" and a dismiss cross.
class SuggestionRow : public QWidget {
    Q_OBJECT
public:
    SuggestionRow(const QString &mentionerName, const QString &centreName, QWidget *parent = nullptr);

    QLabel *nameLabel() const { return m_name; }
    GraphTextButton *linkButton() const { return m_link; }
    GraphTextButton *dismissButton() const { return m_dismiss; }

private:
    QLabel *m_name;
    GraphTextButton *m_link;
    GraphTextButton *m_dismiss;
};
