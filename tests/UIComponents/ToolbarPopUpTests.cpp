/*
 * Drives toolbar pop-up buttons and the pickers built on them, covering their menus, fonts, widths
 * and painting. Most picker tests build a picker from an Inputs value, often bound to a local
 * string, then read the button's items and selection back. A change made by the owner reaches the
 * picker only through updateView. Tests of a user's choice send real mouse clicks, so they put the
 * widget on screen with Shown before calling chooseThroughMenu. Several font tests need the DejaVu
 * families to be installed.
 */
#include "Shared/UIComponents/FittedPopUpButton.h"
#include "Shared/UIComponents/FontPickers.h"
#include "Shared/UIComponents/ParagraphStylePicker.h"
#include "Shared/UIComponents/ToolbarFontLookup.h"
#include "Shared/UIComponents/ToolbarPopUpChrome.h"
#include "Shared/UIComponents/ToolbarPopUpFace.h"

#include "common/TestEnvironment.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using UIComponents::ParagraphStylePicker;

namespace {

// Every item as the menu shows it: separators as "—", disabled items in brackets.
QStringList shownItems(const PopUpButton &button)
{
    QStringList shown;
    for (const PopUpItem &item : button.items())
        shown.append(item.separator ? QStringLiteral("—") : item.enabled ? item.title : QLatin1Char('[') + item.title + QLatin1Char(']'));
    return shown;
}

// Empty parts are dropped, so an empty text gives an empty list and an empty title cannot be
// written this way. "12|9|14" gives three titles.
QStringList split(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// Opens the button's menu with a click and clicks the item of that title.
void chooseThroughMenu(PopUpButton &button, const QString &title)
{
    // The menu must open without blocking, because openMenu() is read as soon as the click
    // returns.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, button.height() / 2));
    QMenu *menu = button.openMenu();
    // A fatal assertion leaves only this helper. The calling test runs on, and its next
    // expectation then fails as well.
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction *target = nullptr;
    // Without a break the last action with the title wins. The comparison is exact, so a mnemonic
    // "&" in the action's text would stop it from matching.
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            target = action;
    }
    ASSERT_NE(target, nullptr) << title.toStdString();
    // The action's rectangle is in the menu's own coordinates, which is what mouseClick expects.
    // It is asked for after the wait above, once the menu is laid out on screen.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(target).center());
}

// Puts a widget on screen and waits until it is exposed. It neither owns nor hides the widget,
// which stays visible until its own destruction.
struct Shown {
    QWidget *widget;
    explicit Shown(QWidget *w) : widget(w)
    {
        widget->show();
        // A constructor cannot use gtest's fatal assertions, so a timeout is recorded here and the
        // test continues.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
    }
};

} // namespace

TEST(PopUpButton, addingATitleAgainMovesItAndAnUnknownTitleSelectsNothing)
{
    PopUpButton button;
    for (const char *title : {"A", "B", "C", "A"})
        button.addItem(QString::fromUtf8(title));
    // Titles are unique in a button. Adding A a second time takes it from the front and puts it
    // last, which turns A, B, C into B, C, A.
    EXPECT_EQ(button.itemTitles(), split("B|C|A"));
    button.selectItemWithTitle(QStringLiteral("C"));
    EXPECT_EQ(button.titleOfSelectedItem(), QStringLiteral("C"));
    // C is selected at this point, so the expectations below show that an unknown title clears the
    // selection instead of keeping the old one.
    button.selectItemWithTitle(QStringLiteral("Z"));
    EXPECT_EQ(button.indexOfSelectedItem(), -1);
    EXPECT_EQ(button.titleOfSelectedItem(), std::nullopt);
}

TEST(ParagraphStylePicker, menuHoldsDocumentStylesThenBuiltInsInTheirOrder)
{
    struct Case {
        const char *name;
        QStringList documentStyles;
        // No value keeps the built-in order with its separators. A list with entries replaces that
        // order and drops the separators, while an empty list counts as no order at all.
        std::optional<QStringList> order;
        QStringList menu;
    };
    const QStringList builtIns = split("Body|Title|Heading 1|Heading 2|Heading 3|Heading 4|—|Caption|Quote|—|Term|Definition");
    // In the custom order Quote and Body lead, Nonsense is dropped as unknown, the second Quote is
    // ignored, and the remaining styles follow in built-in order. In the last case the document's
    // Quote gives way to the built-in one, so the header is followed directly by its separator.
    const Case cases[] = {
        {"defaults", {}, std::nullopt, builtIns},
        {"document styles", split("Lead|Aside"), std::nullopt, split("[In This Document]|Lead|Aside|—") + builtIns},
        {"custom order", {}, split("Quote|Body|Nonsense|Quote"),
         split("Quote|Body|Title|Heading 1|Heading 2|Heading 3|Heading 4|Caption|Term|Definition")},
        {"empty order", {}, QStringList(), builtIns},
        {"document style named like a built-in", split("Quote"), std::nullopt, split("[In This Document]|—") + builtIns},
    };
    for (const Case &c : cases) {
        // Left unset on purpose: the picker then has no style to show and selects Body, whatever
        // the order of the menu.
        QString selected;
        ParagraphStylePicker picker({ToolbarBinding<QString>::to(selected), 110, ToolbarPopUpChrome::bordered, c.documentStyles,
                                     QStringLiteral("In This Document"), c.order});
        EXPECT_EQ(shownItems(*picker.button()), c.menu) << c.name;
        EXPECT_EQ(picker.button()->titleOfSelectedItem(), QStringLiteral("Body")) << c.name;
    }
    // menuTitles gives only the titles that can be chosen, without the header and the separators.
    EXPECT_EQ(ParagraphStylePicker::menuTitles(split("Lead|Aside")),
              split("Lead|Aside|Body|Title|Heading 1|Heading 2|Heading 3|Heading 4|Caption|Quote|Term|Definition"));
}

TEST(ParagraphStylePicker, builtInItemsShowInTheirWeightAndSlantAtMostFourteenPoints)
{
    QString selected = QStringLiteral("Heading 2");
    ParagraphStylePicker picker({ToolbarBinding<QString>::to(selected)});
    const PopUpButton &button = *picker.button();
    EXPECT_EQ(button.titleOfSelectedItem(), QStringLiteral("Heading 2"));
    struct Expect {
        const char *title;
        qreal size;
        bool bold;
        bool italic;
    };
    // Title and Heading 1 sit at the limit of 14 points, while Heading 3, Body and Caption stay
    // below it at 13, 12 and 10. The line height is 18 for all of them, so the rows do not vary
    // with the font size.
    for (const Expect &e : {Expect{"Title", 14, true, false}, Expect{"Heading 1", 14, true, false}, Expect{"Heading 3", 13, true, false},
                            Expect{"Caption", 10, false, true}, Expect{"Body", 12, false, false}}) {
        // The index goes straight into items(), so each title in the table has to exist in the
        // menu.
        const PopUpItem &item = button.items()[button.indexOfItem(QString::fromUtf8(e.title))];
        ASSERT_TRUE(item.attributes) << e.title;
        EXPECT_DOUBLE_EQ(item.attributes->font.pointSize(), e.size) << e.title;
        EXPECT_EQ(item.attributes->font.weight() >= QFont::Bold, e.bold) << e.title;
        EXPECT_EQ(item.attributes->font.isItalic(), e.italic) << e.title;
        EXPECT_EQ(item.attributes->lineHeight, 18) << e.title;
    }
}

TEST(ParagraphStylePicker, toolbarTitleFontKeepsTheBaseSizeAndTakesTheStylesWeightAndSlant)
{
    // The base size of 13 differs from the 10 points that Caption has in the menu, so a size taken
    // from the style would show up here.
    const Font base = Font::systemFont(13);
    const Font caption = ParagraphStylePicker::toolbarTitleFont(QStringLiteral("Caption"), base);
    EXPECT_DOUBLE_EQ(caption.pointSize(), 13);
    EXPECT_EQ(caption.weight(), QFont::Normal);
    EXPECT_TRUE(caption.isItalic());
    const Font heading = ParagraphStylePicker::toolbarTitleFont(QStringLiteral("Heading 2"), base);
    EXPECT_DOUBLE_EQ(heading.pointSize(), 13);
    // DemiBold is lighter than Bold, so the weight is compared exactly and not with the >= used
    // for the menu items.
    EXPECT_EQ(heading.weight(), QFont::DemiBold);
    EXPECT_FALSE(heading.isItalic());
    const Font other = Font(QStringLiteral("DejaVu Serif"), 9);
    // Style names are matched by case. The lower-case "heading 2" is no built-in style, and the
    // base font comes back unchanged in family, size and weight.
    EXPECT_EQ(ParagraphStylePicker::toolbarTitleFont(QStringLiteral("heading 2"), other), other);
}

TEST(ParagraphStylePicker, choosingReportsTheTitleAndLeavesTheBindingToTheOwner)
{
    QString selected;
    QStringList reported;
    ParagraphStylePicker::Inputs inputs{ToolbarBinding<QString>::to(selected)};
    inputs.onStyleChange = [&](const QString &style) { reported.append(style); };
    ParagraphStylePicker picker(inputs);
    Shown shown(&picker);
    chooseThroughMenu(*picker.button(), QStringLiteral("Heading 2"));
    EXPECT_EQ(reported, split("Heading 2"));
    // The picker only calls onStyleChange. Writing the new style to the binding is left to the
    // owner, so the string is still empty after the choice.
    EXPECT_TRUE(selected.isEmpty());

    // The same inputs only put the selection back on the binding's style; the menu stays.
    picker.button()->setAttributes(0, std::nullopt);
    // The attributes just removed from item 0 serve as a marker. Rebuilding the menu would bring
    // them back, so their absence below proves that the items were left alone.
    picker.updateView(inputs);
    EXPECT_EQ(picker.button()->titleOfSelectedItem(), QStringLiteral("Body"));
    EXPECT_FALSE(picker.button()->items()[0].attributes);

    // New document styles rebuild the menu; a later closure is not the one that reports.
    ParagraphStylePicker::Inputs changed = inputs;
    changed.documentStyles = split("Lead");
    changed.onStyleChange = [&](const QString &) { reported.append(QStringLiteral("later closure")); };
    // The binding refers to this variable, so it has to hold the new style before updateView reads
    // it.
    selected = QStringLiteral("Lead");
    picker.updateView(changed);
    EXPECT_EQ(shownItems(*picker.button()).mid(0, 3), split("[In This Document]|Lead|—"));
    EXPECT_EQ(picker.button()->titleOfSelectedItem(), QStringLiteral("Lead"));
    chooseThroughMenu(*picker.button(), QStringLiteral("Quote"));
    // If updateView had taken over the new closure, the second entry would read "later closure"
    // instead of "Quote".
    EXPECT_EQ(reported, split("Heading 2|Quote"));
}

TEST(ToolbarPopUpChrome, fittedWidthsFollowTheLookOfTheButton)
{
    const Font font = Font::systemFont(13);
    // Text widths are fractional. Rounding up keeps the last glyph from being cut and gives the
    // whole number the widths below are built on.
    const int body = int(std::ceil(font.width(QStringLiteral("Body"))));

    QString selected = QStringLiteral("Body");
    // No width means that the picker fits itself to its title. Together with the toolbar look this
    // yields a FittedPopUpButton that paints its own face.
    ParagraphStylePicker fitted({ToolbarBinding<QString>::to(selected), std::nullopt, ToolbarPopUpChrome::toolbar});
    auto *button = qobject_cast<FittedPopUpButton *>(fitted.button());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->drawsMockFace());
    // The button's native arrow is off because the chevrons are part of the painted face.
    EXPECT_EQ(button->arrowPosition(), PopUpButton::ArrowPosition::none);
    EXPECT_EQ(button->sizeHint().width(), body + 19);
    EXPECT_EQ(fitted.sizeThatFits()->width(), body + 19);
    EXPECT_EQ(button->titleItem(), QStringLiteral("Body"));

    PopUpButton plain;
    plain.addItem(QStringLiteral("Body"));
    plain.setButtonFont(font);
    // A plain button needs 20 points beside its text where the painted face needs 19, so the two
    // looks must not share one constant.
    EXPECT_EQ(ToolbarPopUpChrome::fittedWidth(plain), body + 20);

    // With only a binding given, the width falls back to a fixed 110. There is then no fitted size
    // to report, and an ordinary button is used.
    ParagraphStylePicker fixed({ToolbarBinding<QString>::to(selected)});
    EXPECT_FALSE(fixed.sizeThatFits());
    EXPECT_EQ(fixed.button()->width(), 110);
    EXPECT_FALSE(qobject_cast<FittedPopUpButton *>(fixed.button()));
}

TEST(ToolbarPopUpFace, faceIsTheFamilyATitleNamesUnlessItDrawsPictures)
{
    TestEnvironment::loadDejaVuSans();
    // Picture fonts are refused even if installed, since a title drawn in them could not be read.
    // Blank and unknown names have no face either.
    for (const char *title : {"Wingdings", " ", "", "Symbol", "No Such Family Qx"})
        EXPECT_FALSE(ToolbarPopUpFace::face(QString::fromUtf8(title), 13)) << title;
    // Spaces and tabs around the name are ignored in the lookup.
    const std::optional<Font> face = ToolbarPopUpFace::face(QStringLiteral(" \tDejaVu Serif\t"), 15);
    ASSERT_TRUE(face);
    // QFontInfo names the family that is really used. The QFont itself would only repeat the
    // requested name, even after a substitution.
    EXPECT_EQ(QFontInfo(face->qfont()).family(), QStringLiteral("DejaVu Serif"));
    EXPECT_DOUBLE_EQ(face->pointSize(), 15);

    FittedPopUpButton button;
    button.setButtonFont(Font::systemFont(13));
    button.setDrawsTitleInItsFace(true);
    EXPECT_EQ(QFontInfo(button.titleFont(QStringLiteral("DejaVu Serif")).qfont()).family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(button.titleFont(QStringLiteral("No Such Family Qx")), button.buttonFont());
    // Drawing in the title's face is still switched on here, so a size of 30 shows that the
    // transform has the last word.
    button.setTitleFontTransform([](const QString &, const Font &base) { return base.withSize(30); });
    EXPECT_DOUBLE_EQ(button.titleFont(QStringLiteral("DejaVu Serif")).pointSize(), 30);
}

TEST(ToolbarPopUpFace, drawsTheSamePictureFlippedAndUnflippedAndGreysWhenDisabled)
{
    const Font font = Font::systemFont(13);
    const QString title = QStringLiteral("Heading");
    const QSize size(int(ToolbarPopUpFace::width(title, font)), 24);
    // Paints the title into a transparent image. For the unflipped case the painter's y axis is
    // turned upwards first, and draw, told so by its flag, must still produce upright text.
    const auto paint = [&](bool flipped, bool enabled) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        if (!flipped) {
            // Together the two calls map y to 24 - y, so 0 lands on the bottom edge and 24 on the
            // top. Scaling alone would move the picture out of the image.
            painter.translate(0, size.height());
            painter.scale(1, -1);
        }
        ToolbarPopUpFace::draw(painter, title, font, enabled, QRectF(QPointF(), size), flipped);
        return image;
    };
    const QImage flipped = paint(true, true);
    EXPECT_EQ(flipped, paint(false, true));

    // Upright text: capitals sit on a line below the middle, and nothing is drawn above the
    // upper chevron's tip or in the gap between title and chevron.
    const qreal cx = std::ceil(font.width(title)) + 4 + 7.5;
    // Both limits start outside the image, so the first inked pixel replaces them.
    int topInk = size.height();
    int bottomInk = -1;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // The alpha limit skips faint antialiased edges, and the distance from cx leaves out
            // the chevrons, so only the title's ink is measured.
            if (qAlpha(flipped.pixel(x, y)) > 60 && std::abs(x - cx) > 3) {
                topInk = std::min(topInk, y);
                bottomInk = std::max(bottomInk, y);
            }
        }
    }
    const qreal middle = size.height() / 2.0;
    // bottomInk is the index of a row, and the ink ends one further down. Ink in rows 7 to 16
    // gives (7 + 16 + 1) / 2 = 12, the exact middle of 24.
    EXPECT_NEAR((topInk + bottomInk + 1) / 2.0, middle, 1.5);
    // The chevrons reach 4.55 points from the middle each way.
    EXPECT_GT(qAlpha(flipped.pixel(int(cx), int(middle - 4.5))), 60);
    // With the middle at 12 the two probes fall into rows 7 and 16, one for each chevron.
    EXPECT_GT(qAlpha(flipped.pixel(int(cx), int(middle + 4.5))), 60);
    // Row 12 lies between the two chevrons and must stay fully transparent.
    EXPECT_EQ(qAlpha(flipped.pixel(int(cx), int(middle))), 0);
    EXPECT_NE(flipped, paint(true, false));
}

TEST(ToolbarFontSizePopUp, listsTheSizesWithTheCurrentOneAndReportsAChoiceWithoutKeepingIt)
{
    struct Case {
        double size;
        QList<double> sizes;
        const char *items;
    };
    // A size found in the list leaves the given order alone. A missing one is added and the whole
    // list sorted, so 10.5 with 12, 9, 14 gives 9, 10.5, 12, 14. NaN equals no entry and cannot be
    // ordered with <, yet it has to come last.
    for (const Case &c : {Case{12, {12, 9, 14}, "12|9|14"}, Case{10.5, {12, 9, 14}, "9|10.5|12|14"},
                          Case{std::nan(""), {12, 9}, "9|12|nan"}}) {
        ToolbarFontSizePopUp popUp({c.size, c.sizes, QStringLiteral("Font Size"), {}});
        EXPECT_EQ(popUp.button()->itemTitles(), split(c.items)) << c.items;
        EXPECT_EQ(popUp.button()->titleOfSelectedItem(), ToolbarFontSizePopUp::title(c.size)) << c.items;
    }
    EXPECT_EQ(ToolbarFontSizePopUp::title(12.0), QStringLiteral("12"));
    EXPECT_EQ(ToolbarFontSizePopUp::title(10.5), QStringLiteral("10.5"));
    EXPECT_EQ(ToolbarFontSizePopUp::title(12.25), QStringLiteral("12.25"));

    QList<double> reported;
    ToolbarFontSizePopUp::Inputs inputs{12, {12, 9, 14}, QStringLiteral("Font Size"), [&](double size) { reported.append(size); }};
    ToolbarFontSizePopUp popUp(inputs);
    EXPECT_EQ(popUp.button()->toolTip(), QStringLiteral("Font Size"));
    Shown shown(&popUp);
    chooseThroughMenu(*popUp.button(), QStringLiteral("14"));
    EXPECT_EQ(reported, QList<double>{14});
    // The button goes back to the owner's size after the choice. It shows 14 only once the owner
    // passes that size in through updateView.
    EXPECT_EQ(popUp.button()->titleItem(), QStringLiteral("12"));
    EXPECT_EQ(popUp.button()->itemTitles(), split("12|9|14"));
    inputs.size = 14;
    popUp.updateView(inputs);
    EXPECT_EQ(popUp.button()->titleItem(), QStringLiteral("14"));
}

TEST(SystemFontPicker, listsFamiliesInCodeUnitOrderAndAddsAMissingSelectedFamily)
{
    TestEnvironment::loadDejaVuSans();
    QString selected = QStringLiteral("DejaVu Serif");
    SystemFontPicker picker({ToolbarBinding<QString>::to(selected)});
    const QStringList items = picker.button()->itemTitles();
    // The selected family is installed, so nothing is added and the counts agree.
    EXPECT_EQ(items.size(), QFontDatabase::families().size());
    // Strictly rising order also rules out duplicates. Comparing by code unit puts capitals before
    // small letters, so "Z" comes before "a".
    for (qsizetype i = 1; i < items.size(); ++i)
        EXPECT_LT(QString::compare(items[i - 1], items[i], Qt::CaseSensitive), 0) << items[i].toStdString();
    EXPECT_TRUE(ToolbarFontLookup::sortedFamilies().contains(QStringLiteral("DejaVu Sans Mono")));
    EXPECT_EQ(picker.button()->titleOfSelectedItem(), QStringLiteral("DejaVu Serif"));
    const PopUpItem &serif = picker.button()->items()[picker.button()->indexOfItem(QStringLiteral("DejaVu Serif"))];
    ASSERT_TRUE(serif.attributes);
    EXPECT_EQ(QFontInfo(serif.attributes->font.qfont()).family(), QStringLiteral("DejaVu Serif"));
    EXPECT_DOUBLE_EQ(serif.attributes->font.pointSize(), 12);

    SystemFontPicker::Inputs inputs{ToolbarBinding<QString>::to(selected)};
    // The inputs hold a binding to this variable and not a copy of its text, so they can be passed
    // again as they are.
    selected = QStringLiteral("Not Installed Family");
    picker.updateView(inputs);
    // A family that is not installed goes to the end instead of being sorted in, and it carries no
    // attributes because it has no face to show.
    EXPECT_EQ(picker.button()->itemTitles().last(), selected);
    EXPECT_EQ(picker.button()->indexOfSelectedItem(), picker.button()->numberOfItems() - 1);
    EXPECT_FALSE(picker.button()->items().last().attributes);

    selected = QStringLiteral("DejaVu Sans");
    Shown shown(&picker);
    chooseThroughMenu(*picker.button(), QStringLiteral("DejaVu Sans Mono"));
    // Unlike the paragraph style picker, this one writes the choice to the binding itself.
    EXPECT_EQ(selected, QStringLiteral("DejaVu Sans Mono"));
}

TEST(FontVariantPicker, listsTheFamilysMembersInTheirOwnFacesAndRegularForAnUnknownFamily)
{
    for (const char *file : {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf", "DejaVuSansMono-BoldOblique.ttf"})
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/") + QString::fromUtf8(file));
    const QString family = QStringLiteral("DejaVu Sans Mono");
    const QStringList styles = QFontDatabase::styles(family);
    // The fixed indexes 1 and 2 below depend on this count.
    ASSERT_EQ(styles.size(), 4);

    QString variant = styles[1];
    QStringList order;
    // Each entry joins the binding's value at the time of the call with the reported style. Equal
    // halves prove that the binding is written before the callback runs; the other order would
    // give styles[1] first.
    FontVariantPicker::Inputs inputs{family, ToolbarBinding<QString>::to(variant),
                                     [&](const QString &chosen) { order.append(variant + QLatin1Char('/') + chosen); }};
    FontVariantPicker picker(inputs);
    EXPECT_EQ(picker.button()->itemTitles(), styles);
    EXPECT_EQ(picker.button()->titleOfSelectedItem(), styles[1]);
    for (const PopUpItem &item : picker.button()->items()) {
        ASSERT_TRUE(item.attributes) << item.title.toStdString();
        const QFontInfo info(item.attributes->font.qfont());
        EXPECT_EQ(info.styleName(), item.title);
        EXPECT_DOUBLE_EQ(item.attributes->font.pointSize(), 11);
    }
    Shown shown(&picker);
    chooseThroughMenu(*picker.button(), styles[2]);
    EXPECT_EQ(order, QStringList{styles[2] + QLatin1Char('/') + styles[2]});

    FontVariantPicker::Inputs unknown{QStringLiteral("No Such Family Qx"), ToolbarBinding<QString>::to(variant)};
    FontVariantPicker lonely(unknown);
    EXPECT_EQ(lonely.button()->itemTitles(), QStringList{QStringLiteral("Regular")});
    // These attributes are set by hand as a marker. Here the same inputs take them off again,
    // whereas ParagraphStylePicker leaves its menu as it is.
    lonely.button()->setAttributes(0, PopUpItemAttributes{Font::systemFont(20), Color(), 0});
    lonely.updateView(unknown);
    EXPECT_FALSE(lonely.button()->items()[0].attributes);
}
