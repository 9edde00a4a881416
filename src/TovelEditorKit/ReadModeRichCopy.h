#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class Pasteboard;
class ReadModeRichCopyAnchor;

// Upgrades a copy of rendered text in reading mode: right after the Edit menu's Copy has run in
// a window that shows a note in reading mode, the copied text is looked up in the note's Markdown
// and the matching stretch of source, marks included, replaces it on the pasteboard as the
// editor copies (Markdown plus HTML).
class ReadModeRichCopy {
public:
    using WindowProvider = std::function<QWidget *()>;
    using SourceProvider = std::function<QString()>;

    static ReadModeRichCopy &shared();

    // Opts a reading view in: an invisible anchor inside `view` registers the view's window and
    // the source for as long as it sits in that window.
    static ReadModeRichCopyAnchor *attach(QWidget *view, SourceProvider source);

    // The stretch of Markdown source that the copied rendered text comes from; absent when it
    // cannot be found.
    static std::optional<QString> markdown(const QString &copied, const QString &source);

    // What the Copy item's notice runs; every failure leaves the pasteboard as the copy left it.
    void upgradeAfterCopy();

    // The key window, the active window unless replaced (tests stand in for it).
    std::function<QWidget *()> keyWindow;
    // The pasteboard read and written; the general one when null.
    Pasteboard *pasteboard = nullptr;

private:
    friend class ReadModeRichCopyAnchor;
    ReadModeRichCopy() = default;
    int registerWindow(WindowProvider window, SourceProvider source, const ReadModeRichCopyAnchor *anchor);
    // Drops the anchor's provider and those of windows that have gone; another reading view in
    // the same window stays registered.
    void unregister(const ReadModeRichCopyAnchor *anchor);
    void installIfNeeded();

    struct Provider {
        WindowProvider window;
        SourceProvider source;
        const ReadModeRichCopyAnchor *anchor = nullptr;
    };
    QList<Provider> m_providers;
    bool m_observing = false;
};

// The invisible view inside a reading view that keeps the view's window registered: the
// registration follows the view into whatever window holds it, and ends with the anchor.
class ReadModeRichCopyAnchor : public QWidget {
public:
    ReadModeRichCopyAnchor(QWidget *view, ReadModeRichCopy::SourceProvider source);
    ~ReadModeRichCopyAnchor() override;

    // Replaced on every update of the view; the empty text until set.
    ReadModeRichCopy::SourceProvider source;

};
