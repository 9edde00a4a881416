// Themes as a reader sees them: the window grabbed in every built-in theme (light and dark where it
// has both) and in custom ones, and the text on each surface measured against what lies behind it.
#include "Journey.h"
#include "JourneyThemes.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/Inspector/NotePreview.h"
#include "Tovel/Reading/ReadingView.h"
#include "Tovel/Reading/TovelMermaidBlockView.h"
#include "Tovel/Sidebar/TovelOutlineSidebar.h"
#include "Tovel/StatusBar/StatusBarView.h"
#include "Tovel/TabStrip/TabStripView.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Vault/TovelNote.h"
#include "TovelEditorKit/WritingAidHoverCard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolButton>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>

using namespace JourneyThemes;

namespace {


// The probes find their places by searching for these exact words, so a change here needs the same
// change in the probe lists. The three plain sentences around the diagram and the formula mark
// where those pictures begin and end; "Between the pictures." closes the first band and opens the
// second.
const QByteArray showcase = R"(# Harbour heading

Plain prose for reading.

- First bullet item
- [ ] An open task

| Column one | Column two |
| --- | --- |
| Cell alpha | Cell beta |

```
let code = sample;
```

> [!note] Callout title
> Callout body words.

See [the link text](https://example.com) here.

Before the diagram.

```mermaid
graph TD
  A[Start] --> B[Finish]
```

Between the pictures.

$$
x^2 + y^2 = z^2
$$

Closing line.
)";


// The colour most of the image's pixels have: the background text stands on.
QRgb commonest(const QImage &image)
{
    // The alpha bits are forced on, so pixels that differ in alpha alone count as one colour.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    }
    // Zero is no key in the table, as each key has its alpha bits set. Its count reads as 0 and
    // the first colour met replaces it; an image without pixels returns 0.
    QRgb most = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        // value() reads without inserting; operator[] could add a key and upset the iterator in
        // the middle of the loop. On a tie the colour met first stays.
        if (it.value() > counts.value(most))
            most = it.key();
    }
    return most;
}

// The rectangle of a piece of the editor's text, in the viewport's coordinates.
QRect editorRect(TovelNSTextView &view, const QString &needle)
{
    // The first occurrence counts, so a needle must not appear earlier in the note. Text that is
    // not found gives a null rectangle, which expectReadable reports as a place not found.
    const qsizetype at = view.string().indexOf(needle);
    if (at < 0)
        return {};
    // The view answers in document coordinates, so the corner is moved into the viewport's while
    // the size stays. Rounding goes outwards, which keeps partly covered pixels at the edges.
    const QRectF document = view.firstRectForCharacterRange({at, needle.size()});
    return QRectF(view.viewportPoint(document.topLeft()), document.size()).toAlignedRect();
}

// The band between two lines of the editor's text, across the text's width: where a picture
// standing between them is drawn.
QRect editorBand(TovelNSTextView &view, const QString &above, const QString &below)
{
    const QRect top = editorRect(view, above);
    const QRect bottom = editorRect(view, below);
    if (top.isNull() || bottom.isNull())
        return {};
    // Both corners belong to the rectangle. If the line above ends at row 200 and the one below
    // starts at row 400, the band is rows 201 to 399. Lines that touch leave a height of 0, which
    // is empty and so reported as no place found.
    return QRect(QPoint(0, top.bottom() + 1), QPoint(view.viewport()->width() - 1, bottom.top() - 1));
}

// The first visible descendant of this type, or null. The root itself is not considered, and a
// child inside a hidden parent counts as hidden.
template <typename T> T *shown(QWidget *root)
{
    for (T *child : root->findChildren<T *>()) {
        if (child->isVisible())
            return child;
    }
    return nullptr;
}

// The text regions of the main window that every theme must keep readable.
QList<Probe> mainWindowProbes(Journey &journey)
{
    QList<Probe> probes;
    TovelNSTextView *view = journey.textView();
    if (!view)
        return probes;
    QWidget *viewport = view->viewport();
    // The prose has to come before the title field in the finished list: expectReadable takes the
    // page's colour from the prose and compares the title's background with it.
    const QList<std::pair<QString, QString>> texts{
        {QStringLiteral("heading"), QStringLiteral("Harbour heading")},
        {QStringLiteral("prose"), QStringLiteral("Plain prose for reading.")},
        {QStringLiteral("list item"), QStringLiteral("First bullet item")},
        {QStringLiteral("task"), QStringLiteral("An open task")},
        {QStringLiteral("table header"), QStringLiteral("Column one")},
        {QStringLiteral("table cell"), QStringLiteral("Cell alpha")},
        {QStringLiteral("code"), QStringLiteral("let code = sample;")},
        {QStringLiteral("link"), QStringLiteral("the link text")},
    };
    // A needle that is not in the text still adds its probe, with an empty rectangle, so a missing
    // surface fails instead of dropping out of the list.
    for (const auto &[surface, needle] : texts)
        probes.append({QStringLiteral("editor ") + surface, viewport, editorRect(*view, needle), body});
    // A callout's words are quieted, like a quote's.
    probes.append({QStringLiteral("editor callout"), viewport, editorRect(*view, QStringLiteral("Callout body words.")), secondary});
    // The bullet stands left of its item's text.
    const QRect item = editorRect(*view, QStringLiteral("First bullet item"));
    // For item text that starts at x = 60 the strip covers 36 to 59; the max keeps it from
    // starting left of the viewport. When the item is missing, the list item probe above already
    // reports it.
    if (!item.isNull())
        probes.append({QStringLiteral("editor bullet"), viewport, QRect(std::max(0, item.left() - 24), item.top(), 24, item.height()), secondary});
    probes.append({QStringLiteral("editor diagram"), viewport,
                   editorBand(*view, QStringLiteral("Before the diagram."), QStringLiteral("Between the pictures.")), secondary});
    probes.append({QStringLiteral("editor formula"), viewport,
                   editorBand(*view, QStringLiteral("Between the pictures."), QStringLiteral("Closing line.")), body});

    EditorView *editor = journey.editor();
    QLineEdit *title = editor->titleField();
    // The measured part ends 8 pixels after the text, or at the field's edge if that comes first.
    // A title 90 wide in a field of 300 is measured over 98, so the empty rest of the field stays
    // out of it.
    const int titleWidth = title->fontMetrics().horizontalAdvance(title->text()) + 8;
    probes.append({QStringLiteral("title field"), title, QRect(0, 0, std::min(titleWidth, title->width()), title->height()), body, true});
    // From here on a surface adds a probe only when it is on screen, unlike the editor's texts
    // above, which are expected in any look.
    for (QLabel *label : editor->findChildren<QLabel *>()) {
        if (label->isVisible() && label->accessibleName() == QLatin1String("Note path"))
            probes.append({QStringLiteral("note path"), label, label->rect(), secondary});
    }

    if (auto *sidebar = shown<TovelOutlineSidebar>(&journey.mainWindow())) {
        const QAbstractItemModel *model = sidebar->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            // Showcase is the open note, so the row of the other note stands for a row that is not
            // the open one. The rectangle is in the viewport's coordinates, which is why the
            // viewport is the probe's widget.
            if (index.data(Qt::DisplayRole).toString() == QLatin1String("Other"))
                probes.append({QStringLiteral("sidebar row"), sidebar->viewport(), sidebar->visualRect(index), body});
        }
    }
    if (auto *status = shown<StatusBarView>(&journey.mainWindow())) {
        QLabel *words = status->wordsItem();
        // The words label can be hidden while the bar is shown, as it is when a selection shows
        // its own size instead.
        if (words && words->isVisible())
            probes.append({QStringLiteral("status bar"), words, words->rect(), secondary});
    }
    if (auto *tabs = shown<TabStripView>(&journey.mainWindow())) {
        for (const TabStripView::Entry &entry : tabs->entries()) {
            // A tab without a rectangle is skipped. The note's path in the probe's name tells the
            // tabs apart in a failure.
            if (const std::optional<QRectF> rect = tabs->tabRect(entry.id))
                probes.append({QStringLiteral("tab ") + entry.note.relativePath, tabs, rect->toAlignedRect(), secondary});
        }
    }
    if (QMenuBar *bar = journey.mainWindow().findChild<QMenuBar *>()) {
        if (bar->isVisible() && !bar->actions().isEmpty())
            probes.append({QStringLiteral("menu bar"), bar, bar->actionGeometry(bar->actions().first()), body});
    }
    return probes;
}

// The text regions of the reading view, which shows the same note.
QList<Probe> readingProbes(QWidget *reading)
{
    QList<Probe> probes;
    const QList<std::tuple<QString, QString, double>> texts{
        {QStringLiteral("heading"), QStringLiteral("Harbour heading"), body},
        {QStringLiteral("prose"), QStringLiteral("Plain prose for reading."), body},
        {QStringLiteral("callout"), QStringLiteral("Callout body words."), secondary},
    };
    // Looks for the needle inside the label's text, so other words or markup around it do not
    // matter.
    const auto labelWith = [reading](const QString &needle) -> QLabel * {
        for (QLabel *label : reading->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().contains(needle))
                return label;
        }
        return nullptr;
    };
    // A label that is not found adds no probe here; the test notices it by counting the probes.
    for (const auto &[surface, needle, minimum] : texts) {
        if (QLabel *label = labelWith(needle))
            probes.append({QStringLiteral("reading ") + surface, label, label->contentsRect(), minimum});
    }
    if (auto *diagram = shown<TovelMermaidBlockView>(reading))
        probes.append({QStringLiteral("reading diagram"), diagram, diagram->rect(), secondary});
    // The formula stands between these two lines.
    QLabel *above = labelWith(QStringLiteral("Between the pictures."));
    QLabel *below = labelWith(QStringLiteral("Closing line."));
    if (above && below) {
        // Both points are mapped into the reading view, since the two labels have coordinates of
        // their own. The band runs from the row under the upper label to the row over the lower
        // one.
        const QPoint top = above->mapTo(reading, above->rect().bottomLeft()) + QPoint(0, 1);
        const QPoint bottom = below->mapTo(reading, below->rect().topRight()) - QPoint(0, 1);
        // The closing line's label may be narrower than the formula, so the right edge lies at
        // least 200 to the right of the left one: with left 40 and the label ending at 120, the
        // band reaches 240.
        probes.append({QStringLiteral("reading formula"), reading, QRect(top, QPoint(std::max(bottom.x(), top.x() + 200), bottom.y())), body});
    }
    return probes;
}

// Grabs the window once, saves it for a look, and measures every probe in that picture.
void expectReadable(Journey &journey, QWidget *window, const QList<Probe> &probes, const QString &look)
{
    // One picture serves all the probes, so they are measured at the same moment. Their rectangles
    // were taken before it, so callers let the window settle and build the list right before this
    // call.
    const QImage picture = journey.grab(window);
    const QString file = QStringLiteral("/tmp/theme-journey-") + look + QStringLiteral(".png");
    picture.save(file);
    // Probes are in logical pixels and the picture in device pixels. At a scale of 2 a probe at
    // (10, 20) sized 100 by 30 is cut out at (20, 40), sized 200 by 60.
    const qreal scale = picture.devicePixelRatio();
    // Stays empty until the "editor prose" probe has been measured. The reading and settings lists
    // have no such probe, so nothing is compared with the page there.
    std::optional<QRgb> page;
    for (const Probe &probe : probes) {
        EXPECT_FALSE(probe.rect.isEmpty()) << qPrintable(look) << ": no place found for " << qPrintable(probe.surface);
        if (probe.rect.isEmpty())
            continue;
        // Maps from the probe's own widget to the grabbed window, which must therefore be that
        // widget or one of its ancestors.
        const QRect inWindow(probe.widget->mapTo(window, probe.rect.topLeft()), probe.rect.size());
        const QRect pixels(inWindow.topLeft() * scale, inWindow.size() * scale);
        // Copying beyond the picture's edge would add transparent pixels, and those would be
        // measured as a colour of their own.
        const QImage region = picture.copy(pixels.intersected(picture.rect()));
        const double ratio = Journey::contrast(region);
        if (probe.surface == QLatin1String("editor prose"))
            page = commonest(region);
        if (probe.onPage && page) {
            const QColor behind(commonest(region));
            const QColor expected(*page);
            // The differences of the three channels are added up: a page of 250, 250, 250 against
            // 248, 248, 248 gives 6 and passes, against 247, 247, 247 it gives 9 and fails.
            EXPECT_LE(std::abs(behind.red() - expected.red()) + std::abs(behind.green() - expected.green()) + std::abs(behind.blue() - expected.blue()), 6)
                << qPrintable(look) << ": " << qPrintable(probe.surface) << " stands on " << qPrintable(behind.name())
                << ", not on the page's " << qPrintable(expected.name());
        }
        // A surface that fails leaves its own cut-out beside the full picture. Setting
        // THEME_CROPS, even to nothing, saves the cut-outs of passing surfaces too. The name is
        // copied because replace() changes the string in place.
        if (ratio < probe.minimum || qEnvironmentVariableIsSet("THEME_CROPS"))
            region.save(QStringLiteral("/tmp/theme-journey-") + look + QLatin1Char('-') + QString(probe.surface).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".png"));
        EXPECT_GE(ratio, probe.minimum) << qPrintable(look) << ": " << qPrintable(probe.surface) << " reads at "
                                        << ratio << ":1 (see " << qPrintable(file) << ")";
    }
}

// The second note gives the sidebar a row besides the open note's; the sidebar probe looks for it
// by the name "Other".
void writeShowcase(Journey &journey)
{
    journey.writeFiles({{QStringLiteral("Showcase.md"), showcase}, {QStringLiteral("Other.md"), "Another note.\n"}});
}


} // namespace

// Each look as a profile that chose it earlier: the window opens in it.
TEST(Journeys, EveryThemeKeepsTheTextOfEverySurfaceReadable)
{
    // The two custom looks carry their colours as a fourth value. True black is listed under the
    // light appearance as well, where a dark theme meets a light preference.
    const QList<Look> looks{
        {"systemLight", "system", "light"}, {"systemDark", "system", "dark"},
        {"paper", "paper", "system"},       {"white", "white", "system"},
        {"black", "black", "system"},       {"blackUnderLight", "black", "light"},
        {"customDark", "custom", "system", darkCustom}, {"customLight", "custom", "system", lightCustom},
    };
    for (const Look &look : looks) {
        SCOPED_TRACE(look.name);
        Journey journey;
        writeShowcase(journey);
        // Chosen before the start, because the window has to open in the look rather than switch
        // to it.
        choose(look);
        journey.startInVault();
        // Tall enough matters here: the probes measure what the picture shows, so the note has to
        // be in view down to its closing line.
        journey.mainWindow().resize(1280, 1400);
        journey.openBySidebar(QStringLiteral("Showcase.md"));
        Journey::settle(300);
        expectReadable(journey, &journey.mainWindow(), mainWindowProbes(journey), QString::fromLatin1(look.name));

        journey.press(QKeySequence(Qt::CTRL | Qt::Key_2));
        ReadingView *reading = nullptr;
        ASSERT_TRUE(Journey::waitUntil([&] { return (reading = shown<ReadingView>(&journey.mainWindow())) != nullptr; }))
            << "Ctrl+2 showed no reading view";
        Journey::settle(300);
        const QList<Probe> probes = readingProbes(reading);
        QStringList found;
        for (const Probe &probe : probes)
            found.append(probe.surface);
        // Three texts, the diagram and the formula make 5. Since readingProbes leaves out what it
        // cannot find, this count is what catches a missing surface, and the message names those
        // that were found.
        EXPECT_EQ(probes.size(), 5) << "the reading view shows only " << qPrintable(found.join(QStringLiteral(", ")));
        // The suffix keeps this picture from overwriting the editor's picture of the same look.
        expectReadable(journey, &journey.mainWindow(), probes, QString::fromLatin1(look.name) + QStringLiteral("-reading"));
    }
}
namespace {

QWidget *settingsWindow()
{
    // Searched among the application's top-level windows, by its exact title, because it is a
    // window of its own.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle() == QLatin1String("Settings"))
            return window;
    }
    return nullptr;
}

// The settings window's control with this accessible name or text, as a user finds it by eye.
QAbstractButton *settingsButton(QWidget *settings, const QString &name)
{
    for (QAbstractButton *button : settings->findChildren<QAbstractButton *>()) {
        // The whole name must match, so "True Black" does not pick the button "Start again from
        // True Black".
        if (button->isVisible() && (button->accessibleName() == name || button->text() == name))
            return button;
    }
    return nullptr;
}

// The labels of the settings window's appearance pane that every theme must keep readable.
QList<Probe> settingsProbes(QWidget *settings)
{
    QList<Probe> probes;
    for (QLabel *label : settings->findChildren<QLabel *>()) {
        // Labels that show a picture or no text have no words to measure.
        if (!label->isVisible() || label->text().isEmpty() || label->pixmap().toImage().width() > 0)
            continue;
        const QString text = label->text();
        if (text == QLatin1String("Appearance") || text == QLatin1String("Theme"))
            probes.append({QStringLiteral("settings label ") + text, label, label->contentsRect(), body});
        else if (text.startsWith(QLatin1String("Overrides the system")))
            probes.append({QStringLiteral("settings caption"), label, label->contentsRect(), secondary});
    }
    return probes;
}

} // namespace

TEST(Journeys, ThemeAndAppearanceSwitchBackAndForthWithoutARestart)
{
    Journey journey;
    writeShowcase(journey);
    // Set before the window starts, so the switching below begins from the light appearance
    // whatever the system prefers.
    Preferences::standard().setValue(QStringLiteral("appearancePreference"), QStringLiteral("light"));
    journey.startInVault();
    journey.mainWindow().resize(1280, 1400);
    journey.openBySidebar(QStringLiteral("Showcase.md"));
    Journey::settle(300);
    expectReadable(journey, &journey.mainWindow(), mainWindowProbes(journey), QStringLiteral("switch-start"));

    journey.press(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QWidget *settings = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] { return (settings = settingsWindow()) != nullptr; })) << "Ctrl+, showed no settings window";
    Journey::settle(200);

    // Each step as a user takes it: a click on the control that shows the choice.
    const QList<std::pair<QString, QString>> steps{
        {QStringLiteral("Dark"), QStringLiteral("dark")},
        {QStringLiteral("True Black"), QStringLiteral("black")},
        {QStringLiteral("Default"), QStringLiteral("default-dark")},
        {QStringLiteral("Light"), QStringLiteral("light")},
        {QStringLiteral("True Black"), QStringLiteral("black-again")},
        {QStringLiteral("Default"), QStringLiteral("default-light")},
        {QStringLiteral("Paper"), QStringLiteral("paper")},
        {QStringLiteral("Custom"), QStringLiteral("custom")},
        {QStringLiteral("Start again from True Black"), QStringLiteral("custom-black")},
        {QStringLiteral("Start again from Paper"), QStringLiteral("custom-paper")},
        {QStringLiteral("Default"), QStringLiteral("default-end")},
    };
    // The order carries meaning, as theme and appearance are separate choices that both persist.
    // "True Black" then "Default" is clicked once under Dark and once under Light, and Default has
    // to be readable after each return. The "Start again" steps follow "Custom". The second string
    // of a pair only names the pictures.
    for (const auto &[control, look] : steps) {
        // Looked up again for each step and waited for, since a control counts only once it is
        // visible.
        QAbstractButton *button = nullptr;
        ASSERT_TRUE(Journey::waitUntil([&] { return (button = settingsButton(settings, control)) != nullptr; }))
            << "the settings window shows no " << qPrintable(control);
        journey.click(button);
        Journey::settle(400);
        // Both windows are measured after each click, with probes built anew, because a theme may
        // change sizes and places as well as colours.
        expectReadable(journey, settings, settingsProbes(settings), QStringLiteral("settings-") + look);
        expectReadable(journey, &journey.mainWindow(), mainWindowProbes(journey), QStringLiteral("switch-") + look);
    }
    // Closed as its title bar's close button closes it, so that Ctrl+Q reaches the main window.
    // The window manager then hands the focus back to the main window.
    settings->close();
    journey.mainWindow().activateWindow();
    EXPECT_TRUE(Journey::waitUntil([&] { return QApplication::activeWindow() == &journey.mainWindow(); }));
}

// Floating cards are windows of their own. Without a compositing manager (the offscreen platform
// has none, nor has a bare X server) their clear pixels would show black, so they paint every
// pixel in the theme's colour; a light theme must never show a dark corner.
TEST(Journeys, FloatingCardsWithoutACompositorPaintEveryPixelInTheTheme)
{
    Journey journey;
    writeShowcase(journey);
    Preferences::standard().setValue(QStringLiteral("appearancePreference"), QStringLiteral("light"));
    journey.startInVault();
    journey.openBySidebar(QStringLiteral("Showcase.md"));

    // Built by hand with the same text as the file on disk; the preview gets the note directly,
    // without it being opened in the editor.
    const TovelNote note(QStringLiteral("Other.md"), journey.pathOf(QStringLiteral("Other.md")), {}, QStringLiteral("Another note.\n"));
    auto *preview = new NotePreviewWindow(note);
    preview->showBeside(journey.editor()->titleField());
    auto *hover = new WritingAidHoverPanel({QStringLiteral("Spelling"), WritingAidHoverCard::hint}, Qt::red, &journey.mainWindow());
    hover->resize(hover->sizeHint());
    hover->show();
    Journey::settle(100);

    for (QWidget *card : QList<QWidget *>{preview, hover}) {
        SCOPED_TRACE(qPrintable(card->metaObject()->className()));
        const QImage picture = journey.grab(card);
        ASSERT_FALSE(picture.isNull());
        // Two opposite corners stand for the whole card. They are taken from the picture's own
        // size, so they hold at any pixel ratio.
        for (const QPoint corner : {QPoint(0, 0), QPoint(picture.width() - 1, picture.height() - 1)}) {
            const QColor pixel = picture.pixelColor(corner);
            EXPECT_EQ(pixel.alpha(), 255) << "a clear pixel at " << corner.x() << "," << corner.y();
            // Opaque black would pass the alpha check alone. Lightness runs from 0 to 255, so
            // black gives 0 and fails, while a light grey of 200, 200, 200 gives 200 and passes.
            EXPECT_GT(pixel.lightness(), 160) << qPrintable(pixel.name()) << " at " << corner.x() << "," << corner.y();
        }
    }
    preview->close();
    hover->close();
    journey.mainWindow().activateWindow();
    EXPECT_TRUE(Journey::waitUntil([&] { return QApplication::activeWindow() == &journey.mainWindow(); }));
}
