#pragma once

#include "TovelEditorKit/EditorFace.h"

#include <QList>
#include <QWidget>

class Preferences;
class ZanthSettingsTile;

// The sample inside a face tile: "Aa" in the face, as the editor would set it with the feature
// switches stored for it, on a small page.
class FaceSample : public QWidget {
    Q_OBJECT
public:
    FaceSample(EditorFace face, Preferences &defaults, QWidget *parent = nullptr);

    EditorFace face() const { return m_face; }
    QSize sizeHint() const override { return QSize(84, 52); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    EditorFace m_face;
    Preferences &m_defaults;
};

// A titled row of one tile per editor face. The selection is a face's raw value; any other value
// (the empty string among them) lights no tile.
class FaceTiles : public QWidget {
    Q_OBJECT
public:
    FaceTiles(const QString &title, const QString &selection, Preferences &defaults, QWidget *parent = nullptr);

    QString selection() const { return m_selection; }
    // From the owner; no signal.
    void setSelection(const QString &selection);
    QList<ZanthSettingsTile *> tiles() const { return m_tiles; }

signals:
    // A tile clicked by the user: its face's raw value.
    void picked(const QString &rawValue);

private:
    QString m_selection;
    QList<ZanthSettingsTile *> m_tiles;
};
