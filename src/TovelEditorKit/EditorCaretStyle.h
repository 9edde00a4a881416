#pragma once

#include <QList>
#include <QString>

#include <optional>

// The look of the editor's caret: its shape, its weight and how it blinks.
struct EditorCaretStyle {
    class Shape {
    public:
        enum Case : quint8 { bar, block, underline };
        constexpr Shape(Case value = bar) : m_case(value) {}
        constexpr operator Case() const { return m_case; }
        static QList<Shape> allCases() { return {bar, block, underline}; }
        static std::optional<Shape> fromRawValue(const QString &rawValue);
        QString rawValue() const;
        QString label() const;

    private:
        Case m_case;
    };

    class Weight {
    public:
        enum Case : quint8 { thin, regular, thick };
        constexpr Weight(Case value = regular) : m_case(value) {}
        constexpr operator Case() const { return m_case; }
        static QList<Weight> allCases() { return {thin, regular, thick}; }
        static std::optional<Weight> fromRawValue(const QString &rawValue);
        QString rawValue() const;
        QString label() const;
        // In points.
        qreal width() const;

    private:
        Case m_case;
    };

    class Blink {
    public:
        enum Case : quint8 { standard, off, smooth };
        constexpr Blink(Case value = standard) : m_case(value) {}
        constexpr operator Case() const { return m_case; }
        static QList<Blink> allCases() { return {standard, off, smooth}; }
        static std::optional<Blink> fromRawValue(const QString &rawValue);
        QString rawValue() const;
        QString label() const;

    private:
        Case m_case;
    };

    Shape shape = Shape::bar;
    Weight weight = Weight::regular;
    Blink blink = Blink::standard;

    friend bool operator==(const EditorCaretStyle &a, const EditorCaretStyle &b)
    {
        return a.shape == b.shape && a.weight == b.weight && a.blink == b.blink;
    }
};
