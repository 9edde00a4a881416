#pragma once

#include "TovelEditorKit/WritingAidsSettings.h"

#include <QWidget>

class Preferences;
class QLabel;
class QPlainTextEdit;

// The user's own patterns, one a line, stored whole under the settings' patterns key at every
// keystroke, with the syntax in one line and, in orange, the lines that cannot be used. The text
// is parsed again after every change; nothing of the parse is kept.
class WritingAidsPatternsEditor : public QWidget {
    Q_OBJECT
public:
    static QString syntaxText();
    // The orange line for the refused lines; empty when every line can be used.
    static QString unusedText(const QStringList &rejected);

    WritingAidsPatternsEditor(const WritingAidsSettings &settings, Preferences &defaults, QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    QLabel *syntaxLabel() const { return m_syntax; }
    QLabel *unusedLabel() const { return m_unused; }

private:
    void typed();
    void stored();
    void showUnused();

    QString m_key;
    Preferences &m_defaults;
    QPlainTextEdit *m_editor;
    QLabel *m_syntax;
    QLabel *m_unused;
};
