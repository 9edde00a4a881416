#pragma once

#include "Tovel/Editor/TovelTextView.h"
#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "TovelCore/Support/Preferences.h"
#include "Tovel/Workspace/Workspace.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// Preferences held in memory only.
struct MemoryDefaults : Preferences {
    MemoryDefaults() : Preferences(QString()) {}
};

// A workspace that only records the web links it is asked to open.
struct UrlWorkspace final : Workspace {
    QList<QUrl> urls;
    bool isReadable(const QString &) override { return true; }
    QStringList applicationsToOpen(const QString &) override { return {}; }
    std::optional<QString> defaultApplicationToOpen(const QString &) override { return std::nullopt; }
    QString ownApplication() override { return {}; }
    void open(const QString &) override {}
    void open(const QString &, const QString &) override {}
    void reveal(const QString &) override {}
    void openUrl(const QUrl &url) override { urls.append(url); }
};

// An editor host over a draft string, as a pane would hold it, on the manual scheduler.
class EditorHostTest : public ::testing::Test {
protected:
    VirtualClock clock;
    ManualScheduler queue{clock};
    MemoryDefaults defaults;
    QString draft;
    std::unique_ptr<TovelTextViewHost> host;
    std::unique_ptr<TovelNSTextView> view;

    TovelTextView record() const
    {
        TovelTextView parent;
        parent.text = {[this] { return draft; }, [this](const QString &text) { const_cast<QString &>(draft) = text; }};
        return parent;
    }

    TovelNSTextView &make(const QString &text, const std::function<void(TovelTextView &)> &adjust = {})
    {
        draft = text;
        TovelTextView parent = record();
        if (adjust)
            adjust(parent);
        host = std::make_unique<TovelTextViewHost>(queue, defaults);
        view.reset(host->makeNSView(parent));
        view->resize(500, 300);
        view->setCaretBlinks(false);
        return *view;
    }

    void update(const std::function<void(TovelTextView &)> &adjust = {})
    {
        TovelTextView parent = record();
        if (adjust)
            adjust(parent);
        host->updateNSView(parent);
    }

    // "^" marks the caret in these texts.
    static QString withCaret(const TovelNSTextView &view)
    {
        QString text = view.string();
        text.insert(view.selectedRange().location, QLatin1Char('^'));
        return text;
    }

    // A view of `marked` without its "^", the caret where the "^" stood; live-styled unless `source`.
    TovelNSTextView &place(const QString &marked, bool source = false)
    {
        QString text = marked;
        const qsizetype caret = text.indexOf(QLatin1Char('^'));
        text.remove(caret, 1);
        make(text, [source](TovelTextView &p) {
            p.plainSource = source;
            p.renderMarkdown = !source;
        });
        view->setSelectedRange({caret, 0});
        return *view;
    }

    // The middle of a character's glyph, in viewport coordinates.
    QPoint glyph(qsizetype index) const
    {
        const QRectF box = view->layoutManager()->boundingRectForGlyphRange({index, 1}, view->textContainer());
        return view->viewportPoint(box.translated(view->textContainerOrigin()).center()).toPoint();
    }

    // Where the caret stands before a character, in viewport coordinates.
    QPoint boundary(qsizetype index) const
    {
        return view->viewportPoint(view->caretRectForInsertionPoint(index, SelectionAffinity::downstream).center()).toPoint();
    }

    TovelTextViewCoordinator &coordinator() { return *host->coordinator(); }
    TextStorage &storage() { return *view->textStorage(); }

    void TearDown() override
    {
        view.reset();
        host.reset();
    }
};
