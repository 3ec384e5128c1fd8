/*
 * Shows one item's attributes in collapsible sections and turns clicks and committed text into
 * edit requests. The widgets are created once, in the constructor; `render` then rewrites them
 * from the stored attributes whenever those, the handler or the size-pending flag change. Edits
 * travel the other way: a control builds a `FileAttributeToggle`, `emitToggle` hands it to the
 * host's handler, and the host passes new attributes back. Without a handler the view is
 * read-only. Text widgets are also registered in lists by role, which `applyFonts` walks, so one
 * left out of them would not follow the font settings.
 */
#include "Features/FileProperties/Views/FilePropertiesView.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserSetting.h"
#include "Common/UI/AppFont.h"
#include "Common/UI/FolderTagTint.h"
#include "Common/UI/WrappedTextView.h"
#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/FileProperties/Views/DisclosureSection.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString& fontSizeKey = Setting::rightSidebarFontSize.key;
// The grid's row and column numbers index these two arrays, while `permissionBox` finds the same
// boxes by casting the enumerators to int. The order here must therefore match the enumerators'
// values, or a click would edit a different bit than the box stands for.
constexpr PermissionWho whos[] = {PermissionWho::owner, PermissionWho::group,
                                  PermissionWho::others};
constexpr PermissionBit bits[] = {PermissionBit::read, PermissionBit::write,
                                  PermissionBit::execute};

// A missing date gives an empty string, which makes `render` hide the whole row. Dates are
// converted to local time before they are formatted for the user's locale.
QString dateText(const std::optional<QDateTime>& date)
{
    return date ? QLocale().toString(date->toLocalTime(), QLocale::ShortFormat) : QString();
}

// Uses the same numbering as the grid: who 0, 1, 2 is owner, group, others and bit 0, 1, 2 is
// read, write, execute. So who 1 with bit 2 reads the group's execute flag.
bool bitOf(const POSIXPermissions& posix, int who, int bit)
{
    const RWX& triple = who == 0 ? posix.owner : who == 1 ? posix.group : posix.others;
    return bit == 0 ? triple.read : bit == 1 ? triple.write : triple.execute;
}

QPixmap tagDot(int colorIndex)
{
    QPixmap dot(8, 8);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // An index that has no tint of its own is drawn gray, so a tag still gets a dot.
    painter.setBrush(FolderTagTint::color(colorIndex).value_or(QColor(Qt::gray)));
    painter.drawEllipse(dot.rect());
    return dot;
}

// Tags as the user types them: comma-separated, trimmed, empty pieces and repeats dropped.
QStringList parseTags(const QString& text)
{
    QStringList names;
    // For example, "red, ,Blue,red" gives red and Blue. The comparison is case-sensitive, so "red"
    // and "Red" would both be kept, and the first occurrence decides the order.
    for (const QString& piece : text.split(u',')) {
        const QString name = piece.trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace

FilePropertiesView::FilePropertiesView(bool compact, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_compact(compact)
    , m_defaults(defaults)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("propertiesError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #D70015;"));
    m_error->hide();
    layout->addWidget(m_error);

    // Adds a section to the layout and also to `m_sections`, through which `applyFonts` reaches
    // its header.
    const auto section = [&](const char* key) {
        auto* added = new DisclosureSection(L10n::text(key), this);
        m_sections << added;
        layout->addWidget(added);
        return added;
    };

    DisclosureSection* general = section("file_properties.section.general");
    QVBoxLayout* generalLayout = general->contentLayout();
    generalLayout->setSpacing(4);
    m_path = addRow(generalLayout, "file_properties.path", true);
    m_linkTarget = addRow(generalLayout, "file_properties.link_target", true);
    m_size = addRow(generalLayout, "file_properties.size", false);
    m_itemCount = addRow(generalLayout, "file_properties.items", false);
    m_modified = addRow(generalLayout, "file_properties.modified", false);
    m_created = addRow(generalLayout, "file_properties.created", false);
    m_hideExtension = addCheckBox(generalLayout, "file_properties.hide_extension");
    // Only the macOS Finder reads the hidden-extension flag; nothing on Linux would honour it.
#ifndef Q_OS_MACOS
    m_hideExtension->hide();
#endif
    m_hidden = addCheckBox(generalLayout, "file_properties.hidden");
    m_generalNote = addNote(generalLayout);
    // `clicked` is emitted for the user's action and not for `setChecked`, so the states that
    // `render` writes into the boxes don't come back as edits. The other check boxes below rely on
    // this as well.
    connect(m_hideExtension, &QCheckBox::clicked, this,
            [this](bool on) { emitToggle(FileAttributeToggle::hiddenExtension(on)); });
    connect(m_hidden, &QCheckBox::clicked, this,
            [this](bool on) { emitToggle(FileAttributeToggle::hidden(on)); });

    DisclosureSection* permissions = section("file_properties.section.permissions");
    QVBoxLayout* permissionsLayout = permissions->contentLayout();
    permissionsLayout->setSpacing(8);
    auto* gridHost = new QWidget(permissions);
    auto* grid = new QGridLayout(gridHost);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    const char* headers[] = {"R", "W", "X"};
    // Row 0 holds these headers and column 0 the names of who is meant, so the box for (who, bit)
    // sits in cell (who + 1, bit + 1). The group's write box, who 1 and bit 1, is in cell (2, 2)
    // and is named permission_1_1.
    for (int bit = 0; bit < 3; ++bit) {
        auto* header = new QLabel(L10n::text(headers[bit]), gridHost);
        header->setTextFormat(Qt::PlainText);
        header->setAlignment(Qt::AlignCenter);
        m_texts << header;
        grid->addWidget(header, 0, bit + 1);
    }
    const char* whoKeys[] = {"file_properties.permissions.owner",
                             "file_properties.permissions.group",
                             "file_properties.permissions.others"};
    for (int who = 0; who < 3; ++who) {
        auto* label = new QLabel(L10n::text(whoKeys[who]), gridHost);
        label->setTextFormat(Qt::PlainText);
        label->setForegroundRole(QPalette::PlaceholderText);
        m_texts << label;
        grid->addWidget(label, who + 1, 0);
        for (int bit = 0; bit < 3; ++bit) {
            auto* box = new QCheckBox(gridHost);
            box->setObjectName(QStringLiteral("permission_%1_%2").arg(who).arg(bit));
            m_permissions[who][bit] = box;
            grid->addWidget(box, who + 1, bit + 1, Qt::AlignCenter);
            // The loop variables are captured by value, so each box keeps its own pair after the
            // loops have moved on.
            connect(box, &QCheckBox::clicked, this, [this, who, bit](bool on) {
                emitToggle(FileAttributeToggle::permission(whos[who], bits[bit], on));
            });
        }
    }
    // Column 4 is empty and takes up the spare width, which keeps the three box columns close to
    // their labels.
    grid->setColumnStretch(4, 1);
    permissionsLayout->addWidget(gridHost);
    m_octal = addRow(permissionsLayout, "file_properties.permissions.octal", true);
    m_owner = addRow(permissionsLayout, "file_properties.permissions.owner", false);
    m_group = addRow(permissionsLayout, "file_properties.permissions.group", false);
    m_locked = addCheckBox(permissionsLayout, "file_properties.locked");
    connect(m_locked, &QCheckBox::clicked, this,
            [this](bool on) { emitToggle(FileAttributeToggle::locked(on)); });
    m_permissionsNote = addNote(permissionsLayout);
    m_linkNote = new QLabel(L10n::text("file_properties.symbolic_link_note"), permissions);
    m_linkNote->setTextFormat(Qt::PlainText);
    m_linkNote->setWordWrap(true);
    m_linkNote->setForegroundRole(QPalette::PlaceholderText);
    m_texts << m_linkNote;
    permissionsLayout->addWidget(m_linkNote);

    m_moreInfo = section("file_properties.section.more_info");
    m_contentCreated =
        addRow(m_moreInfo->contentLayout(), "file_properties.content_created", false);
    m_dimensions = addRow(m_moreInfo->contentLayout(), "file_properties.dimensions", false);
    m_title = addRow(m_moreInfo->contentLayout(), "file_properties.audio.title", false);
    m_artist = addRow(m_moreInfo->contentLayout(), "file_properties.audio.artist", false);
    m_album = addRow(m_moreInfo->contentLayout(), "file_properties.audio.album", false);
    m_duration = addRow(m_moreInfo->contentLayout(), "file_properties.audio.duration", false);

    DisclosureSection* tags = section("file_properties.section.tags");
    m_noTags = new QLabel(L10n::text("file_properties.no_tags"), tags);
    m_noTags->setTextFormat(Qt::PlainText);
    m_noTags->setForegroundRole(QPalette::PlaceholderText);
    m_texts << m_noTags;
    tags->contentLayout()->addWidget(m_noTags);
    m_tagChips = new QWidget(tags);
    // The layout installs itself on `m_tagChips`. `renderTags` fetches it back with a static cast
    // to `QGridLayout`, so another layout type here needs a change there too.
    new QGridLayout(m_tagChips);
    m_tagChips->layout()->setContentsMargins(0, 0, 0, 0);
    tags->contentLayout()->addWidget(m_tagChips);
    m_tagsField = new QLineEdit(tags);
    m_tagsField->setObjectName(QStringLiteral("tagsField"));
    m_tagsField->setPlaceholderText(L10n::text("file_properties.tags.placeholder"));
    m_texts << m_tagsField;
    tags->contentLayout()->addWidget(m_tagsField);
    m_notesNote = addNote(tags->contentLayout());
    // Committed by Return only: leaving the field half typed changes nothing.
    connect(m_tagsField, &QLineEdit::returnPressed, this, [this] {
        const QStringList names = parseTags(m_tagsField->text());
        // The parsed names are compared, not the raw text, so a change of spacing alone writes
        // nothing. The comparison respects order: turning "red, blue" into "blue, red" counts as
        // an edit.
        if (m_attributes && names != m_attributes->tagNames)
            emitToggle(FileAttributeToggle::tags(names));
    });

    DisclosureSection* comments = section("file_properties.section.comments");
    m_comment = new QLineEdit(comments);
    m_comment->setObjectName(QStringLiteral("commentField"));
    m_comment->setPlaceholderText(L10n::text("file_properties.no_comment"));
    m_texts << m_comment;
    comments->contentLayout()->addWidget(m_comment);
    connect(m_comment, &QLineEdit::returnPressed, this, [this] {
        const QString text = m_comment->text();
        // A missing comment counts as an empty one, so pressing Return in an untouched empty field
        // sends nothing.
        if (m_attributes && text != m_attributes->finderComment.value_or(QString()))
            emitToggle(FileAttributeToggle::comment(text));
    });
    layout->addStretch(1);

    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == AppFont::familyKey || key == fontSizeKey)
            applyFonts();
    });
    // Runs after all rows, notes and sections have been registered, because it styles only what is
    // in those lists at the time of the call.
    applyFonts();
    // Starts without a handler, which means read-only. The `render` this triggers returns at once,
    // as there are no attributes to show yet.
    setToggleHandler({});
}

// Builds a caption above a value, both inside a host widget of their own. `render` and `rowText`
// reach that host as the value's direct parent, so that hiding it removes caption and value
// together; putting another widget between them would break this. The two properties set on the
// value serve `applyFonts`, which chooses the font by "monospaced", and `rowText`, which searches
// by "labelKey".
WrappedTextView* FilePropertiesView::addRow(QBoxLayout* layout, const char* labelKey,
                                            bool monospaced)
{
    auto* row = new QWidget(this);
    auto* rowLayout = new QVBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(2);
    auto* label = new QLabel(L10n::text(labelKey), row);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    auto* value = new WrappedTextView(row);
    value->setProperty("monospaced", monospaced);
    rowLayout->addWidget(label);
    rowLayout->addWidget(value);
    layout->addWidget(row);
    value->setProperty("labelKey", QString::fromLatin1(labelKey));
    m_rowLabels << label;
    m_values << value;
    return value;
}

// Gives an empty string both for an unknown key and for a row hidden for lack of a value.
// `isHidden` reports the row's own hidden state, so a row inside a collapsed section, or in a
// window not yet shown, still gives its text.
QString FilePropertiesView::rowText(const char* labelKey) const
{
    for (const WrappedTextView* value : m_values) {
        if (value->property("labelKey").toString() == QLatin1String(labelKey))
            return value->parentWidget()->isHidden() ? QString() : value->text();
    }
    return {};
}

// A note starts hidden and appears once `render` has a reason to put in it.
QLabel* FilePropertiesView::addNote(QBoxLayout* layout)
{
    auto* note = new QLabel(this);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    note->hide();
    m_texts << note;
    layout->addWidget(note);
    return note;
}

// The flag matters only for a folder whose size is still unknown; `render` shows the "calculating"
// text for it in place of an empty row.
void FilePropertiesView::setSizePending(bool pending)
{
    if (m_sizePending == pending)
        return;
    m_sizePending = pending;
    render();
}

QCheckBox* FilePropertiesView::addCheckBox(QLayout* layout, const char* labelKey)
{
    auto* box = new QCheckBox(L10n::text(labelKey), this);
    m_texts << box;
    layout->addWidget(box);
    return box;
}

QCheckBox* FilePropertiesView::permissionBox(PermissionWho who, PermissionBit bit) const
{
    return m_permissions[int(who)][int(bit)];
}

// Whether a handler is set decides if the controls are editable, so replacing it has to redraw
// them. An empty handler makes the view read-only again.
void FilePropertiesView::setToggleHandler(ToggleHandler handler)
{
    m_handler = std::move(handler);
    render();
}

// Written straight to the label and not through `render`, so a message can be shown before there
// are any attributes, and redrawing the item leaves it in place.
void FilePropertiesView::setErrorMessage(const QString& message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

// Qt has already flipped the clicked box by the time this runs. The closing `render` sets it back
// to the stored attributes, which are the edited ones if the handler called `setAttributes` before
// returning. An edit that the host ignores therefore doesn't stay on screen.
void FilePropertiesView::emitToggle(const FileAttributeToggle& toggle)
{
    if (m_handler)
        m_handler(toggle);
    // The display follows the attributes the host passes back, not the click.
    render();
}

// Keeps its own copy, from which later redraws for a new handler or a pending size are made
// without asking the host again.
void FilePropertiesView::setAttributes(const FileAttributes& attributes)
{
    m_attributes = attributes;
    render();
}

void FilePropertiesView::render()
{
    if (!m_attributes)
        return;
    const FileAttributes& shown = *m_attributes;
    // An empty text hides the row with its caption, so the helpers above signal a missing value by
    // returning an empty string.
    const auto setRow = [](WrappedTextView* value, const QString& text) {
        value->setText(text);
        value->parentWidget()->setVisible(!text.isEmpty());
    };
    // As a person reads them: a name that is not text shows its bytes escaped, as in the list.
    setRow(m_path, FileNameBytes::displayed(QDir::toNativeSeparators(shown.url.toLocalFile())));
    setRow(m_linkTarget, FileNameBytes::displayed(shown.symbolicLinkTarget.value_or(QString())));
    // A known size wins even while the pending flag is set. Without one, a folder being measured
    // shows the placeholder, and anything else loses the row.
    setRow(m_size, shown.size ? sizeString(*shown.size)
                   : shown.isDirectory && m_sizePending
                       ? L10n::text("file_properties.size.calculating")
                       : QString());
    setRow(m_itemCount, shown.itemCount
                            ? L10n::format(QStringLiteral("file_properties.items.count %lld"),
                                           {L10n::count(*shown.itemCount)})
                            : QString());
    setRow(m_modified, dateText(shown.modificationDate));
    setRow(m_created, dateText(shown.creationDate));
    // The mode is printed in octal and padded to four digits: a mode with the decimal value 420
    // reads 0644.
    setRow(m_octal, shown.posix.symbolicString() + QStringLiteral("   ")
                        + QString::asprintf("%04o", unsigned(shown.posix.mode)));
    setRow(m_owner, shown.ownerName);
    setRow(m_group, shown.groupName);
    setRow(m_contentCreated, dateText(shown.contentCreationDate));
    setRow(m_dimensions, shown.pixelSize ? L10n::format(
                             QStringLiteral("file_properties.dimensions.pixels %lld %lld"),
                             {QString::number(shown.pixelSize->width()),
                              QString::number(shown.pixelSize->height())})
                                         : QString());
    const AudioTags audio = shown.audioTags.value_or(AudioTags{});
    setRow(m_title, audio.title.value_or(QString()));
    setRow(m_artist, audio.artist.value_or(QString()));
    setRow(m_album, audio.album.value_or(QString()));
    setRow(m_duration, audio.durationSeconds ? durationText(*audio.durationSeconds) : QString());
    // Every row of this section is drawn from one of these three values, so without them the
    // header would stand over nothing.
    m_moreInfo->setVisible(shown.contentCreationDate || shown.pixelSize || shown.audioTags);

    const bool editable = bool(m_handler);
    // A link's own mode, lock and attributes are never edited: the change would reach its target.
    const bool ownEditable = editable && !shown.isSymbolicLink;
    // What the kernel would refuse is disabled before the click, with the reason beside it; a
    // link says so once in its own note.
    const FileAttributeAccess& access = shown.access;
    // Gives no text for a symbolic link whatever the block is, because the link note already
    // explains that case. Callers take an empty text to mean that nothing stands in the way.
    const auto reason = [&shown](FileEditBlock block) {
        return shown.isSymbolicLink || block == FileEditBlock::none
                   ? QString()
                   : L10n::text(localizationKey(block));
    };
    // A box is enabled only if editing is allowed in general and no reason speaks against it; the
    // same reason becomes its tooltip. The blocker keeps `setChecked` from emitting signals while
    // the box is redrawn.
    const auto show = [](QCheckBox* box, bool on, bool enabled, const QString& why) {
        const QSignalBlocker blocker(box);
        box->setChecked(on);
        box->setEnabled(enabled && why.isEmpty());
        box->setToolTip(why);
    };
    // Drops empty reasons, then repeats: if the permissions and the lock are refused for the same
    // cause, the note states it once. With nothing left the label is hidden.
    const auto note = [](QLabel* label, QStringList reasons) {
        reasons.removeAll(QString());
        reasons.removeDuplicates();
        label->setText(reasons.join(u'\n'));
        label->setVisible(!reasons.isEmpty());
    };
    show(m_hideExtension, shown.hasHiddenExtension, ownEditable, QString());
    // The hidden flag goes by `editable`, not `ownEditable`, so its box stays usable for a
    // symbolic link while the other boxes are disabled.
    const QString hiddenReason = editable ? reason(access.hidden) : QString();
    show(m_hidden, shown.isHidden, editable, hiddenReason);
    const QString lockReason = ownEditable ? reason(access.lock) : QString();
    show(m_locked, shown.isLocked, ownEditable, lockReason);
    // The reasons are asked for only when editing is possible at all, so a read-only view has
    // disabled boxes but no notes about why.
    const QString permissionsReason = ownEditable ? reason(access.permissions) : QString();
    for (int who = 0; who < 3; ++who) {
        for (int bit = 0; bit < 3; ++bit)
            show(m_permissions[who][bit], bitOf(shown.posix, who, bit), ownEditable,
                 permissionsReason);
    }
    note(m_generalNote, {hiddenReason});
    note(m_permissionsNote, {permissionsReason, lockReason});
    m_linkNote->setVisible(shown.isSymbolicLink);
    renderTags();
    // One reason covers both tags and comment, as both depend on `access.notes`.
    const QString notesReason = ownEditable ? reason(access.notes) : QString();
    const bool notesEditable = ownEditable && notesReason.isEmpty();
    m_tagsField->setText(shown.tagNames.join(QStringLiteral(", ")));
    m_tagsField->setReadOnly(!notesEditable);
    // The tags field is hidden when it can't be edited, since the chips already show the same
    // names. The comment has no other display, so its field stays visible and becomes read-only.
    m_tagsField->setVisible(notesEditable);
    m_comment->setText(shown.finderComment.value_or(QString()));
    m_comment->setReadOnly(!notesEditable);
    m_comment->setToolTip(notesReason);
    note(m_notesNote, {notesReason});
}

// Hours appear only from 3600 seconds on: 3725 gives 1:02:05, while 185 gives 3:05. A negative
// length is treated as zero and gives 0:00.
QString FilePropertiesView::durationText(int seconds)
{
    const int whole = std::max(0, seconds);
    return whole >= 3600
               ? QString::asprintf("%d:%02d:%02d", whole / 3600, whole / 60 % 60, whole % 60)
               : QString::asprintf("%d:%02d", whole / 60, whole % 60);
}

// Rebuilds the chips from scratch on each `render`. It reads `m_attributes` without a test, so it
// may be called only once attributes have been set.
void FilePropertiesView::renderTags()
{
    auto* grid = static_cast<QGridLayout*>(m_tagChips->layout());
    // The old name labels must leave `m_texts` before they are deleted below; otherwise the
    // `applyFonts` call at the end would reach destroyed widgets.
    m_texts.removeIf([this](QWidget* text) { return m_tagChips->isAncestorOf(text); });
    while (QLayoutItem* item = grid->takeAt(0)) {
        // `takeAt` hands over the layout item, and deleting that doesn't delete the widget it
        // holds, so both are deleted. The chip takes its dot and name along as its children.
        delete item->widget();
        delete item;
    }
    const QStringList& names = m_attributes->tagNames;
    m_noTags->setVisible(names.isEmpty());
    m_tagChips->setVisible(!names.isEmpty());
    const int columns = m_compact ? 2 : 3;
    for (qsizetype index = 0; index < names.size(); ++index) {
        // The list of colors may be shorter than the list of names; a tag without an entry uses
        // index 0.
        const int color = index < m_attributes->tagColorIndices.size()
                              ? m_attributes->tagColorIndices.at(index)
                              : 0;
        auto* chip = new QWidget(m_tagChips);
        auto* chipLayout = new QHBoxLayout(chip);
        chipLayout->setContentsMargins(6, 2, 6, 2);
        chipLayout->setSpacing(4);
        auto* dot = new QLabel(chip);
        dot->setTextFormat(Qt::PlainText);
        dot->setPixmap(tagDot(color));
        auto* name = new QLabel(names.at(index), chip);
        name->setTextFormat(Qt::PlainText);
        m_texts << name;
        chipLayout->addWidget(dot);
        chipLayout->addWidget(name, 1);
        // Chips fill the grid row by row. The fifth one, index 4, lands in row 2, column 0 with
        // two columns, and in row 1, column 1 with three.
        grid->addWidget(chip, int(index) / columns, int(index) % columns);
    }
    // The name labels were created just now and have no font from the settings yet.
    applyFonts();
}

// Reads the family and base size afresh on each call and styles every registered widget, so it
// serves a change of settings as well as newly built chips.
void FilePropertiesView::applyFonts()
{
    const QString family = m_defaults.string(AppFont::familyKey);
    const double base = UserSetting::number(Setting::rightSidebarFontSize, m_defaults);
    // The compact form scales with the setting: a base of 12 with offset -3 gives 11 - 2 = 9
    // points, and the lower limit of 6 keeps small bases legible. The full form uses the fixed
    // `normal` size and ignores the base.
    const auto size = [this, base](double normal, double offset) {
        return std::max(6.0, m_compact ? base + offset : normal);
    };
    for (DisclosureSection* section : m_sections)
        section->header()->setFont(AppFont::font(family, size(13, -1), QFont::DemiBold));
    for (QLabel* label : m_rowLabels)
        label->setFont(AppFont::font(family, size(11, -3), QFont::Normal));
    for (WrappedTextView* value : m_values) {
        // Values take the system's fixed-width font or the application's default one, not the
        // chosen family; of the font settings only the size reaches them.
        QFont font = value->property("monospaced").toBool()
                         ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                         : QFont();
        font.setPointSizeF(size(12, -2));
        value->setFont(font);
    }
    for (QWidget* text : m_texts)
        text->setFont(AppFont::font(family, size(12, -2), QFont::Normal));
}

// Puts the rounded size next to the exact byte count, so items that round to the same figure can
// still be told apart.
QString FilePropertiesView::sizeString(qint64 bytes)
{
    // The lists' units (kB, MB), so one file never reads as two sizes.
    return L10n::format(QStringLiteral("file_properties.size.exact %@ %@"),
                        {DataSizeText::format(bytes), L10n::count(bytes)});
}
