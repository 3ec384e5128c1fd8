#pragma once

#include <QDialog>

#include <functional>

// A window-modal sheet around one content view of the transfer notifications. Escape or the
// window's close button runs `onDismiss` once; the presenter closes the sheet itself with
// `closeQuietly()`, which runs nothing. Main thread.
class TransferSheetDialog : public QDialog {
    Q_OBJECT
public:
    TransferSheetDialog(QWidget* content, std::function<void()> onDismiss,
                        QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    // Hides the sheet without reporting a dismissal.
    void closeQuietly();

public slots:
    void reject() override;

private:
    QWidget* m_content = nullptr;
    std::function<void()> m_onDismiss;
};
