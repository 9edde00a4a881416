#pragma once

#include "Shared/UIComponents/ToolbarBinding.h"

#include <QComboBox>
#include <QWidget>

#include <functional>

// The field of the font-size picker: an editable combo box that draws no background and centres
// its text.
class FontSizeComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit FontSizeComboBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A small font-size field with thirteen standard sizes that accepts a typed size from 1 to 999
// points in half-point steps. A committed size is written to the binding, then reported.
class FontSizePicker : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ToolbarBinding<double> fontSize{};
        std::function<void(double)> onSizeChange{};
        qreal width = 60;
    };

    static constexpr int fieldHeight = 21;
    static const QList<int> &standardSizes();

    explicit FontSizePicker(Inputs inputs, QWidget *parent = nullptr);

    // Shows the bound size unless the user is typing in the field.
    void updateView(const Inputs &inputs);
    FontSizeComboBox *comboBox() const { return m_combo; }

    // The whole points of a size, as the field shows them; "—" for a size with no whole part
    // that fits an integer.
    static QString integerText(double size);

private:
    void comboAction();
    void selectionDidChange(int index);
    void applyValue();
    void commitSize(double size);
    bool isEditing() const;

    Inputs m_parent;
    FontSizeComboBox *m_combo;
    bool m_isUpdating = false;
    bool m_edited = false;
};
