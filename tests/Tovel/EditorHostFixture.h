#pragma once

#include "Tovel/Editor/TovelTextView.h"
#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "TovelCore/Support/Preferences.h"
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

    TovelTextViewCoordinator &coordinator() { return *host->coordinator(); }
    TextStorage &storage() { return *view->textStorage(); }

    void TearDown() override
    {
        view.reset();
        host.reset();
    }
};
