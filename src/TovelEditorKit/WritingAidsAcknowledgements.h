#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QPlainTextEdit;

// The window that shows the word lists' licences: read-only, selectable text in a resizable
// utility window. Closing it only hides it.
class WritingAidsAcknowledgementsPanel : public QWidget {
    Q_OBJECT
public:
    static QString title() { return QStringLiteral("Writing Aids Acknowledgements"); }

    explicit WritingAidsAcknowledgementsPanel(const QString &text, QWidget *parent = nullptr);

    QPlainTextEdit *textView() const { return m_text; }

private:
    QPlainTextEdit *m_text;
};

// One acknowledgements window per run, made on the first `show()` with the licence text of that
// moment and brought back by every later one.
class WritingAidsAcknowledgements {
public:
    WritingAidsAcknowledgements() = delete;

    static QString missingText()
    {
        return QStringLiteral("The word-list licences could not be found in this copy of the app.");
    }
    // What the window shows for a licence text that may be missing.
    static QString text(const std::optional<QString> &licence);

    static WritingAidsAcknowledgementsPanel *show();
    // The window, once shown; null before.
    static WritingAidsAcknowledgementsPanel *panel();
};
