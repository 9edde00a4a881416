#pragma once

#include "TovelText/Color.h"
#include "TovelText/Font.h"
#include "TovelText/ParagraphStyle.h"

#include <QImage>
#include <QMap>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <variant>

// Base of the objects that components hang on characters (a table row's geometry, a picture's
// source). Two values compare equal only when they are the same object.
class TextAttributeObject {
public:
    virtual ~TextAttributeObject();
};
using SharedAttributeObject = std::shared_ptr<const TextAttributeObject>;

// The value of one text attribute. A reader asks for the type it expects; a value of any other
// type reads as absent, as does the invalid (default) value.
class AttributeValue {
public:
    AttributeValue() = default;
    AttributeValue(bool value) : m_value(value) {}
    AttributeValue(int value) : m_value(double(value)) {}
    AttributeValue(double value) : m_value(value) {}
    AttributeValue(const QString &value) : m_value(value) {}
    AttributeValue(const char16_t *value) : m_value(QString::fromUtf16(value)) {}
    AttributeValue(const char *value) : m_value(QString::fromUtf8(value)) {}
    AttributeValue(const Color &value) : m_value(value) {}
    AttributeValue(const QColor &value) : m_value(Color(value)) {}
    AttributeValue(const Font &value) : m_value(value) {}
    AttributeValue(const ParagraphStyle &value) : m_value(value) {}
    AttributeValue(const QUrl &value) : m_value(value) {}
    AttributeValue(const QImage &value) : m_value(value) {}
    AttributeValue(SharedAttributeObject value) : m_value(std::move(value)) {}
    template<class T, class = std::enable_if_t<std::is_base_of_v<TextAttributeObject, T>>>
    AttributeValue(std::shared_ptr<T> value) : m_value(SharedAttributeObject(std::move(value))) {}

    bool isValid() const { return !std::holds_alternative<std::monostate>(m_value); }
    explicit operator bool() const { return isValid(); }

    // The value when it holds a T, else null. Numbers are doubles. Not on temporaries: the pointer
    // would dangle; use the typed accessors below on those.
    template<class T> const T *get() const & { return std::get_if<T>(&m_value); }
    template<class T> const T *get() const && = delete;
    std::optional<bool> boolean() const;
    std::optional<double> number() const;
    std::optional<QString> string() const;
    std::optional<Color> color() const;
    std::optional<Font> font() const;
    std::optional<ParagraphStyle> paragraphStyle() const;
    std::optional<QUrl> url() const;
    std::optional<QImage> image() const;
    // The shared object when it is a T.
    template<class T> std::shared_ptr<const T> object() const
    {
        const auto *shared = get<SharedAttributeObject>();
        return shared ? std::dynamic_pointer_cast<const T>(*shared) : nullptr;
    }

    friend bool operator==(const AttributeValue &a, const AttributeValue &b);

private:
    std::variant<std::monostate, bool, double, QString, Color, Font, ParagraphStyle, QUrl, QImage,
                 SharedAttributeObject>
        m_value;
};

// The attributes of one character: a key → value dictionary, ordered so that equal dictionaries
// compare cheaply.
using TextAttributes = QMap<QString, AttributeValue>;

// Whether a dictionary's key is `wanted`. Keys are nearly always copies of the key constants and
// share their characters, so where the characters lie settles most comparisons, and a differing
// last character most of the rest, before any characters are compared.
inline bool isAttributeKey(const QString &key, const QString &wanted)
{
    const qsizetype size = wanted.size();
    if (key.size() != size)
        return false;
    if (key.constData() == wanted.constData())
        return true;
    return size > 0 && key.constData()[size - 1] == wanted.constData()[size - 1] && key == wanted;
}

// The value under `key`, or null when absent. A dictionary holds a handful of keys, so a scan that
// compares lengths first beats the ordered search, each of whose steps orders two strings; for
// lookups made once per attribute run of a whole text.
inline const AttributeValue *findAttribute(const TextAttributes &attributes, const QString &key)
{
    for (auto it = attributes.cbegin(), end = attributes.cend(); it != end; ++it) {
        if (isAttributeKey(it.key(), key))
            return &it.value();
    }
    return nullptr;
}

// The standard keys every component understands.
namespace TextAttribute {
inline const QString font = QStringLiteral("font");
inline const QString foregroundColor = QStringLiteral("foregroundColor");
inline const QString backgroundColor = QStringLiteral("backgroundColor");
inline const QString paragraphStyle = QStringLiteral("paragraphStyle");
inline const QString link = QStringLiteral("link");
inline const QString underlineStyle = QStringLiteral("underlineStyle");
inline const QString underlineColor = QStringLiteral("underlineColor");
inline const QString strikethroughStyle = QStringLiteral("strikethroughStyle");
inline const QString strikethroughColor = QStringLiteral("strikethroughColor");
inline const QString kern = QStringLiteral("kern");
// On an attachment character (U+FFFC): the QImage drawn in its place, sitting on the baseline.
inline const QString attachment = QStringLiteral("attachment");
// Number, a Qt::CursorShape: the pointer over a link (in a view's link text attributes only).
inline const QString cursor = QStringLiteral("cursor");
} // namespace TextAttribute

// Underline and strike-through styles are bit sets stored as numbers: a line (single, thick,
// double) combined with a pattern.
namespace UnderlineStyle {
constexpr int none = 0;
constexpr int single = 0x01;
constexpr int thick = 0x02;
constexpr int doubleLine = 0x09;
constexpr int patternSolid = 0x000;
constexpr int patternDot = 0x100;
constexpr int patternDash = 0x200;
// A zig-zag line, drawn by the text system itself.
constexpr int patternWave = 0x800;
constexpr int byWord = 0x8000;
} // namespace UnderlineStyle

// The character that stands for an attachment.
constexpr char16_t attachmentCharacter = 0xFFFC;
