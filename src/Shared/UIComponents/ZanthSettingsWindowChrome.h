#pragma once

#include <QPointer>
#include <QWidget>

// Placed behind the settings window's content, it prepares that window once it has one: content
// under the title bar, a transparent title bar without title, and, for the floating sidebar where
// that presentation is available, one empty toolbar that gives the window its taller top area.
//
// The window manager draws the title bar here, so the title-bar requests are recorded as window
// properties ("zanthFullSizeContentView", "zanthTitlebarTransparent", "zanthTitleHidden") for the
// shell to act on; the title bar itself is left alone.
class ZanthSettingsWindowChrome : public QWidget {
public:
    explicit ZanthSettingsWindowChrome(bool floatingSidebar, QWidget *parent = nullptr);

    bool floatingSidebar() const { return m_floatingSidebar; }
    // Takes the new value and prepares the window again, later on the event loop.
    void setFloatingSidebar(bool floatingSidebar);

    // Idempotent; a null window is ignored. The toolbar is added once, recognised by its name.
    static void apply(QWidget *window, bool floatingSidebar);
    static constexpr const char *toolbarName = "zanth.settings.floatingSidebar";

    QSize sizeHint() const override { return QSize(0, 0); }

protected:
    bool event(QEvent *event) override;

private:
    // Deferred, because the bridge is usually not in its window yet when made or updated.
    void scheduleApply();

    bool m_floatingSidebar;
};
