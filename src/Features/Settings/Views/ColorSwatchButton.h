#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

// One preset of a colour row in the Appearance settings: a 26-point disc in the preset's colour,
// or, for "system", a placeholder (the control background with a faint ring and a dotted-circle
// or "A" mark; the accent colour with a white dotted circle in the focus-colour row); a 2-point
// ring 3 points outside the disc marks the stored choice. Main thread.
class ColorSwatchButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Face { placeholder, focus };
    enum class Symbol { dottedCircle, textFormat };

    ColorSwatchButton(std::optional<QColor> color, Face face, Symbol symbol,
                      QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Whether this preset is the stored value; a click never changes it, the stored value does.
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_color;
    Face m_face;
    Symbol m_symbol;
    bool m_selected = false;
};
