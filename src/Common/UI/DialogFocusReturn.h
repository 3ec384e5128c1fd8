#pragma once

#include <functional>

class QDialog;
class QWidget;

// Gives keyboard focus back once a dialog over a window has closed: to the widget of that window
// that had it when the dialog opened, or, when that widget is gone or hidden by then, to what
// `fallback` names. A window manager or compositor that does not reactivate a dialog's parent
// would otherwise leave the window with no focused widget, and its keys would act nowhere until
// a click. Nothing moves while another modal dialog is up. Main thread only.
namespace DialogFocusReturn {

// Call before the dialog opens; the dialog's parent widget bounds the watch.
void install(QDialog& dialog, std::function<QWidget*()> fallback = {});

} // namespace DialogFocusReturn
