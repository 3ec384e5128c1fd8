#include "Common/UI/RenameTextField.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int kFrameWidth = 1;

} // namespace

RenameTextField::RenameTextField(const QString& text, bool selectExtensionExclusive,
                                 Callbacks callbacks, QWidget* parent)
    : QLineEdit(text, parent)
    , m_selectExtensionExclusive(selectExtensionExclusive)
    , m_callbacks(std::move(callbacks))
{
    // The style's frame needs more height than a row has; the field draws its own.
    setFrame(false);
    setTextMargins(kFrameWidth + 1, 0, kFrameWidth + 1, 0);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& edited) {
        if (m_callbacks.onTextChanged)
            m_callbacks.onTextChanged(edited);
    });
    QTimer::singleShot(0, this, [this] {
        if (!window() || !isVisible())
            return;
        setFocus(Qt::OtherFocusReason);
        const auto [start, length] =
            initialSelection(QLineEdit::text(), m_selectExtensionExclusive);
        setSelection(start, length);
    });
}

void RenameTextField::setBoundText(const QString& text)
{
    if (QLineEdit::text() != text)
        setText(text);
}

std::pair<int, int> RenameTextField::initialSelection(const QString& name, bool exclusive)
{
    if (exclusive) {
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot > 0)
            return {0, int(dot)};
    }
    return {0, int(name.size())};
}

bool RenameTextField::event(QEvent* event)
{
    // Escape must cancel the rename before any window shortcut or dialog sees it.
    if (event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void RenameTextField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        finish(m_callbacks.onCancel);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finish(m_callbacks.onCommit);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void RenameTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A field that is being taken down reports nothing; one still on screen confirms the name.
    // Focus lost to another window or to a popup comes back when the user returns, so a half-typed
    // name is not saved then.
    if (!parentWidget() || !isVisible())
        return;
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    finish(m_callbacks.onCommit);
}

void RenameTextField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), kFrameWidth));
    painter.setBrush(Qt::NoBrush);
    const double inset = kFrameWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 3, 3);
}

void RenameTextField::finish(const std::function<void()>& outcome)
{
    if (m_didFinish)
        return;
    m_didFinish = true;
    if (outcome)
        outcome();
}
