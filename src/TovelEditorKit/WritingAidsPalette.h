#pragma once

#include "Shared/WritingAids/SentenceBand.h"
#include "Shared/WritingAids/WritingAidCategory.h"
#include "TovelText/Color.h"

#include <QMap>
#include <optional>

// The colours the writing aids paint with, made from the page they sit on.
struct WritingAidsPalette {
    // Strike-through of words that can go; stands in for every missing entry below.
    Color removable;
    QMap<WritingAidCategory, Color> underline;
    QMap<SentenceBand, Color> tint;

    // Dynamic colours resolve for `appearance` when given, else for the current drawing appearance.
    static WritingAidsPalette make(const Color &page, const Color &ink, const Color &accent, const Color &quiet,
                                   std::optional<Appearance> appearance = std::nullopt);
    static WritingAidsPalette make(const Color &page, const Color &ink, const Color &accent, const Color &quiet, bool dark)
    {
        return make(page, ink, accent, quiet, dark ? Appearance::dark : Appearance::light);
    }
    // From the system's text background, label, accent and tertiary label; built once.
    static const WritingAidsPalette &standard();

    Color underlineColour(WritingAidCategory category) const { return underline.value(category, removable); }

    friend bool operator==(const WritingAidsPalette &, const WritingAidsPalette &) = default;
};

// `from` moved `fraction` of the way towards `to`, component by component in sRGB; nothing when
// either colour has no sRGB form.
std::optional<Color> blendedSrgb(const Color &from, const Color &to, qreal fraction);
