#pragma once

#include "TovelEditorKit/EditorFace.h"

#include <QStringList>
#include <optional>

// A built-in face with the custom family the user may have named instead. The family counts only
// while it is installed; until then, and when it goes away, the face stands in.
class EditorTypeface {
public:
    explicit EditorTypeface(EditorFace face = EditorFace::sans, const std::optional<QString> &family = std::nullopt);

    EditorFace face() const { return m_face; }
    // The stored family, trimmed; none when blank.
    const std::optional<QString> &family() const { return m_family; }

    std::optional<QString> installedFamily() const;
    bool isCustom() const { return installedFamily().has_value(); }
    QString label() const;
    // The custom family's regular member at the size, else the face's font.
    Font font(qreal size) const;
    // The bold font headings are set in; none when headings keep the highlighter's own fonts.
    std::optional<Font> headingFont(qreal size) const;
    bool typesetsHeadingsInFace() const;
    FontDesign systemDesign() const;

    // A family is installed when the font database lists at least one member (style) for it.
    static bool isInstalled(const QString &family);
    // The regular member of an installed family at the size; none when it is not installed.
    static std::optional<Font> font(const QString &family, qreal size);
    // The installed families to offer: hidden ones (a leading full stop) dropped, sorted without
    // regard to case, stably.
    static QStringList availableFamilies();
    static QStringList availableFamilies(const QStringList &installed);
    // Installing a family on request is not something this platform offers; it does nothing.
    static void requestInstalledFamily(const std::optional<QString> &family);

    friend bool operator==(const EditorTypeface &a, const EditorTypeface &b)
    {
        return a.m_face == b.m_face && a.m_family == b.m_family;
    }

private:
    EditorFace m_face;
    std::optional<QString> m_family;
};
