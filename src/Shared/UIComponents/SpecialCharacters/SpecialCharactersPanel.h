#pragma once

#include <QString>
#include <QWidget>

class Preferences;
class QScreen;

// The floating window of the palette: stays on top beside the document window, shows without
// taking the activation, and takes the keyboard only while a field inside asks for it. Closing
// hides it; it hides while the application is inactive and comes back with it.
class SpecialCharactersPanel : public QWidget {
    Q_OBJECT
public:
    static inline const QString frameAutosaveName = QStringLiteral("SpecialCharactersPanel");
    static constexpr QSize initialSize{300, 380};
    static constexpr QSize minimumContentSize{240, 260};
    static constexpr int placementInset = 24;

    explicit SpecialCharactersPanel(const QString &title, QWidget *parent = nullptr);

    // While true the panel can become the active window (its add field is being edited).
    void setAcceptsFocus(bool accepts);
    bool acceptsFocus() const { return m_acceptsFocus; }

    // Takes the frame saved under `frameAutosaveName`; false when none is saved (or readable).
    bool restoreFrame(Preferences &defaults);
    // The first placement: the outer frame 300 x 380, its top-right corner inset from the
    // top-right corner of the screen's available area.
    void placeOn(QScreen *screen);
    // Saves the frame after every move and resize from now on.
    void autosaveFrame(Preferences &defaults);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void saveFrame();
    void applicationStateChanged(Qt::ApplicationState state);
    // The window system places windows itself on Wayland and never tells a client where.
    static bool positionsAreKnown();

    Preferences *m_autosave = nullptr;
    bool m_acceptsFocus = false;
    bool m_hiddenWithApplication = false;
    // A placement asked for before the frame's decoration size was known: corrected once shown.
    std::optional<QRect> m_pendingFrame;
};
