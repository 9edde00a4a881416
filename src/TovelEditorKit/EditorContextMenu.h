#pragma once

#include "TovelCore/Editing/BlockFormat.h"
#include "TovelCore/Editing/InlineMark.h"
#include "TovelCore/Editing/MarkdownTableCommand.h"
#include "TovelCore/Support/TextRange.h"
#include "TovelEditorKit/EditorInsertItem.h"
#include "TovelEditorKit/TextPrompt.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;
class TextView;

// The model of the editor's context menu: what a right click is about and the items offered for
// it. Items act through the host's callbacks, apart from three small edits of the clicked link or
// image that the model makes on the text view itself.
namespace EditorContextMenu {

struct Target {
    enum Kind { link, image, table, selection, plain };
    Kind kind = plain;
    // For a link or an image: the whole expression's range, the text between the brackets (a
    // link's text, an image's description) and the part between the parentheses.
    TextRange range;
    QString text;
    QString url;

    static Target makeLink(TextRange range, QString text, QString url) { return {link, range, std::move(text), std::move(url)}; }
    static Target makeImage(TextRange range, QString description, QString path)
    {
        return {image, range, std::move(description), std::move(path)};
    }
    const QString &description() const { return text; }
    const QString &path() const { return url; }
    friend bool operator==(const Target &, const Target &) = default;
};

// A rendered image under the click: the range of its attachment and its Markdown source.
struct ImageSource {
    TextRange range;
    QString markdown;
};

struct Actions {
    std::function<void(const InlineMark &)> applyInline;
    std::function<void()> addLink;
    std::function<void(BlockFormat)> applyBlock;
    std::function<void(EditorInsertItem)> insertCommand;
    std::function<void(const QString &insertionTemplate, bool isBlock)> insertTemplate;
    std::function<void(MarkdownTableCommand)> tableCommand;
    std::function<void()> formatTable;
    std::function<void(const QString &url)> openLink;
    std::function<void()> editLink;
    std::function<std::optional<QUrl>(const QString &path)> resolveImage;
    // Without it there is no "Replace…".
    std::function<std::optional<QString>(const QUrl &file)> importFile;
    bool vaultItems = true;
    QStringList tags;

    // What the desktop does for the image items: show a file in the file manager, ask for one
    // file, ask for a line of text. Left empty, the reveal item does nothing and the file chooser
    // and the prompt are the desktop's dialogs.
    std::function<void(const QUrl &file)> reveal;
    std::function<std::optional<QString>(const QString &prompt)> chooseFile;
    TextPrompt::Presenter askText;
};

inline constexpr int maxTags = 25;
inline const QStringList calloutKinds{QStringLiteral("note"), QStringLiteral("info"), QStringLiteral("tip"),
                                      QStringLiteral("warning"), QStringLiteral("danger"), QStringLiteral("quote")};

// What the click at `location` (a UTF-16 index) is about, given the selection and the image the
// host shows there, if any.
Target target(const QString &text, qsizetype location, TextRange selection, const std::optional<ImageSource> &imageSource);

// The items for a target, owned by `parent` (submenus included). The text view takes the model's
// own edits; null leaves them undone.
QList<QAction *> items(const Target &target, TextView *textView, const Actions &actions, QWidget *parent,
                       const QDateTime &now = QDateTime::currentDateTime());

// A new menu with the three lists in order and a separator between two lists that both hold items.
QMenu *merge(const QList<QAction *> &writingAids, const QList<QAction *> &app, const QList<QAction *> &system,
             QWidget *parent = nullptr);

// Replaces `range` with `text` as a user edit and puts the caret after it; false, with nothing
// changed, when the view is read-only, the range is stale or the view refuses the change.
bool replace(TextView &textView, TextRange range, const QString &text);

} // namespace EditorContextMenu
