/*
 * Checks how a stored font choice becomes a usable font, and how font metrics then size the caret
 * and the lines. A raw string resolves to a built-in face, an installed custom family may override
 * that face, and the result is compared through QFontInfo where the font really matched matters.
 * Fallbacks are tested with injected lookups, so they don't depend on what other tests have
 * registered. The bundled-face tests need the font files beside the test binary, and two of the
 * typeface tests need DejaVu Serif installed.
 */
#include "TovelEditorKit/CaretMetrics.h"
#include "TovelEditorKit/EditorFace.h"
#include "TovelEditorKit/EditorTypeface.h"
#include "TovelEditorKit/ReadingMeasure.h"
#include "TovelCore/Support/CustomFontPreference.h"
#include "TovelText/LayoutManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString bundledFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/HalvoZanth_Tovel.bundle/Fonts");
}

// A lookup that knows only the given PostScript names, each as a font of the given family.
FontRegistry::Lookup knowing(const QHash<QString, QString> &families)
{
    // The hash is captured by value, so the lookup stays usable after the temporary passed to
    // knowing() is gone. An unknown name gives nullopt, which sends a face on to its next
    // candidate.
    return [families](const QString &name, qreal size) -> std::optional<Font> {
        if (!families.contains(name))
            return std::nullopt;
        return Font(families.value(name), size);
    };
}

const FontRegistry::Lookup nothingRegistered = knowing({});

Font monospaced(qreal size)
{
    return SystemFonts::font(size, QFont::Normal, FontDesign::monospaced);
}

} // namespace

TEST(EditorFace, StoredValuesAreCaseSensitiveRawValues)
{
    // Matching is exact: "Serif" and "monosans" differ from real raw values only in case, yet they
    // end up as sans, just like a missing or an empty value.
    const std::pair<std::optional<QString>, EditorFace> cases[] = {
        {std::nullopt, EditorFace::sans},       {QString(), EditorFace::sans},
        {"Sans", EditorFace::sans},             {"Serif", EditorFace::sans},
        {"monosans", EditorFace::sans},         {"serif", EditorFace::serif},
        {"monoSans", EditorFace::monoSans},     {"monoSerif", EditorFace::monoSerif},
        {"duo", EditorFace::duo},
    };
    for (const auto &[raw, face] : cases)
        EXPECT_EQ(EditorFace::stored(raw), face) << raw.value_or("(none)").toStdString();
    // fromRawValue() reports an unknown string as nullopt, whereas stored() turns it into sans.
    EXPECT_FALSE(EditorFace::fromRawValue(QStringLiteral("Duo")).has_value());
    for (EditorFace face : EditorFace::allCases())
        EXPECT_EQ(EditorFace::fromRawValue(face.rawValue()), face);

    EXPECT_EQ(EditorFace(EditorFace::sans).caption(), QStringLiteral("Inter, the system face."));
    EXPECT_EQ(EditorFace(EditorFace::serif).caption(), QStringLiteral("Noto Serif, the system serif."));
}

TEST(EditorFace, UnregisteredBundledFacesFallBackToSystemFaces)
{
    // The lookup answers nullopt for any name, so these are the last-resort fonts. Duo drops to
    // the proportional system face, not to the monospaced one the two mono faces share.
    EXPECT_EQ(EditorFace(EditorFace::sans).font(15, nothingRegistered), Font::systemFont(15));
    EXPECT_EQ(EditorFace(EditorFace::serif).font(15, nothingRegistered),
              SystemFonts::font(15, QFont::Normal, FontDesign::serif));
    EXPECT_EQ(EditorFace(EditorFace::monoSans).font(15, nothingRegistered), monospaced(15));
    EXPECT_EQ(EditorFace(EditorFace::monoSerif).font(15, nothingRegistered), monospaced(15));
    EXPECT_EQ(EditorFace(EditorFace::duo).font(17, nothingRegistered), Font::systemFont(17));

    // Courier stands in for Courier Prime where it is installed.
    const auto courier = knowing({{"Courier", "Courier Stand-in"}});
    EXPECT_EQ(EditorFace(EditorFace::monoSerif).font(15, courier).family(), QStringLiteral("Courier Stand-in"));
    // The shipped file's own name answers for the face's name; Courier comes only after it.
    const auto prime = knowing({{"Courier", "Courier Stand-in"}, {"CourierPrime-Regular", "Prime"}});
    EXPECT_EQ(EditorFace(EditorFace::monoSerif).font(15, prime).family(), QStringLiteral("Prime"));
}

TEST(EditorFace, RegisteredBundledFacesAndTheirHeadings)
{
    // An ASSERT, because the family checks below mean nothing without the files.
    ASSERT_TRUE(EditorFace::registerFonts(bundledFolder())) << "the build copies the bundled fonts beside the tests";
    const std::pair<EditorFace, const char *> faces[] = {
        {EditorFace::monoSans, "iA Writer Mono S"},
        {EditorFace::monoSerif, "Courier Prime"},
        {EditorFace::duo, "iA Writer Duo S"},
    };
    for (const auto &[face, family] : faces) {
        const Font font = face.font(15);
        // QFontInfo describes the font Qt actually matched, not merely the one asked for, so a
        // silent substitution fails here.
        EXPECT_EQ(QFontInfo(font.qfont()).family(), QString::fromLatin1(family)) << family;
        EXPECT_FALSE(QFontInfo(font.qfont()).bold()) << family;
    }

    for (EditorFace face : EditorFace::allCases()) {
        const std::optional<Font> heading = face.headingFont(20);
        // A heading font exists exactly when the face says it sets its own headings, so callers
        // have to handle nullopt for the other faces.
        EXPECT_EQ(heading.has_value(), face.typesetsHeadingsInFace()) << face.rawValue().toStdString();
        if (heading) {
            EXPECT_EQ(QFontInfo(heading->qfont()).family(), QFontInfo(face.font(20).qfont()).family());
            EXPECT_EQ(QFontInfo(heading->qfont()).styleName(), QStringLiteral("Bold"));
        }
    }
    // registerFonts() tells whether the folder holds usable files, so repeating it still gives
    // true. registerFile() differs: it gives false for a file that is already registered.
    EXPECT_TRUE(EditorFace::registerFonts(bundledFolder())) << "registering again still finds the files";
}

TEST(EditorFace, RegisteringAFolderTakesTrueTypeFilesInAnyCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("upper") && QDir(dir.path()).mkpath("otf") && QDir(dir.path()).mkpath("empty"));
    ASSERT_TRUE(QFile::copy(bundledFolder() + "/ia-writer-duo-700-italic.ttf", dir.filePath("upper/DUO.TTF")));
    // The copy has to be asserted: if it failed, the folder would be empty and the expected false
    // below would come out for the wrong reason.
    ASSERT_TRUE(QFile::copy(bundledFolder() + "/ia-writer-duo-700-italic.ttf", dir.filePath("otf/duo.otf")));

    // Has to run before the registerFile() check, which expects false because this pass has
    // already taken the same path.
    EXPECT_TRUE(EditorFace::registerFonts(dir.filePath("upper")));
    EXPECT_FALSE(FontRegistry::registerFile(dir.filePath("upper/DUO.TTF"))) << "already registered";
    // The bytes are those of a valid TrueType font, so it is the .otf name alone that leaves this
    // folder with nothing to register.
    EXPECT_FALSE(EditorFace::registerFonts(dir.filePath("otf")));
    EXPECT_FALSE(EditorFace::registerFonts(dir.filePath("empty")));
    EXPECT_FALSE(EditorFace::registerFonts(dir.filePath("missing")));
}

TEST(EditorTypeface, BlankOrUninstalledFamiliesAreNoCustomFamily)
{
    for (const std::optional<QString> &family :
         {std::optional<QString>(), std::optional<QString>(""), std::optional<QString>(" \n\t"),
          std::optional<QString>("No Such Family Anywhere")}) {
        // With monoSans as the base, a mistaken fall back to sans would show up in the label and
        // in the system design.
        const EditorTypeface typeface(EditorFace::monoSans, family);
        EXPECT_FALSE(typeface.isCustom()) << family.value_or("(none)").toStdString();
        EXPECT_EQ(typeface.label(), QStringLiteral("Mono sans"));
        EXPECT_EQ(typeface.font(15), EditorFace(EditorFace::monoSans).font(15));
        EXPECT_EQ(typeface.systemDesign(), FontDesign::monospaced);
        EXPECT_TRUE(typeface.typesetsHeadingsInFace());
    }
    EXPECT_FALSE(EditorTypeface(EditorFace::duo).headingFont(15).has_value());
    // A blank name is normalised to nullopt, so family() doesn't return an empty or whitespace
    // string.
    EXPECT_EQ(EditorTypeface(EditorFace::sans, QStringLiteral("  ")).family(), std::nullopt);
    EXPECT_FALSE(EditorTypeface::font(QStringLiteral("No Such Family Anywhere"), 15).has_value());
}

TEST(EditorTypeface, InstalledCustomFamilySetsTextAndHeadings)
{
    // The surrounding whitespace must be trimmed before the family is looked up, or the installed
    // family wouldn't be found.
    const EditorTypeface typeface(EditorFace::sans, QStringLiteral("  DejaVu Serif\n"));
    EXPECT_EQ(typeface.family(), QStringLiteral("DejaVu Serif"));
    ASSERT_TRUE(typeface.isCustom());
    EXPECT_EQ(typeface.label(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(typeface.typesetsHeadingsInFace()) << "even for sans";
    // A custom family replaces the face's design as well as its font.
    EXPECT_EQ(typeface.systemDesign(), FontDesign::standard);
    EXPECT_EQ(QFontInfo(typeface.font(15).qfont()).family(), QStringLiteral("DejaVu Serif"));

    const std::optional<Font> heading = typeface.headingFont(15);
    ASSERT_TRUE(heading.has_value());
    EXPECT_EQ(QFontInfo(heading->qfont()).family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(QFontInfo(heading->qfont()).styleName(), QStringLiteral("Bold"));
}

TEST(EditorTypeface, AvailableFamiliesDropHiddenOnesAndIgnoreCase)
{
    // The order ignores case: a plain code-point sort would put "Banana" and "Zilla" before
    // "apple". Names starting with a dot are dropped, even the lone ".".
    EXPECT_EQ(EditorTypeface::availableFamilies({"Zilla", ".Hidden Face", "apple", "Banana", ".", "avocado"}),
              (QStringList{"apple", "avocado", "Banana", "Zilla"}));
    // Without an argument the installed families are listed, and the same dot rule applies to
    // them.
    const QStringList installed = EditorTypeface::availableFamilies();
    EXPECT_TRUE(installed.contains(QStringLiteral("DejaVu Serif")));
    for (const QString &family : installed)
        EXPECT_FALSE(family.startsWith('.')) << family.toStdString();
}

TEST(CustomFontPreference, NormalisesAndFiltersTheStoredName)
{
    EXPECT_EQ(CustomFontPreference::stored(QStringLiteral(" Fira \n")), QStringLiteral("Fira"));
    // The no-break space counts as whitespace, so this name is blank once trimmed.
    EXPECT_EQ(CustomFontPreference::stored(QStringLiteral(" \u00a0\n")), std::nullopt);
    EXPECT_EQ(CustomFontPreference::stored(std::nullopt), std::nullopt);
    const auto onlyFira = [](const QString &name) { return name == QLatin1String("Fira"); };
    // The predicate compares exactly, so "\tFira" can pass only if it is trimmed before the
    // predicate sees it.
    EXPECT_EQ(CustomFontPreference::effective(QStringLiteral("\tFira"), onlyFira), QStringLiteral("Fira"));
    EXPECT_EQ(CustomFontPreference::effective(QStringLiteral("Other"), onlyFira), std::nullopt);
    // A true flag suppresses even a valid name, while false lets it through.
    EXPECT_EQ(CustomFontPreference::reading(QStringLiteral("Fira"), true), std::nullopt);
    EXPECT_EQ(CustomFontPreference::reading(QStringLiteral("Fira"), false), QStringLiteral("Fira"));
}

TEST(CaretMetrics, TallestAscenderAndLowestDescenderOfTheRange)
{
    const Font small = Font::systemFont(12);
    const Font large = SystemFonts::font(24, QFont::Normal, FontDesign::serif);
    // Seventeen characters: the small font covers 0 to 5, the large one 6 to 10, and the rest from
    // 11 on carries no font attribute.
    AttributedString storage(QStringLiteral("small LARGE plain"));
    storage.addAttribute(TextAttribute::font, small, {0, 6});
    storage.addAttribute(TextAttribute::font, large, {6, 5});

    const std::optional<CaretMetrics::Line> mixed = CaretMetrics::line({0, 11}, storage, small);
    ASSERT_TRUE(mixed.has_value());
    EXPECT_DOUBLE_EQ(mixed->ascender, large.ascender());
    // Descenders are negative below the baseline, so the minimum is the deepest one and
    // subtracting it adds to the height.
    EXPECT_DOUBLE_EQ(mixed->height, large.ascender() - std::min(small.descender(), large.descender()));

    // Characters without a font count as the fallback; a range reaching past the end is clipped.
    const Font fallback = Font::systemFont(30);
    // Clipped to the text's 17 characters, {12, 100} covers 12 to 16, the word "plain".
    const std::optional<CaretMetrics::Line> plain = CaretMetrics::line({12, 100}, storage, fallback);
    ASSERT_TRUE(plain.has_value());
    EXPECT_DOUBLE_EQ(plain->ascender, fallback.ascender());
    EXPECT_DOUBLE_EQ(plain->height, fallback.ascender() - fallback.descender());

    // No line results when nothing is left to measure: a start exactly at the end (17), a start
    // past it (40), or an empty range inside the text.
    for (TextRange beyond : {TextRange{17, 4}, TextRange{40, 2}, TextRange{3, 0}})
        EXPECT_FALSE(CaretMetrics::line(beyond, storage, small).has_value()) << beyond.location;
}

TEST(ReadingMeasure, LineSpacingIsWholeAndNeverNegative)
{
    const Font font = Font::systemFont(15);
    EXPECT_DOUBLE_EQ(ReadingMeasure::naturalLineHeight(font), LayoutManager().defaultLineHeightForFont(font));
    // The expected value has no clamp at zero, so this check relies on the default ratio giving
    // more than the natural height at 15 points.
    EXPECT_DOUBLE_EQ(ReadingMeasure::lineSpacing(font),
                     std::round(15 * ReadingMeasure::lineHeightRatio - ReadingMeasure::naturalLineHeight(font)));
    for (qreal ratio : {0.0, 0.5, 1.0, 1.6, 2.5})
        for (qreal size : {9.0, 15.0, 40.0}) {
            // A ratio of 0 makes the wanted height 0, so subtracting the natural line height goes
            // negative. The result must then be held at zero.
            const qreal spacing = ReadingMeasure::lineSpacing(Font::systemFont(size), ratio);
            EXPECT_GE(spacing, 0) << ratio << " at " << size;
            EXPECT_EQ(spacing, std::round(spacing));
        }
}
