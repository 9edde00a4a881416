#pragma once

#include "TovelEditorKit/WritingAidsSettings.h"

#include <QStringList>
#include <QWidget>

class Preferences;
class QLabel;
class QPushButton;

// The always-ignored words of a settings prefix and a button that forgets them all. Words are
// added elsewhere (the editor's context menu), so the list is read again when the view comes on
// screen and after every preference change, and replaced only when the stored list differs.
class WritingAidsIgnoredWords : public QWidget {
    Q_OBJECT
public:
    static QString emptyText() { return QStringLiteral("Nothing ignored yet. Right-click a mark to ignore it."); }

    WritingAidsIgnoredWords(const WritingAidsSettings &settings, Preferences &defaults, QWidget *parent = nullptr);

    const QStringList &words() const { return m_words; }
    QLabel *wordsLabel() const { return m_text; }
    QPushButton *clearButton() const { return m_clear; }

signals:
    // The shown words were replaced by a different list.
    void wordsReplaced();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reread();
    void clear();
    void setWords(const QStringList &words);

    WritingAidsSettings m_settings;
    Preferences &m_defaults;
    QStringList m_words;
    QLabel *m_text;
    QPushButton *m_clear;
};
