#pragma once

#include "Shared/WritingAids/WritingAidMark.h"
#include "TovelText/Color.h"
#include "TovelText/TextAttributes.h"

#include <QMetaType>
#include <memory>
#include <optional>

// A painted writing aid as a text-attribute value: the mark it stands for and, for a tint, its
// fill. Immutable and shared, so one box can sit on a run, a menu item and the hover card at once.
class WritingAidMarkBox final : public TextAttributeObject {
public:
    static std::shared_ptr<const WritingAidMarkBox> make(const WritingAidMark &mark,
                                                         const std::optional<Color> &colour = std::nullopt)
    {
        return std::shared_ptr<const WritingAidMarkBox>(new WritingAidMarkBox(mark, colour));
    }

    const WritingAidMark &mark() const { return m_mark; }
    const std::optional<Color> &colour() const { return m_colour; }

private:
    WritingAidMarkBox(const WritingAidMark &mark, const std::optional<Color> &colour) : m_mark(mark), m_colour(colour) {}

    const WritingAidMark m_mark;
    const std::optional<Color> m_colour;
};

using SharedWritingAidMarkBox = std::shared_ptr<const WritingAidMarkBox>;
Q_DECLARE_METATYPE(SharedWritingAidMarkBox)
