#pragma once

#include <QStringList>
#include <QWidget>

// Plain text on at most `maxLines` lines of the width it is given: wrapped between words where it
// can, else inside a word, and cut with an ellipsis where it does not fit in the lines. Middle
// mode is for names: they fill each line, breaking at a space where one fits, and are cut in the
// middle, keeping their start and extension. The text is never read as markup. Main thread.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setMaxLines(int maxLines);
    // Where a line that does not fit is cut; in other than middle mode the last of several lines
    // is cut at its end.
    void setElideMode(Qt::TextElideMode mode);

    // `text` laid out in lines of at most `width` pixels, at most `maxLines` of them. O(length).
    static QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines,
                                   Qt::TextElideMode mode);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList lines(int width) const;

    QString m_text;
    int m_maxLines = 1;
    Qt::TextElideMode m_mode = Qt::ElideRight;
};
