#include "Common/UI/TableFirstResponderBridge.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace {

bool isTextEditor(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

} // namespace

TableFirstResponderBridge::TableFirstResponderBridge(QObject* parent)
    : QObject(parent)
{
}

void TableFirstResponderBridge::setTableView(QAbstractItemView* table)
{
    m_tableView = table;
}

void TableFirstResponderBridge::resignFocus()
{
    if (m_tableView && m_tableView->window() && m_tableView->hasFocus())
        m_tableView->clearFocus();
}

void TableFirstResponderBridge::observeWindowIfNeeded()
{
    if (m_observing || !m_tableView)
        return;
    m_observing = true;
    // Focus settles after the event that moved it; look once it has.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        QTimer::singleShot(0, this, &TableFirstResponderBridge::enforceFocusIfNeeded);
    });
}

void TableFirstResponderBridge::enforceFocusIfNeeded()
{
    QAbstractItemView* table = m_tableView;
    if (!m_shouldEnforceFocus || !table || !table->isVisible())
        return;
    QWidget* window = table->window();
    if (!window || !window->isActiveWindow())
        return;
    QWidget* responder = window->focusWidget();
    if (responder && !responder->hasFocus())
        responder = nullptr;
    if (responder) {
        if (m_hasLastChecked && responder == m_lastCheckedResponder)
            return;
        m_lastCheckedResponder = responder;
        m_hasLastChecked = true;
        if (responder == table || isTextEditor(responder)
            || qobject_cast<QAbstractItemView*>(responder))
            return;
        table->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_hasLastChecked) {
        m_lastCheckedResponder = nullptr;
        m_hasLastChecked = false;
        table->setFocus(Qt::OtherFocusReason);
    }
}
