#pragma once

#include "Domain/Settings/SettingDescriptor.h"
#include "Features/Settings/Views/ColorSwatchButton.h"

#include <QGroupBox>
#include <QScrollArea>

#include <functional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;
class UserDefaults;

// The page of one settings tab: a scrolling column of sections (a header, rows, a footer in the
// small secondary style) whose rows are bound to registered settings. Every row writes its key
// the moment it changes (through UserSetting, with the key's type) and follows the key when
// something else writes it (another tab, a theme). Rows that do not apply are disabled, and in
// the Appearance tab dimmed, never hidden. Main thread.
class SettingsForm : public QScrollArea {
    Q_OBJECT
public:
    struct Section {
        QGroupBox* box = nullptr;
        QVBoxLayout* body = nullptr;
    };
    using Choices = QList<std::pair<QString, QString>>; // stored value, shown text

    SettingsForm(UserDefaults& defaults, QWidget* parent = nullptr);

    UserDefaults& defaults() const { return m_defaults; }

    // A section with a localised header (none when empty) and footer (none when empty).
    Section addSection(const char* headerKey, const char* footerKey = "");
    // Adds any widget as a row of `section`.
    void addRow(const Section& section, QWidget* row);
    QLabel* addSubheading(const Section& section, const char* key);

    QCheckBox* addFlag(const Section& section, const SettingDescriptor& setting,
                       const char* labelKey = nullptr);
    // A number field (stores what is typed, in the locale's format) and a stepper that keeps to
    // [minimum, maximum] one `step` at a time.
    QWidget* addNumber(const Section& section, const SettingDescriptor& setting,
                       const char* labelKey, double minimum, double maximum, double step = 1);
    QComboBox* addChoice(const Section& section, const SettingDescriptor& setting,
                         const char* labelKey, const Choices& choices);
    // The thirteen preset swatches and a "Custom…" colour picker (no alpha).
    QWidget* addColour(const Section& section, const SettingDescriptor& setting,
                       ColorSwatchButton::Face face = ColorSwatchButton::Face::placeholder,
                       ColorSwatchButton::Symbol symbol = ColorSwatchButton::Symbol::dottedCircle);
    // A continuous slider over [minimum, maximum] with the value as a whole percentage.
    QWidget* addSlider(const Section& section, const SettingDescriptor& setting,
                       const char* labelKey, double minimum, double maximum, int labelWidth = 0);

    // Keeps `row` enabled exactly while `applies()` holds, re-evaluated whenever one of `keys`
    // changes; `dim` also draws it at 0.45 opacity while disabled.
    void enableWhile(QWidget* row, const QList<const SettingDescriptor*>& keys,
                     std::function<bool()> applies, bool dim);

    // "45%": the value times 100, truncated toward zero.
    static QString percentText(double value);

private:
    void onChange(QWidget* owner, const SettingDescriptor& setting, std::function<void()> update);

    UserDefaults& m_defaults;
    QVBoxLayout* m_column = nullptr;
};
