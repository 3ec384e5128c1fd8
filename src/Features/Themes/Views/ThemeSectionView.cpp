/*
 * Shows the saved themes and lets the user preview, apply, save, overwrite, delete, export and
 * import them. The selected name is this view's own state; the rest comes from the manager, and
 * refresh redraws the widgets from both. Clicking a row only previews a theme, and applying it is
 * a separate step. Dialogs open without blocking and continue in callbacks, while export and
 * import run as futures whose watchers report back here. Outcomes of these bundle actions, like
 * save errors, end in an alert, and its text stays stored until the alert closes.
 */
#include "Features/Themes/Views/ThemeSectionView.h"

#include "Common/UI/SymbolIcon.h"
#include "Common/Utilities/ThemeManager.h"
#include "Common/Utilities/URLActionHandler.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/FileChooser/Views/FileChooser.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Labels guess the text format by default, so a theme name that looks like markup would be
// rendered instead of shown as typed.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Returns an empty path when the user cancels; exportTheme and importThemeFromFile take that as a
// quiet stop.
QString chooseBundle(QWidget* parent, FileChooserRequest::Pick pick, const QString& suggestedName)
{
    FileChooserRequest request;
    request.pick = pick;
    request.contents = FileChooserRequest::Contents::themeBundles;
    request.suggestedName = suggestedName;
    const std::optional<QUrl> chosen = FileChooser::chooseOne(parent, request);
    return chosen ? FileNameBytes::localPath(*chosen) : QString();
}

QString chooseExportWithDialog(QWidget* parent, const QString& suggestedName)
{
    return chooseBundle(parent, FileChooserRequest::Pick::newFile, suggestedName);
}

QString chooseImportWithDialog(QWidget* parent)
{
    return chooseBundle(parent, FileChooserRequest::Pick::file, QString());
}

void revealInPanel(const QString& path)
{
    // Opens the folder that holds the bundle, not the bundle: for /home/me/a.tptheme it goes to
    // /home/me.
    URLActionHandler::shared().navigateTrusted(
        QUrl::fromLocalFile(QFileInfo(path).absolutePath()), false);
}

// Hands a finished future's result to `onSuccess`, or the error it carries to `onFailure`.
template <typename T>
void withOutcome(const QFuture<T>& future, const std::function<void(const T*)>& onSuccess,
                 const std::function<void(const std::exception&)>& onFailure)
{
    try {
        if constexpr (std::is_void_v<T>) {
            // Waiting rethrows an exception stored in the future. The call is not const, so it is
            // made on a copy, which shares the same state.
            QFuture<T>(future).waitForFinished();
            onSuccess(nullptr);
        } else {
            // Rethrows a stored exception as well. The result lives only until this block ends, so
            // onSuccess must copy what it wants to keep. An exception thrown by onSuccess itself
            // also lands in onFailure.
            const T result = future.result();
            onSuccess(&result);
        }
    } catch (const std::exception& error) {
        onFailure(error);
    }
}

} // namespace

// The file choosers and the reveal step are held as replaceable functions, and the methods call
// them only through those members. The manager and the defaults are kept by reference, so both
// must outlive the view.
ThemeSectionView::ThemeSectionView(ThemeManager& manager, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_defaults(defaults)
    , m_chooseExport(chooseExportWithDialog)
    , m_chooseImport(chooseImportWithDialog)
    , m_reveal(revealInPanel)
{
    setObjectName(QStringLiteral("themeSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    auto* currentLabel = plainLabel(L10n::text("settings.theme.current"), this);
    currentLabel->setForegroundRole(QPalette::PlaceholderText);
    m_currentName = plainLabel(QString(), this);
    QFont medium = m_currentName->font();
    medium.setWeight(QFont::Medium);
    m_currentName->setFont(medium);
    m_unsavedMark = plainLabel(L10n::text("settings.theme.unsaved"), this);
    m_unsavedMark->setStyleSheet(QStringLiteral("color: #FF9500;"));
    status->addWidget(currentLabel);
    status->addWidget(m_currentName);
    status->addWidget(m_unsavedMark);
    status->addStretch();
    layout->addLayout(status);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("themeList"));
    m_list->setFixedHeight(120);
    m_list->setUniformItemSizes(true);
    m_list->setTextElideMode(Qt::ElideMiddle);
    // The note is a child of the viewport and lies over the list outside any layout, so refresh
    // has to size it.
    m_emptyNote = plainLabel(L10n::text("settings.theme.empty"), m_list->viewport());
    m_emptyNote->setAlignment(Qt::AlignCenter);
    m_emptyNote->setForegroundRole(QPalette::PlaceholderText);
    // Listens to clicks and not to selection changes, because refresh sets the selection itself
    // and would otherwise start a preview.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { selectTheme(item->text()); });
    layout->addWidget(m_list);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The title key doubles as the object name, so changing a key also changes the name by which
    // the button can be found.
    const auto textButton = [this, buttons](const char* title, const char* help) {
        auto* button = new QPushButton(L10n::text(title), this);
        button->setObjectName(QString::fromLatin1(title));
        if (help)
            button->setToolTip(L10n::text(help));
        buttons->addWidget(button);
        return button;
    };
    m_apply = textButton("settings.theme.apply", nullptr);
    m_saveToSelected =
        textButton("settings.theme.save_to_selected", "settings.theme.save_to_selected.help");
    m_export = textButton("settings.theme.export", "settings.theme.export.help");
    m_import = textButton("settings.theme.import", "settings.theme.import.help");
    buttons->addStretch();
    const auto iconButton = [this, buttons](const char* symbol, const char* name, const char* help) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(SymbolIcon::icon(QString::fromLatin1(symbol)));
        button->setText(symbol == QLatin1String("plus") ? QStringLiteral("+")
                                                        : QStringLiteral("−"));
        button->setToolTip(L10n::text(help));
        buttons->addWidget(button);
        return button;
    };
    m_add = iconButton("plus", "themeAddButton", "settings.theme.add.help");
    m_remove = iconButton("minus", "themeRemoveButton", "settings.theme.remove.help");
    layout->addLayout(buttons);
    connect(m_apply, &QPushButton::clicked, this, &ThemeSectionView::applySelectedTheme);
    connect(m_saveToSelected, &QPushButton::clicked, this, &ThemeSectionView::showSaveToThemeAlert);
    connect(m_export, &QPushButton::clicked, this, &ThemeSectionView::exportSelectedTheme);
    connect(m_import, &QPushButton::clicked, this, &ThemeSectionView::importThemeFromFile);
    connect(m_add, &QToolButton::clicked, this, &ThemeSectionView::showNewThemeAlert);
    connect(m_remove, &QToolButton::clicked, this, &ThemeSectionView::showDeleteThemeAlert);

    // The three signals lead to the same full refresh, so their order does not matter.
    connect(&m_manager, &ThemeManager::themeNamesChanged, this, &ThemeSectionView::refresh);
    connect(&m_manager, &ThemeManager::currentThemeNameChanged, this, &ThemeSectionView::refresh);
    connect(&m_manager, &ThemeManager::appliedSettingsChanged, this, &ThemeSectionView::refresh);
    // The unsaved mark follows every change of a theme key, wherever it is made.
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        // Changes to keys that belong to no theme setting are skipped, which spares a refresh for
        // each unrelated default.
        if (ThemeSettings::kindOfKey(key))
            refresh();
    });
    refresh();
}

void ThemeSectionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A pending preview keeps its selection; otherwise the applied theme is selected.
    if (!m_manager.previewBaseline()) {
        const QString current = m_manager.currentThemeName();
        // An empty name means no theme is applied, so nothing is selected and the buttons that
        // need a selection are disabled.
        m_selectedTheme = current.isEmpty() ? std::nullopt : std::optional<QString>(current);
        refresh();
    }
}

// Brings the widgets in line with the manager and m_selectedTheme. It changes neither of them, so
// it can be called repeatedly and from any handler.
void ThemeSectionView::refresh()
{
    const QString current = m_manager.currentThemeName();
    m_currentName->setText(current.isEmpty() ? L10n::text("settings.theme.none") : current);
    m_unsavedMark->setVisible(m_manager.hasUnsavedChanges());

    const QStringList names = m_manager.themeNames();
    QStringList shown;
    for (int row = 0; row < m_list->count(); ++row)
        shown.append(m_list->item(row)->text());
    // The rows are rebuilt only when the names or their order differ; otherwise each refresh, such
    // as one after a changed colour, would recreate the items and lose the scroll position.
    if (shown != names) {
        m_list->clear();
        for (const QString& name : names)
            new QListWidgetItem(SymbolIcon::icon(QStringLiteral("paintpalette")), name, m_list);
    }
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        // Matches by name, because rebuilding the list replaces the items and a kept pointer or
        // row could be stale.
        item->setSelected(m_selectedTheme && item->text() == *m_selectedTheme);
    }
    m_emptyNote->setVisible(names.isEmpty());
    m_emptyNote->resize(m_list->viewport()->size());

    // These four buttons act on the selected theme; adding and importing need none and stay
    // enabled.
    const bool hasSelection = m_selectedTheme.has_value();
    m_apply->setEnabled(hasSelection);
    m_saveToSelected->setEnabled(hasSelection);
    m_export->setEnabled(hasSelection);
    m_remove->setEnabled(hasSelection);
}

void ThemeSectionView::selectTheme(const QString& name)
{
    // Stored before the preview starts, so that a refresh set off by the manager already sees the
    // new selection.
    m_selectedTheme = name;
    m_manager.preview(name);
    refresh();
}

void ThemeSectionView::applySelectedTheme()
{
    // This makes the choice final, unlike the preview from selectTheme. With nothing selected only
    // the refresh below runs.
    if (m_selectedTheme)
        m_manager.confirmApply(*m_selectedTheme);
    refresh();
}

// Returns as soon as the dialog is open. The typed name arrives later through textValueSelected,
// which is sent only when the user accepts; the dialog deletes itself on closing.
void ThemeSectionView::showNewThemeAlert()
{
    auto* dialog = new QInputDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("themeNameAlert"));
    dialog->setWindowTitle(L10n::text("settings.theme.new.title"));
    dialog->setLabelText(L10n::text("settings.theme.new.message"));
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setTextValue(QString());
    // QInputDialog has no placeholder setting of its own, so its line edit is looked up after text
    // input has been chosen.
    if (auto* field = dialog->findChild<QLineEdit*>())
        field->setPlaceholderText(L10n::text("settings.theme.new.placeholder"));
    dialog->setOkButtonText(L10n::text("settings.theme.new.save"));
    dialog->setCancelButtonText(L10n::text("common.cancel"));
    connect(dialog, &QInputDialog::textValueSelected, this,
            [this](const QString& text) { saveNewTheme(text); });
    dialog->open();
}

void ThemeSectionView::showDeleteThemeAlert()
{
    if (!m_selectedTheme)
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, L10n::text("settings.theme.delete.title"),
                                L10n::format(QStringLiteral("settings.theme.delete.message %@"),
                                             {*m_selectedTheme}),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("themeDeleteConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The message contains the theme's name, which must not be read as markup.
    box->setTextFormat(Qt::PlainText);
    box->addButton(L10n::text("common.cancel"), QMessageBox::RejectRole);
    QPushButton* confirm =
        box->addButton(L10n::text("settings.theme.delete.confirm"), QMessageBox::DestructiveRole);
    // The signal comes for either button, so the clicked one is compared with the confirming one;
    // cancelling just closes the box.
    connect(box, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton* clicked) {
        if (clicked == confirm)
            deleteSelectedTheme();
    });
    box->open();
}

void ThemeSectionView::showSaveToThemeAlert()
{
    if (!m_selectedTheme)
        return;
    // Copied so that the theme overwritten is the one the question names, even if the selection
    // changes while the box is open.
    const QString name = *m_selectedTheme;
    auto* box = new QMessageBox(
        QMessageBox::Question, L10n::text("settings.theme.save_to_selected.title"),
        L10n::format(QStringLiteral("settings.theme.save_to_selected.message %@"), {name}),
        QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("themeOverwriteConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->addButton(L10n::text("common.cancel"), QMessageBox::RejectRole);
    QPushButton* confirm = box->addButton(L10n::text("settings.theme.save_to_selected.confirm"),
                                          QMessageBox::AcceptRole);
    connect(box, &QMessageBox::buttonClicked, this,
            [this, confirm, name](QAbstractButton* clicked) {
                if (clicked == confirm)
                    saveToSelectedTheme(name);
            });
    box->open();
}

// Saves under the typed name and selects the name the manager returns. On failure the selection
// stays as it was, because the assignment is never reached.
void ThemeSectionView::saveNewTheme(const QString& typedName)
{
    using Case = ThemeManager::ThemeError::Case;
    try {
        m_selectedTheme = m_manager.saveNewTheme(typedName);
        refresh();
    } catch (const ThemeManager::ThemeError& error) {
        // Problems with the name can be put right by the user, so they get their own text and no
        // log entry. Other failures are logged in detail and shown with a general message.
        switch (error.errorCase()) {
        case Case::emptyName:
        case Case::reservedName:
        case Case::duplicateName:
            setThemeActionError(L10n::text(error.localizationKey()));
            return;
        default:
            break;
        }
        AppLog::error(LogCategory::general,
                      QStringLiteral("Theme save failed: ") + error.description());
        setThemeActionError(L10n::text("settings.theme.error.generic"));
    } catch (const AppError& error) {
        AppLog::error(LogCategory::general,
                      QStringLiteral("Theme save failed: ") + error.description());
        setThemeActionError(L10n::text("settings.theme.error.generic"));
    }
}

// Runs after the user has confirmed. The theme may have gone while the question was open, so
// notFound has its own message and is not logged; other errors are logged and shown in general
// terms.
void ThemeSectionView::saveToSelectedTheme(const QString& name)
{
    try {
        m_selectedTheme = m_manager.saveToTheme(name);
        refresh();
    } catch (const ThemeManager::ThemeError& error) {
        if (error.errorCase() == ThemeManager::ThemeError::Case::notFound) {
            setThemeActionError(L10n::text("settings.theme.error.not_found"));
            return;
        }
        AppLog::error(LogCategory::general,
                      QStringLiteral("Theme overwrite failed: ") + error.description());
        setThemeActionError(L10n::text("settings.theme.error.generic"));
    } catch (const AppError& error) {
        AppLog::error(LogCategory::general,
                      QStringLiteral("Theme overwrite failed: ") + error.description());
        setThemeActionError(L10n::text("settings.theme.error.generic"));
    }
}

void ThemeSectionView::deleteSelectedTheme()
{
    if (!m_selectedTheme)
        return;
    m_manager.deleteTheme(*m_selectedTheme);
    // Without this the buttons would stay enabled for a theme that has just been deleted.
    m_selectedTheme.reset();
    refresh();
}

void ThemeSectionView::exportSelectedTheme()
{
    if (m_selectedTheme)
        exportTheme(*m_selectedTheme);
}

void ThemeSectionView::exportTheme(const QString& name)
{
    // The View menu also calls this with the applied theme's name, which may be empty or belong to
    // no saved theme; such a call ends before a chooser opens.
    if (!m_manager.themeNames().contains(name))
        return;
    // The name is only a suggestion: "Night" is offered as "Night.tptheme", and the path the user
    // picks is the one used.
    const QString destination = m_chooseExport(this, name + QStringLiteral(".tptheme"));
    if (destination.isEmpty())
        return;
    // The watcher is a child of the view and the view is the connection's context, so the handler
    // cannot run once the view is destroyed.
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, destination] {
        // Deferred because the watcher is still sending this signal and its future is read just
        // below.
        watcher->deleteLater();
        withOutcome<void>(
            watcher->future(),
            [this, destination](const void*) {
                m_reveal(destination);
                setThemeActionInfo(L10n::text("settings.theme.export.success"));
            },
            [this](const std::exception& error) { setThemeActionError(mapThemeError(error)); });
        // Sent after success and failure alike, once the alert is open; cancelling the chooser
        // sends nothing.
        emit bundleActionFinished();
    });
    // Set only after connecting, so that a future that finishes at once is not missed.
    watcher->setFuture(m_manager.exportTheme(name, destination));
}

void ThemeSectionView::importThemeFromFile()
{
    const QString source = m_chooseImport(this);
    if (source.isEmpty())
        return;
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
        watcher->deleteLater();
        withOutcome<QString>(
            watcher->future(),
            [this](const QString* name) {
                // An imported theme becomes the selection unless a preview is pending; in that
                // case the selection keeps pointing at the previewed theme.
                if (!m_manager.previewBaseline())
                    m_selectedTheme = *name;
                refresh();
                setThemeActionInfo(
                    L10n::format(QStringLiteral("settings.theme.import.success %@"), {*name}));
            },
            [this](const std::exception& error) { setThemeActionError(mapThemeError(error)); });
        emit bundleActionFinished();
    });
    // As with export, the future is handed over after the handler is connected.
    watcher->setFuture(m_manager.importTheme(source));
}

// Turns an export or import failure into text for the user. Four theme errors have their own
// message and are not logged; other theme errors leave the switch and are treated like unknown
// exceptions, with a log entry and the general text.
QString ThemeSectionView::mapThemeError(const std::exception& error)
{
    using Case = ThemeManager::ThemeError::Case;
    if (const auto* themeError = dynamic_cast<const ThemeManager::ThemeError*>(&error)) {
        switch (themeError->errorCase()) {
        case Case::notFound:
        case Case::invalidBundle:
        case Case::unsupportedVersion:
        case Case::exportFailed:
            return L10n::text(themeError->localizationKey());
        default:
            break;
        }
    }
    // Null for exceptions of other types, in which case the log entry uses what().
    const auto* appError = dynamic_cast<const AppError*>(&error);
    AppLog::error(LogCategory::general,
                  QStringLiteral("Theme bundle action error: ")
                      + (appError ? appError->description() : QString::fromUtf8(error.what())));
    return L10n::text("settings.theme.error.generic");
}

// The stored text marks the error as being shown and is cleared by the callback when the alert
// closes.
void ThemeSectionView::setThemeActionError(const QString& text)
{
    m_themeActionError = text;
    showAlert(L10n::text("common.error"), text, [this] { m_themeActionError.reset(); });
}

void ThemeSectionView::setThemeActionInfo(const QString& text)
{
    m_themeActionInfo = text;
    // The empty message makes showAlert use the information style with the text itself as the
    // body.
    showAlert(text, QString(), [this] { m_themeActionInfo.reset(); });
}

// An empty message selects the information icon and repeats the title as the body; otherwise the
// box is a warning. The box is already open on return and deletes itself on closing, so the
// pointer must not be kept beyond that.
QMessageBox* ThemeSectionView::showAlert(const QString& title, const QString& message,
                                         std::function<void()> onDismiss)
{
    auto* box = new QMessageBox(message.isEmpty() ? QMessageBox::Information
                                                  : QMessageBox::Warning,
                                title, message.isEmpty() ? title : message, QMessageBox::NoButton,
                                this);
    box->setObjectName(QStringLiteral("themeResultAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->addButton(L10n::text("common.ok"), QMessageBox::RejectRole);
    // Closing in any way clears the text, so the same message can show again.
    connect(box, &QMessageBox::finished, this, [onDismiss = std::move(onDismiss)] { onDismiss(); });
    box->open();
    return box;
}
