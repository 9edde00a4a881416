/*
 * Reads attribute values out as optional copies and decides when two values are equal. Because the
 * typed accessors copy, they also work on a temporary value, where the pointer lookup is deleted.
 */
#include "TovelText/TextAttributes.h"

TextAttributeObject::~TextAttributeObject() = default;

namespace {
template<class T> std::optional<T> held(const T *value)
{
    return value ? std::optional<T>(*value) : std::nullopt;
}
} // namespace

std::optional<bool> AttributeValue::boolean() const { return held(get<bool>()); }
std::optional<double> AttributeValue::number() const { return held(get<double>()); }
std::optional<QString> AttributeValue::string() const { return held(get<QString>()); }
std::optional<Color> AttributeValue::color() const { return held(get<Color>()); }
std::optional<Font> AttributeValue::font() const { return held(get<Font>()); }
std::optional<ParagraphStyle> AttributeValue::paragraphStyle() const { return held(get<ParagraphStyle>()); }
std::optional<QUrl> AttributeValue::url() const { return held(get<QUrl>()); }
std::optional<QImage> AttributeValue::image() const { return held(get<QImage>()); }

bool operator==(const AttributeValue &a, const AttributeValue &b)
{
    // Values of different types are never equal: 1 is held as a double and true as a bool, so the
    // two differ. The check also makes the picture lookup in `b` below non-null.
    if (a.m_value.index() != b.m_value.index())
        return false;
    // Pictures are the same value when they share their pixels; comparing the pixels would make
    // every run merge slow.
    if (const auto *image = a.get<QImage>())
        return image->cacheKey() == b.get<QImage>()->cacheKey();
    return a.m_value == b.m_value;
}
