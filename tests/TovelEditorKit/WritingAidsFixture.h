#pragma once

#include "Shared/WritingAids/WritingAidsEngine.h"
#include "TovelCore/Support/Clock.h"
#include "TovelCore/Support/Executor.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/WritingAidsController.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextView.h"
#include "TovelText/TextViewDelegate.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Word lists of a few entries, so each test knows exactly what gets marked.
inline WritingAidsWordLists writingAidsTestLists()
{
    WritingAidsWordLists lists;
    lists.fillers = {{"very", {}}, {"really", {}}};
    lists.redundancies = {{"free gift", {"gift"}}};
    lists.cliches = {{"at the end of the day", {}}};
    lists.complexWords = {{"utilize", {"use"}}, {"commence", {"start & go"}}};
    lists.isLoaded = true;
    return lists;
}

// Passes the view's edits and selection changes on, as the editor does.
class WritingAidsForwarder final : public TextViewDelegate {
public:
    WritingAidsController *aids = nullptr;
    void textDidChange(TextView &) override { aids->textDidChange(); }
    void textViewDidChangeSelection(TextView &) override { aids->selectionDidChange(); }
};

// Draws the tints behind the text as the editor's own view does.
class TintingTextView final : public TextView {
public:
    WritingAidsController *aids = nullptr;

protected:
    void drawBackground(QPainter &painter, const QRectF &rect) override
    {
        TextView::drawBackground(painter, rect);
        if (aids)
            aids->drawTints(painter, rect);
    }
};

// A shown text view with a controller on the virtual clock, the manual executor, preferences
// of its own and the small word lists.
struct WritingAidsHost {
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    ManualExecutor executor;
    Preferences defaults{QString()};
    WritingAidsForwarder forwarder;
    std::unique_ptr<TintingTextView> view;
    std::unique_ptr<WritingAidsController> aids;
    // Texts of the blocks analysed, in order, since the last reset.
    QStringList analysedBlocks;
    QList<std::optional<QString>> readabilities;

    explicit WritingAidsHost(const QString &text, bool enabled = true, qsizetype caret = -1)
    {
        defaults.setValue(WritingAidsSettings::tovel().enabledKey(), enabled);
        view = std::make_unique<TintingTextView>();
        view->resize(700, 400);
        view->layoutManager()->setDefaultFont(Font::systemFont(14));
        view->setString(text);
        view->setSelectedRange({caret < 0 ? text.size() : caret, 0});
        aids = std::make_unique<WritingAidsController>();
        aids->setScheduler(&scheduler);
        aids->setExecutor(&executor);
        aids->setDefaults(&defaults);
        aids->setBlockAnalyser([this](const QString &block, const QList<TextRange> &excluded,
                                      const QList<TextRange> &lengthExcluded, const WritingAidsOptions &options,
                                      WritingAids::PatternBudget &budget) {
            analysedBlocks.append(block);
            return WritingAids::Engine(options, writingAidsTestLists()).run(WritingAids::masked(block, excluded), lengthExcluded, &budget);
        });
        aids->onReadability = [this](const std::optional<QString> &summary) { readabilities.append(summary); };
        forwarder.aids = aids.get();
        view->aids = aids.get();
        view->setDelegate(&forwarder);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        aids->attach(view.get());
    }

    ~WritingAidsHost() { release(); }

    // Lets the controller go as the editor would, the view staying.
    void release()
    {
        view->setDelegate(nullptr);
        view->aids = nullptr;
        aids.reset();
    }

    // Lets the debounce fire and the worker run, then hands the result back.
    void settle()
    {
        scheduler.advance(1000);
        executor.runAll();
    }

    void select(qsizetype location) { view->setSelectedRange({location, 0}); }
    // A typed edit through the view's own editing.
    void type(const QString &text, TextRange range)
    {
        view->insertText(text, range);
    }

    LayoutManager &layout() const { return *view->layoutManager(); }
    std::shared_ptr<const WritingAidMarkBox> wordBox(qsizetype at) const
    {
        return layout().temporaryAttribute(EditorAttribute::writingAidMark, at).object<WritingAidMarkBox>();
    }
    std::shared_ptr<const WritingAidMarkBox> tintBox(qsizetype at) const
    {
        return layout().temporaryAttribute(EditorAttribute::writingAidTint, at).object<WritingAidMarkBox>();
    }
    // The texts carrying a word mark, in text order.
    QStringList markedWords() const
    {
        QStringList words;
        const QString text = view->string();
        qsizetype at = 0;
        while (at < text.size()) {
            TextRange effective;
            const auto box = layout().temporaryAttribute(EditorAttribute::writingAidMark, at, &effective).object<WritingAidMarkBox>();
            if (box)
                words.append(effective.of(text));
            at = std::max(effective.end(), at + 1);
        }
        return words;
    }
    bool anythingPainted() const
    {
        const QString text = view->string();
        for (qsizetype at = 0; at < text.size(); ++at) {
            if (!layout().temporaryAttributes(at).isEmpty())
                return true;
        }
        return false;
    }
    QPointF viewportPointOf(qsizetype character) const
    {
        const QRectF box = layout().boundingRectForGlyphRange({character, 1}, view->textContainer());
        return view->viewportPoint(box.center() + view->textContainerOrigin());
    }
};
