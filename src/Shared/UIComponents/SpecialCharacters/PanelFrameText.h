#pragma once

#include <QRect>
#include <QString>
#include <optional>

// A window frame as text, "{{x, y}, {w, h}}", the form window frames are kept in the preferences.
namespace PanelFrameText {

QString text(const QRect &frame);
// Four numbers in that shape (fractions are rounded); nothing for anything else or an empty size.
std::optional<QRect> parse(const QString &text);

} // namespace PanelFrameText
