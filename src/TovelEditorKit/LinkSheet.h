#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class Pasteboard;
class QLineEdit;
class QPushButton;

// The small dialog that adds an inline Markdown link or edits the one the selection touches. It
// never edits the text: its caller replaces the range it hands back.
namespace LinkSheet {

struct Link {
    TextRange range;
    QString text;
    QString url;
    friend bool operator==(const Link &, const Link &) = default;
};
// The first inline link, in text order, whose range holds the selection's start (both ends
// count) or shares a character with the selection.
std::optional<Link> enclosingLink(const QString &text, TextRange selection);

struct Result {
    TextRange range;
    QString text;
    friend bool operator==(const Result &, const Result &) = default;
};
// "[text](url)" for the range; none for a blank URL. A URL without "://" that does not begin
// with "mailto:" gets "https://"; a blank text becomes the URL.
std::optional<Result> markdown(const QString &url, const QString &text, TextRange replacing);

using Completion = std::function<void(TextRange range, const QString &markdown)>;

class Dialog : public QDialog {
    Q_OBJECT
public:
    Dialog(const QString &text, TextRange selection, const Pasteboard &pasteboard, QWidget *parent);

    bool isEditing() const { return m_editing; }
    TextRange rangeToReplace() const { return m_range; }
    QLineEdit *urlField() const { return m_url; }
    QLineEdit *textField() const { return m_text; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The link the fields make now.
    std::optional<Result> result() const;

private:
    bool m_editing = false;
    TextRange m_range;
    QLineEdit *m_url = nullptr;
    QLineEdit *m_text = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};

// Shows the dialog modal to `window`, or to the whole application without one, and calls `then`
// once when the user confirms usable input. Returns the open dialog, which deletes itself.
Dialog *present(const QString &text, TextRange selection, QWidget *window, const Pasteboard &pasteboard, Completion then);

} // namespace LinkSheet
