#pragma once

#include "Features/RemoteBrowser/ViewModels/RemoteConnectionForm.h"
#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"

#include "Domain/Models/RemoteConnection.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class ModelContext;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The editor of a saved remote connection, as a window-modal sheet: in `create` mode it adds a
// new record; in `editAndConnect` mode it saves the edited record and can hand it to `onConnect`
// at once. The rows follow the chosen protocol (SFTP, FTP, FTP+TLS, Amazon S3); an edited SFTP
// connection shows its pinned SSH host key and lets the user forget it. Nothing is written before
// a footer button is pressed. Main thread only.
class RemoteConnectionSheet : public QDialog {
    Q_OBJECT
public:
    enum class Mode { create, editAndConnect };

    struct Services {
        // The stored secret of an account (KeychainHelper::load).
        std::function<QFuture<std::optional<QString>>(const QString& account)> loadSecret;
        std::shared_ptr<HostKeyStore> hostKeys; // HostKeyStore::shared() when empty
    };

    // `connection` is the edited record in `editAndConnect` mode and ignored in `create` mode.
    RemoteConnectionSheet(Mode mode, RemoteConnection* connection, ModelContext& context,
                          std::function<void(RemoteConnection&)> onConnect = {});
    RemoteConnectionSheet(Mode mode, RemoteConnection* connection, ModelContext& context,
                          std::function<void(RemoteConnection&)> onConnect, Services services,
                          QWidget* parent = nullptr);

    const RemoteConnectionForm& form() const { return m_form; }
    // The record a successful add made.
    RemoteConnection* createdConnection() const { return m_created; }

    // For tests.
    QComboBox* protocolPicker() const { return m_protocol; }
    QLineEdit* field(const QString& objectName) const;
    QPushButton* primaryButton() const { return m_primary; }
    QPushButton* saveButton() const { return m_save; }
    QGroupBox* hostKeySection() const { return m_hostKeySection; }
    QLabel* fingerprintLabel() const { return m_fingerprint; }
    QPushButton* resetHostKeyButton() const { return m_resetHostKey; }

private:
    void buildRows();
    void readRows();
    void refresh();
    void addConnection();
    void saveEdits(bool thenConnect);
    void forgetHostKey();

    Mode m_mode;
    QPointer<RemoteConnection> m_connection;
    ModelContext& m_context;
    std::function<void(RemoteConnection&)> m_onConnect;
    Services m_services;
    RemoteConnectionForm m_form;
    // The folders as saved, whose bytes the rows keep where the user leaves them.
    QString m_savedRemotePath;
    QString m_savedLocalPath;
    RemoteConnection* m_created = nullptr;
    std::optional<HostKeyStore::PinnedKey> m_pinnedHostKey;
    bool m_hostKeyResetDone = false;
    bool m_refreshing = false;

    QLabel* m_icon = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_protocol = nullptr;
    QFormLayout* m_required = nullptr;
    QFormLayout* m_optional = nullptr;
    QGroupBox* m_requiredBox = nullptr;
    QGroupBox* m_optionalBox = nullptr;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_s3Region = nullptr;
    QLineEdit* m_s3Bucket = nullptr;
    QLineEdit* m_s3Endpoint = nullptr;
    QLineEdit* m_remotePath = nullptr;
    QLineEdit* m_localPath = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QGroupBox* m_hostKeySection = nullptr;
    QLabel* m_fingerprint = nullptr;
    QPushButton* m_resetHostKey = nullptr;
    QLabel* m_resetDone = nullptr;
    QPushButton* m_primary = nullptr;
    QPushButton* m_save = nullptr;
};
