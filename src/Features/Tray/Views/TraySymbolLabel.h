#pragma once

#include <QLabel>
#include <QString>

// A label showing one symbol of the app's symbol table at `pixelSize`, in a frame `frameWidth`
// wide (0: no fixed width). A symbol the icon theme and the style both lack shows `fallbackText`
// instead, so a row never loses its mark. Main thread.
class TraySymbolLabel : public QLabel {
    Q_OBJECT
public:
    TraySymbolLabel(const QString& symbol, int pixelSize, int frameWidth,
                       const QString& fallbackText = {}, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    // Turns the symbol by `degrees` clockwise about its centre (the disclosure chevron).
    void setRotation(int degrees);
    int rotation() const { return m_rotation; }

private:
    void render();

    QString m_symbol;
    int m_pixelSize;
    QString m_fallbackText;
    int m_rotation = 0;
};
