/*
 * Edits a remote connection through widgets backed by a RemoteConnectionForm. The constructor
 * loads the form from the edited record and buildRows fills the rows from it; from then on a
 * change in a row runs refresh, which reads the rows back into the form and derives row
 * visibility, labels and button state. In edit mode the stored secret and the pinned host key
 * arrive later through futures and go through the same refresh. The record itself is written only
 * by addConnection and saveEdits, each after a last readRows. The m_refreshing flag keeps signals
 * from re-entering refresh while code changes the port row.
 */
#include "Features/RemoteBrowser/Views/RemoteConnectionSheet.h"

#include "Common/UI/SymbolIcon.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/RemoteBrowser/ViewModels/RemoteFutureWatch.h"
#include "Infrastructure/RemoteFileSystem/KeychainHelper.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

using namespace RemoteFutureWatch;

namespace {

// SFTP and FTPS leave the switch and share the lock symbol below it. With no default case,
// compilers can warn when a new protocol is added here without a choice of symbol.
QString iconSymbol(RemoteProtocol protocol)
{
    switch (protocol) {
    case RemoteProtocol::ftp:
        return QStringLiteral("network");
    case RemoteProtocol::s3:
        return QStringLiteral("cloud.fill");
    case RemoteProtocol::sftp:
    case RemoteProtocol::ftps:
        break;
    }
    return QStringLiteral("lock.fill");
}

// The object name is what field() searches by, so it must be unique within the sheet. The edit is
// made without a parent; the layout it is added to hands it to the sheet, which then owns it.
QLineEdit* lineEdit(const char* objectName, QLineEdit::EchoMode echo = QLineEdit::Normal)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setEchoMode(echo);
    return edit;
}

} // namespace

// Passes empty Services, which the constructor below replaces with the keychain and the shared
// host key store.
RemoteConnectionSheet::RemoteConnectionSheet(Mode mode, RemoteConnection* connection,
                                             ModelContext& context,
                                             std::function<void(RemoteConnection&)> onConnect)
    : RemoteConnectionSheet(mode, connection, context, std::move(onConnect), Services())
{
}

// Drops the record unless the mode is editAndConnect, so a create sheet starts from a default form
// whatever the caller passes.
RemoteConnectionSheet::RemoteConnectionSheet(Mode mode, RemoteConnection* connection,
                                             ModelContext& context,
                                             std::function<void(RemoteConnection&)> onConnect,
                                             Services services, QWidget* parent)
    : QDialog(parent)
    , m_mode(mode)
    , m_connection(mode == Mode::editAndConnect ? connection : nullptr)
    , m_context(context)
    , m_onConnect(std::move(onConnect))
    , m_services(std::move(services))
{
    // Both services are filled in here once, because the code further down calls them without
    // testing for empty.
    if (!m_services.loadSecret)
        m_services.loadSecret = [](const QString& account) {
            return KeychainHelper::load(account);
        };
    if (!m_services.hostKeys)
        m_services.hostKeys = HostKeyStore::shared();
    // Has to come before buildRows, which copies the form into the rows. The refresh that follows
    // reads the rows back, so a form loaded any later would be overwritten by the empty rows.
    if (m_connection)
        m_form = RemoteConnectionForm::of(*m_connection);

    setWindowModality(Qt::WindowModal);
    setFixedSize(500, 580);
    buildRows();
    refresh();

    if (m_mode == Mode::editAndConnect && m_connection) {
        // The futures can finish after the sheet is gone. The callbacks therefore hold a QPointer,
        // which turns null with the sheet, and test it first.
        QPointer<RemoteConnectionSheet> self = this;
        // The secret arrives from the keyring; without one the row stays empty and the user
        // types it again before saving.
        whenDone(m_services.loadSecret(m_connection->passwordAccount()),
                 [self](QFuture<std::optional<QString>> secret) {
                     // A future can finish without a result, and calling result() on it is not
                     // allowed then. The order of the tests matters: error, result count, and only
                     // then the optional itself.
                     if (!self || errorOf(secret) || secret.resultCount() == 0 || !secret.result())
                         return;
                     // Text typed while the lookup was running wins over the stored secret.
                     // Setting the row emits textChanged, so refresh takes the password into the
                     // form without being called here.
                     if (self->m_password->text().isEmpty())
                         self->m_password->setText(*secret.result());
                 });
        // The pin is read once, for the server and port the sheet opened with.
        whenDone(m_services.hostKeys->pinnedKey(m_form.server, m_form.portValue()),
                 [self](QFuture<std::optional<HostKeyStore::PinnedKey>> pin) {
                     if (!self || errorOf(pin) || pin.resultCount() == 0)
                         return;
                     // The pin has no input row and so no signal of its own, which is why refresh
                     // is called by hand. An empty optional leaves the host key section hidden.
                     self->m_pinnedHostKey = pin.result();
                     self->refresh();
                 });
        // A dialog settles its initial focus when it is shown, after this constructor. Clearing it
        // on a later turn of the event loop lets the sheet open with no cursor in a row.
        QTimer::singleShot(0, this, [this] {
            if (QWidget* focused = focusWidget())
                focused->clearFocus();
        });
    }
}

// Searches the whole widget tree for a line edit and returns null when none has that name. The
// note is a QPlainTextEdit, so "note" finds nothing here.
QLineEdit* RemoteConnectionSheet::field(const QString& objectName) const
{
    return findChild<QLineEdit*>(objectName);
}

// Creates the rows of every protocol at once; refresh only shows and hides them. The change
// signals are connected at the very end, so filling the rows cannot call refresh while later
// widget pointers are still null.
void RemoteConnectionSheet::buildRows()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 20, 16);
    header->setSpacing(10);
    m_icon = new QLabel;
    header->addWidget(m_icon);
    m_name = lineEdit("name");
    m_name->setFrame(false);
    m_name->setPlaceholderText(L10n::text("remote.placeholder.name"));
    QFont nameFont = m_name->font();
    nameFont.setPointSize(18);
    nameFont.setWeight(QFont::DemiBold);
    m_name->setFont(nameFont);
    m_name->setText(m_form.name);
    header->addWidget(m_name, 1);
    column->addLayout(header);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 8, 20, 8);
    m_requiredBox = new QGroupBox(L10n::text("remote.section.required"));
    m_required = new QFormLayout(m_requiredBox);
    m_protocol = new QComboBox;
    // The label is for display only. The second string is stored as item data, and readRows writes
    // it to the form's protocolRaw.
    for (const auto& [label, raw] : {std::pair{"SFTP", "sftp"}, std::pair{"FTP", "ftp"},
                                     std::pair{"FTP+TLS", "ftps"}, std::pair{"Amazon S3", "s3"}})
        m_protocol->addItem(QString::fromLatin1(label), QString::fromLatin1(raw));
    // findData returns -1 when nothing matches, and max turns that into index 0, which is SFTP.
    m_protocol->setCurrentIndex(std::max(0, m_protocol->findData(rawName(m_form.protocol()))));
    m_required->addRow(L10n::text("remote.protocol"), m_protocol);
    m_server = lineEdit("server");
    m_server->setText(m_form.server);
    m_required->addRow(L10n::text("remote.server"), m_server);
    m_port = lineEdit("port");
    m_port->setText(m_form.portText);
    m_required->addRow(L10n::text("remote.port"), m_port);
    m_s3Region = lineEdit("s3Region");
    m_s3Region->setText(m_form.s3Region);
    m_required->addRow(L10n::text("remote.s3.region"), m_s3Region);
    m_username = lineEdit("username");
    m_username->setText(m_form.username);
    m_required->addRow(L10n::text("remote.username"), m_username);
    // Not filled from the form: in edit mode the constructor sets it once the secret has been
    // looked up.
    m_password = lineEdit("password", QLineEdit::Password);
    m_required->addRow(L10n::text("remote.password"), m_password);
    body->addWidget(m_requiredBox);

    // The title stays blank here, because refresh sets it according to whether S3 is chosen.
    m_optionalBox = new QGroupBox;
    m_optional = new QFormLayout(m_optionalBox);
    m_s3Bucket = lineEdit("s3Bucket");
    m_s3Bucket->setText(m_form.s3Bucket);
    m_optional->addRow(L10n::text("remote.s3.bucket"), m_s3Bucket);
    m_s3Endpoint = lineEdit("s3Endpoint");
    m_s3Endpoint->setText(m_form.s3Endpoint);
    m_optional->addRow(L10n::text("remote.s3.endpoint"), m_s3Endpoint);
    m_remotePath = lineEdit("remotePath");
    // Folders are shown as the lists show names; what the user leaves of one keeps its bytes.
    m_savedRemotePath = m_form.remotePath;
    m_remotePath->setText(FileNameBytes::displayed(m_form.remotePath));
    m_optional->addRow(L10n::text("remote.remote_path"), m_remotePath);
    m_localPath = lineEdit("localPath");
    m_savedLocalPath = m_form.localPath;
    m_localPath->setText(FileNameBytes::displayed(m_form.localPath));
    m_optional->addRow(L10n::text("remote.local_path"), m_localPath);
    m_note = new QPlainTextEdit;
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setPlainText(m_form.note);
    // Leaves room for about six lines: with a line spacing of 16 the limit is 6 * 16 + 12 = 108
    // pixels.
    m_note->setMaximumHeight(6 * m_note->fontMetrics().lineSpacing() + 12);
    m_optional->addRow(L10n::text("remote.note"), m_note);
    body->addWidget(m_optionalBox);

    m_hostKeySection = new QGroupBox(L10n::text("remote.section.host_key"));
    auto* hostKey = new QFormLayout(m_hostKeySection);
    m_fingerprint = new QLabel;
    m_fingerprint->setTextFormat(Qt::PlainText);
    m_fingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_fingerprint->setFont(QFont(QStringLiteral("monospace")));
    hostKey->addRow(L10n::text("remote.host_key.fingerprint"), m_fingerprint);
    // The button and the label below it take turns: refresh shows one or the other by
    // m_hostKeyResetDone.
    m_resetHostKey = new QPushButton(L10n::text("remote.host_key.reset"));
    connect(m_resetHostKey, &QPushButton::clicked, this, &RemoteConnectionSheet::forgetHostKey);
    hostKey->addRow(m_resetHostKey);
    m_resetDone = new QLabel(L10n::text("remote.host_key.reset_done"));
    m_resetDone->setForegroundRole(QPalette::PlaceholderText);
    hostKey->addRow(m_resetDone);
    body->addWidget(m_hostKeySection);
    body->addStretch(1);
    column->addLayout(body, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 12, 20, 12);
    footer->addStretch(1);
    auto* cancel = new QPushButton(L10n::text("common.cancel"));
    // Push buttons in a QDialog are auto-default unless told otherwise, which would make this one
    // a candidate for a plain Return typed in a row.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    auto* cancelShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape), this);
    connect(cancelShortcut, &QShortcut::activated, this, &QDialog::reject);
    // The create sheet has no separate save button, so m_save stays null there and its users must
    // test it.
    if (m_mode == Mode::create) {
        m_primary = new QPushButton(L10n::text("remote.add_to_favorites"));
        connect(m_primary, &QPushButton::clicked, this, &RemoteConnectionSheet::addConnection);
    } else {
        m_save = new QPushButton(L10n::text("remote.save"));
        m_save->setAutoDefault(false);
        connect(m_save, &QPushButton::clicked, this, [this] { saveEdits(false); });
        footer->addWidget(m_save);
        m_primary = new QPushButton(L10n::text("remote.connect"));
        connect(m_primary, &QPushButton::clicked, this, [this] { saveEdits(true); });
    }
    m_primary->setAutoDefault(false);
    footer->addWidget(m_primary);
    auto* primaryShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // Goes through the button, so the shortcut obeys the enabled state set by refresh and runs
    // whichever action the mode connected.
    connect(primaryShortcut, &QShortcut::activated, m_primary, [this] {
        if (m_primary->isEnabled())
            m_primary->click();
    });
    column->addLayout(footer);

    // Finds the edits as children of the sheet, so it must run after all layouts are attached to
    // the column; until then the widgets have no parent. A new line edit row is picked up here by
    // itself.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textChanged, this, &RemoteConnectionSheet::refresh);
    connect(m_note, &QPlainTextEdit::textChanged, this, &RemoteConnectionSheet::refresh);
    connect(m_protocol, &QComboBox::currentIndexChanged, this, [this] {
        if (m_refreshing)
            return;
        // Takes the typed text into the form first, so that changeProtocol works on what the rows
        // show now.
        readRows();
        m_form.changeProtocol(m_protocol->currentData().toString());
        // setText emits textChanged, which would run refresh in the middle of the change. The flag
        // holds that back and a single refresh follows.
        m_refreshing = true;
        m_port->setText(m_form.portText);
        m_refreshing = false;
        refresh();
    });
}

// Copies the rows to the form, hidden ones included, so text typed for another protocol stays in
// the form. Anything that uses the form after an edit must call this first.
void RemoteConnectionSheet::readRows()
{
    m_form.name = m_name->text();
    m_form.protocolRaw = m_protocol->currentData().toString();
    m_form.server = m_server->text();
    m_form.portText = m_port->text();
    m_form.username = m_username->text();
    m_form.password = m_password->text();
    m_form.remotePath = FileNameBytes::edited(m_savedRemotePath, m_remotePath->text());
    m_form.localPath = FileNameBytes::edited(m_savedLocalPath, m_localPath->text());
    m_form.note = m_note->toPlainText();
    m_form.s3Region = m_s3Region->text();
    m_form.s3Bucket = m_s3Bucket->text();
    m_form.s3Endpoint = m_s3Endpoint->text();
}

// Recomputes everything that depends on the form and can be called at any time. It writes only to
// labels, visibility and enabled states, so it sets off none of the signals that lead back to it.
void RemoteConnectionSheet::refresh()
{
    if (m_refreshing)
        return;
    readRows();
    const RemoteProtocol protocol = m_form.protocol();
    const bool s3 = protocol == RemoteProtocol::s3;
    m_icon->setPixmap(SymbolIcon::icon(iconSymbol(protocol)).pixmap(22, 22));
    m_required->setRowVisible(m_server, !s3);
    m_required->setRowVisible(m_port, !s3);
    m_required->setRowVisible(m_s3Region, s3);
    // S3 uses the username and password rows for its key pair. Only the captions change, so the
    // text survives a change of protocol.
    if (auto* label = qobject_cast<QLabel*>(m_required->labelForField(m_username)))
        label->setText(L10n::text(s3 ? "remote.s3.access_key" : "remote.username"));
    if (auto* label = qobject_cast<QLabel*>(m_required->labelForField(m_password)))
        label->setText(L10n::text(s3 ? "remote.s3.secret_key" : "remote.password"));
    m_optionalBox->setTitle(
        L10n::text(s3 ? "remote.s3.section.optional" : "remote.section.optional"));
    m_optional->setRowVisible(m_s3Bucket, s3);
    m_optional->setRowVisible(m_s3Endpoint, s3);
    m_optional->setRowVisible(m_localPath, !s3);
    if (auto* label = qobject_cast<QLabel*>(m_optional->labelForField(m_remotePath)))
        label->setText(L10n::text(s3 ? "remote.s3.prefix" : "remote.remote_path"));

    // Needs all three conditions. Changing an edited SFTP connection to FTP hides the section but
    // keeps the pin, so changing back shows it again.
    const bool showsHostKey =
        m_mode == Mode::editAndConnect && protocol == RemoteProtocol::sftp && m_pinnedHostKey;
    m_hostKeySection->setVisible(showsHostKey);
    if (m_pinnedHostKey)
        m_fingerprint->setText(m_pinnedHostKey->fingerprint);
    m_resetHostKey->setVisible(!m_hostKeyResetDone);
    m_resetDone->setVisible(m_hostKeyResetDone);

    const bool canSave = m_form.canSave();
    m_primary->setEnabled(canSave);
    if (m_save)
        m_save->setEnabled(canSave);
}

// A null result from create leaves the sheet open with the rows untouched; only a created record
// closes it and becomes available through createdConnection().
void RemoteConnectionSheet::addConnection()
{
    readRows();
    m_created = m_form.create(m_context);
    if (m_created)
        accept();
}

void RemoteConnectionSheet::saveEdits(bool thenConnect)
{
    readRows();
    // The record is held by a QPointer and may have been deleted while the sheet was open.
    if (!m_connection || !m_form.canSave())
        return;
    m_form.apply(*m_connection, m_context);
    // accept() emits signals whose handlers may destroy the sheet or the record. What is needed
    // afterwards is copied to locals first, and no member is touched after the call.
    QPointer<RemoteConnection> connection = m_connection;
    auto onConnect = m_onConnect;
    accept();
    if (thenConnect && onConnect && connection)
        onConnect(*connection);
}

// The reset is asynchronous. Its callback only sets the flag and calls refresh, which puts the
// "done" label in the button's place.
void RemoteConnectionSheet::forgetHostKey()
{
    readRows();
    QPointer<RemoteConnectionSheet> self = this;
    whenDone(m_services.hostKeys->resetTrust(m_form.server, m_form.portValue()),
             [self](QFuture<void>) {
                 if (!self)
                     return;
                 self->m_hostKeyResetDone = true;
                 self->refresh();
             });
}
