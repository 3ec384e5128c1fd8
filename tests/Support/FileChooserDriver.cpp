#include "Support/FileChooserDriver.h"

#include "Domain/Support/FileNameBytes.h"
#include "Features/FileList/ViewModels/FileTableModel.h"
#include "Features/FileList/Views/FileTableView.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// A point over the name text of `shown`'s row, past the icon; none when it is not listed.
std::optional<QPoint> namePoint(FileChooserDialog& chooser, const QString& shown)
{
    FileTableView& table = *chooser.table();
    const QList<FileItem>& items = table.tableModel().items();
    for (int row = 0; row < items.size(); ++row) {
        if (items.at(row).displayName() != shown)
            continue;
        table.scrollTo(table.model()->index(row, 0));
        const QRect cell = table.visualRect(
            table.model()->index(row, FileTableModel::sectionOf(FileListColumn::name)));
        return QPoint(cell.left() + 30, cell.center().y());
    }
    return std::nullopt;
}

} // namespace

FileChooserDriver::FileChooserDriver(std::function<void(FileChooserDialog&)> steps)
    : m_steps(std::move(steps))
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        auto* chooser = qobject_cast<FileChooserDialog*>(QApplication::activeModalWidget());
        if (!chooser || !chooser->isListed())
            return;
        m_timer.stop();
        m_ran = true;
        m_steps(*chooser);
    });
    m_timer.start();
}

FileChooserDriver::~FileChooserDriver() = default;

bool FileChooserDriver::waitForListing(FileChooserDialog& chooser)
{
    return QTest::qWaitFor([&] { return chooser.isListed(); }, 10000);
}

bool FileChooserDriver::click(FileChooserDialog& chooser, const QString& shown,
                              Qt::KeyboardModifiers modifiers)
{
    const std::optional<QPoint> point = namePoint(chooser, shown);
    if (!point)
        return false;
    QTest::mouseClick(chooser.table()->viewport(), Qt::LeftButton, modifiers, *point);
    return true;
}

bool FileChooserDriver::open(FileChooserDialog& chooser, const QString& shown)
{
    const std::optional<QPoint> point = namePoint(chooser, shown);
    if (!point)
        return false;
    QTest::mouseDClick(chooser.table()->viewport(), Qt::LeftButton, {}, *point);
    return chooser.result() == QDialog::Accepted || !chooser.isVisible()
           || waitForListing(chooser);
}

bool FileChooserDriver::walkTo(FileChooserDialog& chooser, const QString& path)
{
    QListWidget& places = *chooser.places();
    QListWidgetItem* root = places.item(places.count() - 1);
    if (!root || root->data(Qt::UserRole).toString() != QLatin1StringView("/"))
        return false;
    QTest::mouseClick(places.viewport(), Qt::LeftButton, {}, places.visualItemRect(root).center());
    if (!waitForListing(chooser))
        return false;
    bool hiddenShown = false;
    for (const QString& component : path.split(u'/', Qt::SkipEmptyParts)) {
        if (component.startsWith(u'.') && !hiddenShown) {
            QTest::keyClick(&chooser, Qt::Key_H, Qt::ControlModifier);
            hiddenShown = true;
            if (!waitForListing(chooser))
                return false;
        }
        if (!open(chooser, FileNameBytes::displayed(component)))
            return false;
    }
    if (hiddenShown) {
        QTest::keyClick(&chooser, Qt::Key_H, Qt::ControlModifier);
        if (!waitForListing(chooser))
            return false;
    }
    return FileNameBytes::localPath(chooser.folder()) == path;
}

void FileChooserDriver::choose(FileChooserDialog& chooser)
{
    QTest::mouseClick(chooser.chooseButton(), Qt::LeftButton);
}

QStringList FileChooserDriver::shownNames(const FileChooserDialog& chooser)
{
    QStringList names;
    for (const FileItem& item : chooser.table()->tableModel().items())
        names << item.displayName();
    return names;
}
