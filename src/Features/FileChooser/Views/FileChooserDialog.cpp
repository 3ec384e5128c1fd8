/*
 * Shows a folder's items and turns what the user does with them into chosen URLs. Entering a
 * folder starts an asynchronous listing, whose answer goes to showListing or showUnreadable; both
 * replace m_items, clear the selection and refresh the table. The table's callbacks feed activate
 * and selectionChanged, while Return, a double-click on a file and the default button meet in
 * accept, which decides by the request's pick. Only finish stores the result and closes the dialog
 * as accepted.
 */
#include "Features/FileChooser/Views/FileChooserDialog.h"

#include "Domain/Support/AppError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/FileChooser/ViewModels/FileChooserContents.h"
#include "Features/FileList/ViewModels/FileListSortOrder.h"
#include "Features/FileList/ViewModels/FutureFailure.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Infrastructure/FileSystem/FileSystemRepository.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/FileSystem/XdgFolders.h"
#include "Infrastructure/Platform/FileStatus.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Pick = FileChooserRequest::Pick;

QString defaultPrompt(Pick pick)
{
    switch (pick) {
    case Pick::file:
        return L10n::text("file_chooser.open");
    case Pick::newFile:
        return L10n::text("file_chooser.save");
    case Pick::folder:
    case Pick::fileOrFolder:
        return L10n::text("file_chooser.choose");
    }
    return {};
}

QString pathOf(const QUrl& url)
{
    return FileNameBytes::localPath(url);
}

// The root already ends in a slash, so "/" and "srv" give "/srv", while "/home" and "srv" give
// "/home/srv".
QUrl childOf(const QUrl& folder, const QString& name)
{
    QString path = pathOf(folder);
    if (!path.endsWith(u'/'))
        path += u'/';
    return QUrl::fromLocalFile(path + name);
}

// The standard places: the home, the desktop's user folders that exist, the file system's root.
QList<std::pair<QString, QString>> standardPlaces()
{
    using Folder = XdgFolders::UserFolder;
    QList<std::pair<QString, QString>> places{
        {L10n::text("sidebar.home"), SystemFolderURLs::realHomePath()}};
    const std::pair<Folder, const char*> userFolders[] = {
        {Folder::desktop, "sidebar.desktop"},
        {Folder::documents, "sidebar.documents"},
        {Folder::downloads, "sidebar.downloads"},
        {Folder::pictures, "sidebar.pictures"}};
    for (const auto& [folder, key] : userFolders) {
        const QString path = XdgFolders::userFolder(folder);
        // Only user folders that exist when the dialog is built become places; the list is not
        // refreshed afterwards.
        if (FileStatus::isFolder(path))
            places.append({XdgFolders::userFolderTitle(folder, L10n::text(key)), path});
    }
    places.append({L10n::text("file_chooser.place.root"), QStringLiteral("/")});
    return places;
}

} // namespace

// Builds the widgets for the request, then enters the start folder. The name field is made for
// save panels alone, so the code below also uses m_name as its test for one.
FileChooserDialog::FileChooserDialog(const FileChooserRequest& request, QWidget* parent)
    : QDialog(parent)
    , m_request(request)
    , m_repository(std::make_shared<FileSystemRepository>())
    , m_showsHidden(request.showsHidden)
{
    setObjectName(QStringLiteral("fileChooser"));
    const QString prompt = request.prompt.isEmpty() ? defaultPrompt(request.pick) : request.prompt;
    setWindowTitle(request.title.isEmpty() ? prompt : request.title);
    resize(760, 480);

    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_up = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("up"));
    m_up->setIcon(QIcon::fromTheme(QStringLiteral("go-up")));
    m_up->setText(QStringLiteral("↑"));
    m_up->setToolTip(L10n::text("file_chooser.up"));
    // QFileInfo::path() gives the parent: "/home/ann" leads to "/home", and "/home" to "/".
    connect(m_up, &QToolButton::clicked, this, [this] {
        const QString path = pathOf(m_folder);
        if (path != QLatin1StringView("/"))
            enter(QUrl::fromLocalFile(QFileInfo(path).path()));
    });
    top->addWidget(m_up);
    m_path = new QLabel(this);
    m_path->setObjectName(QStringLiteral("path"));
    // Without this a label guesses the format, and a folder name that looks like HTML would be
    // rendered instead of shown as it is.
    m_path->setTextFormat(Qt::PlainText);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(m_path, 1);
    if (request.pick == Pick::newFile) {
        m_newFolder = new QToolButton(this);
        m_newFolder->setObjectName(QStringLiteral("newFolder"));
        m_newFolder->setText(L10n::text("file_chooser.new_folder"));
        m_newFolder->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(m_newFolder, &QToolButton::clicked, this, &FileChooserDialog::makeFolder);
        top->addWidget(m_newFolder);
    }
    column->addLayout(top);

    auto* split = new QSplitter(this);
    m_places = new QListWidget(split);
    m_places->setObjectName(QStringLiteral("places"));
    for (const auto& [title, path] : standardPlaces()) {
        auto* place = new QListWidgetItem(title, m_places);
        // The path is kept as item data because the title is a translated label that cannot be
        // turned back into a path.
        place->setData(Qt::UserRole, path);
        place->setToolTip(FileNameBytes::displayed(path));
    }
    connect(m_places, &QListWidget::itemClicked, this, [this](QListWidgetItem* place) {
        enter(QUrl::fromLocalFile(place->data(Qt::UserRole).toString()));
    });
    auto* listPane = new QWidget(split);
    auto* listColumn = new QVBoxLayout(listPane);
    listColumn->setContentsMargins(0, 0, 0, 0);
    FileTableView::Callbacks callbacks;
    callbacks.onActivate = [this](const FileItem& item) { activate(item); };
    callbacks.onSelectionChange = [this](const QSet<QUrl>& ids) { selectionChanged(ids); };
    callbacks.onSelectAll = [this] {
        QSet<QUrl> all;
        for (const FileItem& item : std::as_const(m_items))
            all.insert(item.url());
        selectionChanged(all);
    };
    // A new order needs no new listing: the items already held are sorted again and handed to the
    // table with the current selection.
    callbacks.onSortChange = [this](const FileListSortDescriptor& sort) {
        m_sort = sort;
        m_items = FileListSortOrder(m_sort).sorted(m_items);
        applyTable();
    };
    callbacks.onReturnKey = [this] { accept(); };
    // The table starts with empty inputs; its rows come with the first listing.
    m_table = new FileTableView(FileTableView::Inputs(), std::move(callbacks), listPane);
    m_table->setObjectName(QStringLiteral("chooserTable"));
    // A chooser only chooses: nothing is dragged out of it or dropped into it.
    m_table->setDragEnabled(false);
    m_table->setAcceptDrops(false);
    m_table->setSelectionMode(request.several ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
    listColumn->addWidget(m_table, 1);
    m_note = new QLabel(listPane);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->hide();
    listColumn->addWidget(m_note);
    // Extra width goes to the list when the dialog grows, not to the places.
    split->setStretchFactor(1, 1);
    split->setSizes({160, 600});
    column->addWidget(split, 1);

    if (request.pick == Pick::newFile) {
        auto* nameRow = new QHBoxLayout;
        auto* label = new QLabel(L10n::text("file_dialog.name"), this);
        m_name = new QLineEdit(request.suggestedName, this);
        m_name->setObjectName(QStringLiteral("name"));
        label->setBuddy(m_name);
        nameRow->addWidget(label);
        nameRow->addWidget(m_name, 1);
        column->addLayout(nameRow);
        // textEdited reports the user's typing but not setText() or clear(), so code that changes
        // the name itself has to see to the button.
        connect(m_name, &QLineEdit::textEdited, this, [this] { refreshButton(); });
    }

    auto* buttons = new QDialogButtonBox(this);
    m_choose = buttons->addButton(prompt, QDialogButtonBox::AcceptRole);
    m_choose->setObjectName(QStringLiteral("choose"));
    m_choose->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &FileChooserDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FileChooserDialog::reject);
    column->addWidget(buttons);

    auto* hidden = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    // The folder is listed again because the repository is told whether to include hidden items;
    // the items held cannot supply them.
    connect(hidden, &QShortcut::activated, this, [this] {
        m_showsHidden = !m_showsHidden;
        list();
    });

    // enter writes to m_path and m_up at once, so it has to come after they are built. The listing
    // itself arrives later, through the event loop.
    const QString start = pathOf(request.startFolder);
    enter(!start.isEmpty() && FileStatus::isFolder(start) ? QUrl::fromLocalFile(start)
                                                          : SystemFolderURLs::realHome());
    if (m_name) {
        m_name->setFocus();
        // The name without its extension is selected, ready to be typed over.
        const qsizetype dot = request.suggestedName.lastIndexOf(u'.');
        // In "Ocean.tptheme" the last dot is at 5, so "Ocean" is selected. With the dot at 0, as
        // in ".profile", or with none (-1), the whole name is.
        m_name->setSelection(0, dot > 0 ? dot : request.suggestedName.size());
    } else {
        m_table->setFocus();
    }
}

FileChooserDialog::~FileChooserDialog() = default;

// The path changes at once, but m_items and m_selection still belong to the previous listing until
// the new one arrives; isListed() is false in between.
void FileChooserDialog::enter(const QUrl& folder)
{
    m_folder = folder;
    const QString path = pathOf(folder);
    m_path->setText(FileNameBytes::displayed(path));
    m_up->setEnabled(path != QLatin1StringView("/"));
    list();
}

// Each call takes a new number, and an answer with an older one is dropped. If listing 3 finishes
// after listing 4 was asked for, 3 differs from m_generation and its items never reach the table,
// so a slow folder cannot replace the one entered after it.
void FileChooserDialog::list()
{
    const int generation = ++m_generation;
    auto* watcher = new QFutureWatcher<QList<FileItem>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        // This comes before the generation test so that watchers of dropped listings are deleted
        // too. deleteLater() leaves the watcher usable for the rest of the handler.
        watcher->deleteLater();
        if (generation != m_generation)
            return;
        QFuture<QList<FileItem>> future = watcher->future();
        // The failure is looked for first, since result() on a failed future would throw it out of
        // this handler.
        if (const std::exception_ptr failure = FutureFailure::of(future)) {
            try {
                std::rethrow_exception(failure);
            } catch (const AppError& error) {
                showUnreadable(error.description());
            } catch (const std::exception& error) {
                showUnreadable(QString::fromUtf8(error.what()));
            }
            return;
        }
        showListing(future.result());
    });
    // The future is set after the signal is connected, so that one already finished is not missed.
    watcher->setFuture(m_repository->contents(m_folder, m_showsHidden));
}

// Drops what the request does not list, then sorts the rest. The note is hidden before
// refreshButton, which for folder picks reads a hidden note as a readable folder.
// m_listedGeneration is set before the signal, so isListed() already holds for its receivers.
void FileChooserDialog::showListing(QList<FileItem> items)
{
    items.removeIf([this](const FileItem& item) {
        return !FileChooserContents::lists(item, m_request);
    });
    m_items = FileListSortOrder(m_sort).sorted(std::move(items));
    m_selection.clear();
    m_note->hide();
    applyTable();
    refreshButton();
    m_listedGeneration = m_generation;
    emit listed();
}

// Empties the table, so that the previous folder's items do not stand under the new path. The note
// is shown before refreshButton, which then disables the button for a folder pick. An unreadable
// folder counts as listed too, so those waiting for the signal are not left waiting.
void FileChooserDialog::showUnreadable(const QString& reason)
{
    m_items.clear();
    m_selection.clear();
    applyTable();
    m_note->setText(L10n::format(QStringLiteral("file_chooser.unreadable %@"), {reason}));
    m_note->show();
    refreshButton();
    m_listedGeneration = m_generation;
    emit listed();
}

// Hands the table a full snapshot of the dialog's state. It has to follow a change of m_items or
// m_sort; a selection that comes from the table is not sent back to it.
void FileChooserDialog::applyTable()
{
    FileTableView::Inputs inputs;
    inputs.items = m_items;
    inputs.selection = m_selection;
    inputs.sortDescriptor = m_sort;
    inputs.currentFolder = m_folder;
    m_table->apply(inputs);
}

// A folder is entered whatever the pick, so a double-click never chooses one. A file becomes the
// whole selection, and accept then deals with it alone; in a save panel its name goes into the
// field first, because accept works from the field there.
void FileChooserDialog::activate(const FileItem& item)
{
    if (FileListSortOrder::listsAsFolder(item)) {
        enter(item.url());
        return;
    }
    if (!FileChooserContents::choosable(item, m_request))
        return;
    if (m_name) {
        m_nameSource = item.name;
        m_name->setText(item.displayedFileName());
    }
    m_selection = {item.url()};
    accept();
}

void FileChooserDialog::makeFolder()
{
    QInputDialog ask(this);
    ask.setObjectName(QStringLiteral("newFolderName"));
    ask.setWindowTitle(L10n::text("file_chooser.new_folder"));
    ask.setLabelText(L10n::text("file_chooser.new_folder.name"));
    ask.setInputMode(QInputDialog::TextInput);
    if (ask.exec() != QDialog::Accepted)
        return;
    // Spaces around the typed name are dropped before it is checked; an invalid name makes no
    // folder.
    const QString name = FileNameBytes::typed(ask.textValue().trimmed());
    if (!FileSystemRepository::isValidItemName(name))
        return;
    // The target is fixed here, so moving to another folder before the call finishes does not
    // change where the new one is made.
    const QUrl folder = childOf(m_folder, name);
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, folder] {
        watcher->deleteLater();
        QFuture<void> future = watcher->future();
        // On failure the listing stays as it is and the note gives the reason; the new folder is
        // entered only once it has been made.
        if (const std::exception_ptr failure = FutureFailure::of(future)) {
            try {
                std::rethrow_exception(failure);
            } catch (const AppError& error) {
                m_note->setText(error.description());
            } catch (const std::exception& error) {
                m_note->setText(QString::fromUtf8(error.what()));
            }
            m_note->show();
            return;
        }
        enter(folder);
    });
    watcher->setFuture(m_repository->createDirectory(folder));
}

// Records the table's selection and, in a save panel, puts the name of a single selected file into
// the field. A folder or several items leave the typed name alone.
void FileChooserDialog::selectionChanged(const QSet<QUrl>& selection)
{
    m_selection = selection;
    const QList<const FileItem*> selected = selectedItems();
    if (m_name && selected.size() == 1 && !FileListSortOrder::listsAsFolder(*selected.first())) {
        // The raw name is kept beside its shown form, because typedName needs it to get back bytes
        // that are shown as escapes.
        m_nameSource = selected.first()->name;
        m_name->setText(selected.first()->displayedFileName());
    }
    refreshButton();
}

// The pointers lead into m_items and hold only until that list is replaced or sorted again. The
// result follows the order of the list, since the selection is an unordered set.
QList<const FileItem*> FileChooserDialog::selectedItems() const
{
    QList<const FileItem*> selected;
    if (m_selection.isEmpty())
        return selected;
    for (const FileItem& item : m_items)
        if (m_selection.contains(item.url()))
            selected.append(&item);
    return selected;
}

void FileChooserDialog::refreshButton()
{
    switch (m_request.pick) {
    case Pick::file:
    case Pick::fileOrFolder:
        m_choose->setEnabled(!m_selection.isEmpty());
        break;
    case Pick::folder:
        // With nothing selected the button stands for the folder shown, which is allowed only
        // while no note is up. isHidden() is the label's own state; isVisible() would also be
        // false while the dialog is not yet on screen.
        m_choose->setEnabled(m_note->isHidden() || !m_selection.isEmpty());
        break;
    case Pick::newFile:
        m_choose->setEnabled(!m_name->text().isEmpty());
        break;
    }
}

// Once a listed name was put into the field, further typing is read as an edit of that name.
// m_nameSource stays set until another file is taken or accept enters a typed folder.
QString FileChooserDialog::typedName() const
{
    if (!m_nameSource.isEmpty())
        return FileNameBytes::edited(m_nameSource, m_name->text());
    return FileNameBytes::typed(m_name->text());
}

// Either enters a folder or passes the choice to finish. Returning without doing so leaves the
// dialog open for another try.
void FileChooserDialog::accept()
{
    const QList<const FileItem*> selected = selectedItems();
    switch (m_request.pick) {
    case Pick::file: {
        // One selected folder alone means going into it. In a larger selection choosable drops the
        // folders: two files and a folder give the two files, and two folders give an empty list,
        // at which finish does nothing.
        if (selected.size() == 1 && FileListSortOrder::listsAsFolder(*selected.first())) {
            enter(selected.first()->url());
            return;
        }
        QList<QUrl> chosen;
        for (const FileItem* item : selected)
            if (FileChooserContents::choosable(*item, m_request))
                chosen.append(item->url());
        return finish(chosen);
    }
    case Pick::folder: {
        // When the folder could not be read the list passed on is empty, so the dialog stays open.
        if (selected.isEmpty())
            return finish(m_note->isHidden() ? QList{m_folder} : QList<QUrl>());
        QList<QUrl> chosen;
        // No choosable test is needed, as showListing keeps only folders for this pick.
        for (const FileItem* item : selected)
            chosen.append(item->url());
        return finish(chosen);
    }
    case Pick::fileOrFolder: {
        QList<QUrl> chosen;
        for (const FileItem* item : selected)
            chosen.append(item->url());
        return finish(chosen);
    }
    case Pick::newFile: {
        // The extension is added before the checks below, so they see the final name: for a theme
        // bundle, "Ocean" is looked up as "Ocean.tptheme".
        const QString name = FileChooserContents::savedName(typedName(), m_request.contents);
        if (!FileSystemRepository::isValidItemName(name))
            return;
        const QUrl target = childOf(m_folder, name);
        const QString path = pathOf(target);
        // The name of an existing folder means going there, not replacing it. The field is emptied
        // for a new name, and the button is refreshed by hand because clear() does not emit
        // textEdited.
        if (FileStatus::isFolder(path)) {
            m_nameSource.clear();
            m_name->clear();
            enter(target);
            refreshButton();
            return;
        }
        // Cancel is the default, and leaving the question by anything but the replace button
        // returns to the dialog with the name kept. Nothing is written here; the caller only gets
        // the target.
        if (FileStatus::exists(path)) {
            QMessageBox question(QMessageBox::Warning, windowTitle(),
                                 L10n::format(QStringLiteral("file_chooser.replace %@"),
                                              {FileNameBytes::displayed(name)}),
                                 QMessageBox::Cancel, this);
            question.setTextFormat(Qt::PlainText);
            QPushButton* replace =
                question.addButton(L10n::text("file_chooser.replace.button"),
                                   QMessageBox::DestructiveRole);
            question.setDefaultButton(QMessageBox::Cancel);
            question.exec();
            if (question.clickedButton() != replace)
                return;
        }
        return finish({target});
    }
    }
}

// The one place that sets m_chosen. An empty choice keeps the dialog open, and after that test
// resize(1) can only shorten the list. The base class's accept() is named outright because the
// override would start the decision over.
void FileChooserDialog::finish(QList<QUrl> chosen)
{
    if (chosen.isEmpty())
        return;
    if (!m_request.several)
        chosen.resize(1);
    m_chosen = std::move(chosen);
    QDialog::accept();
}
