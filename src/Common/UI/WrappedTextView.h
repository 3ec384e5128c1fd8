#pragma once

#include <QTextEdit>

// Plain text that reads and selects like a word-wrapped label, for values that may hold a word
// wider than their column (a path, a long name, a link target): lines break between words where
// they can and inside a word where one does not fit, so the text never widens its column; its
// height follows its lines at the width it is given. What a user copies is the text itself, as
// plain text. It draws in its parent's text colour on its parent's background and is never
// edited. Main thread only.
class WrappedTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit WrappedTextView(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text);
    // How each line sits in the width, as a label's alignment (left by default).
    void setTextAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    // The height of all lines at `width`. O(length).
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void followTextColor();
};
