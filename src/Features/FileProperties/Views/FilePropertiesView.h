#pragma once

#include "Domain/Models/FileAttributeToggle.h"
#include "Domain/Models/FileAttributes.h"

#include <QWidget>

#include <functional>
#include <optional>

class DisclosureSection;
class QCheckBox;
class QBoxLayout;
class QLabel;
class QLineEdit;
class UserDefaults;
class WrappedTextView;

// The properties of one item in five sections that open and close (general, permissions, more
// info, tags, comments): full size in the properties window, compact in the inspector. It shows
// what it is given and reports each edit as one toggle carrying the new value; its own display
// changes only when new attributes arrive. Names, tags and comments are plain text. A symbolic
// link's own permissions, lock, tags and comment are shown but cannot be edited; it shows where it
// points. An edit the item's `access` says the kernel would refuse is disabled, with the reason
// as its tooltip and in a note of its section. Images show their pixel size, audio files their
// tags and length, folders their entry count.
//
// Reads "appFontFamily" and "rightSidebarFontSize" (compact sizes) and follows their changes.
// Main thread only.
class FilePropertiesView : public QWidget {
    Q_OBJECT
public:
    using ToggleHandler = std::function<void(const FileAttributeToggle&)>;

    FilePropertiesView(bool compact, UserDefaults& defaults, QWidget* parent = nullptr);

    // Re-renders for `attributes`; open sections stay open.
    void setAttributes(const FileAttributes& attributes);
    const std::optional<FileAttributes>& attributes() const { return m_attributes; }
    // Without a handler the controls are shown but take no edits.
    void setToggleHandler(ToggleHandler handler);
    // Shown above the sections; empty hides it.
    void setErrorMessage(const QString& message);
    // While a folder's total is being measured its size row says so.
    void setSizePending(bool pending);

    // "m:ss", or "h:mm:ss" from an hour on.
    static QString durationText(int seconds);

    // The byte-count text, then the exact count: "1.5 MB (1,500,000 bytes)".
    static QString sizeString(qint64 bytes);

    // Controls by what they edit, for the hosts and tests.
    QCheckBox* hiddenBox() const { return m_hidden; }
    QCheckBox* hideExtensionBox() const { return m_hideExtension; }
    QCheckBox* lockedBox() const { return m_locked; }
    QCheckBox* permissionBox(PermissionWho who, PermissionBit bit) const;
    QLineEdit* tagsField() const { return m_tagsField; }
    QLineEdit* commentField() const { return m_comment; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* permissionsNote() const { return m_permissionsNote; }
    // The value shown in the row of `labelKey` ("file_properties.dimensions"); empty when the
    // row is hidden.
    QString rowText(const char* labelKey) const;
    QList<DisclosureSection*> sections() const { return m_sections; }

private:
    WrappedTextView* addRow(QBoxLayout* layout, const char* labelKey, bool monospaced);
    QLabel* addNote(QBoxLayout* layout);
    QCheckBox* addCheckBox(QLayout* layout, const char* labelKey);
    void emitToggle(const FileAttributeToggle& toggle);
    void render();
    void renderTags();
    void applyFonts();

    bool m_compact;
    UserDefaults& m_defaults;
    ToggleHandler m_handler;
    std::optional<FileAttributes> m_attributes;
    QList<DisclosureSection*> m_sections;
    QLabel* m_error = nullptr;
    bool m_sizePending = false;
    WrappedTextView* m_path = nullptr;
    WrappedTextView* m_linkTarget = nullptr;
    WrappedTextView* m_size = nullptr;
    WrappedTextView* m_itemCount = nullptr;
    WrappedTextView* m_modified = nullptr;
    WrappedTextView* m_created = nullptr;
    QCheckBox* m_hideExtension = nullptr;
    QCheckBox* m_hidden = nullptr;
    QCheckBox* m_permissions[3][3] = {};
    WrappedTextView* m_octal = nullptr;
    WrappedTextView* m_owner = nullptr;
    WrappedTextView* m_group = nullptr;
    QCheckBox* m_locked = nullptr;
    QLabel* m_linkNote = nullptr;
    DisclosureSection* m_moreInfo = nullptr;
    WrappedTextView* m_contentCreated = nullptr;
    WrappedTextView* m_dimensions = nullptr;
    WrappedTextView* m_title = nullptr;
    WrappedTextView* m_artist = nullptr;
    WrappedTextView* m_album = nullptr;
    WrappedTextView* m_duration = nullptr;
    QLabel* m_generalNote = nullptr;
    QLabel* m_permissionsNote = nullptr;
    QLabel* m_notesNote = nullptr;
    QWidget* m_tagChips = nullptr;
    QLabel* m_noTags = nullptr;
    QLineEdit* m_tagsField = nullptr;
    QLineEdit* m_comment = nullptr;
    QList<QLabel*> m_rowLabels;
    QList<WrappedTextView*> m_values;
    QList<QWidget*> m_texts;
};
