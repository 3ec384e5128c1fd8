/*
 * Builds the widgets of a settings page and ties them in both directions to keys in one shared
 * `UserDefaults`. A caller first gets a section from `addSection`, then passes it to the row
 * builders, which create the widget, fill it from the stored value and hand it to `addRow` for
 * placement. A user's edit goes out through `UserSetting::set`; a write to the key comes back
 * through the `changed` signal, which `onChange` filters by key before it runs the row's refresh.
 * The row builders' lambdas hold the `SettingDescriptor` by reference, so a descriptor must live
 * as long as the rows made from it.
 */
#include "Features/Settings/Views/SettingsForm.h"

#include "Common/UI/ColorHex.h"
#include "Common/UI/FocusColorSetting.h"
#include "Common/UI/BackgroundColorSetting.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Plain text format keeps markup characters in a translated string literal. The colour is set as a
// palette role rather than a fixed value, so it follows the palette in use.
QLabel* secondaryLabel(const QString& text, QWidget* parent, bool small)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    if (small) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        label->setFont(font);
    }
    return label;
}

// `QSlider` holds integers only, so slider values are scaled by this factor: 0.45 becomes position
// 450, and one position is 0.001.
constexpr int sliderSteps = 1000;

} // namespace

SettingsForm::SettingsForm(UserDefaults& defaults, QWidget* parent)
    : QScrollArea(parent)
    , m_defaults(defaults)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(this);
    m_column = new QVBoxLayout(content);
    m_column->setSpacing(14);
    // This stretch stays the last item of the column and takes the spare height, so sections sit
    // packed at the top. `addSection` counts on it being there.
    m_column->addStretch(1);
    setWidget(content);
}

SettingsForm::Section SettingsForm::addSection(const char* headerKey, const char* footerKey)
{
    // Both keys are dereferenced to test for emptiness, so pass "" for none, not a null pointer.
    auto* box = new QGroupBox(*headerKey ? L10n::text(headerKey) : QString(), widget());
    box->setObjectName(QString::fromLatin1(*headerKey ? headerKey : "section"));
    auto* body = new QVBoxLayout(box);
    if (*footerKey) {
        QLabel* footer = secondaryLabel(L10n::text(footerKey), box, true);
        footer->setObjectName(QString::fromLatin1(footerKey));
        body->addWidget(footer);
    }
    // Inserts just before the closing stretch: with two sections present the count is 3, so the
    // new box goes in at index 2 and the stretch moves to 3.
    m_column->insertWidget(m_column->count() - 1, box);
    return {box, body};
}

void SettingsForm::addRow(const Section& section, QWidget* row)
{
    // Rows go above the footer, which stays last.
    const bool hasFooter =
        section.body->count() > 0
        && qobject_cast<QLabel*>(section.body->itemAt(section.body->count() - 1)->widget());
    // With two rows and a footer the count is 3, so the new row takes index 2 and pushes the
    // footer to 3.
    const int footerIndex = hasFooter ? section.body->count() - 1 : section.body->count();
    section.body->insertWidget(footerIndex, row);
}

QLabel* SettingsForm::addSubheading(const Section& section, const char* key)
{
    QLabel* label = secondaryLabel(L10n::text(key), section.box, false);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setObjectName(QString::fromLatin1(key));
    addRow(section, label);
    return label;
}

// `owner` is the connection's context object, so the connection ends when that widget is destroyed
// and `update` can't run on a dead one. Pass a widget that lives no longer than whatever `update`
// captures.
void SettingsForm::onChange(QWidget* owner, const SettingDescriptor& setting,
                            std::function<void()> update)
{
    const QString key = setting.key;
    connect(&m_defaults, &UserDefaults::changed, owner, [key, update](const QString& changed) {
        if (changed == key)
            update();
    });
}

QCheckBox* SettingsForm::addFlag(const Section& section, const SettingDescriptor& setting,
                                 const char* labelKey)
{
    // A null `labelKey` falls back to the descriptor's own label.
    auto* box = new QCheckBox(L10n::text(labelKey ? labelKey : setting.labelKey), section.box);
    box->setObjectName(setting.key);
    box->setChecked(UserSetting::flag(setting, m_defaults));
    connect(box, &QCheckBox::toggled, this,
            [this, &setting](bool on) { UserSetting::set(setting, on, m_defaults); });
    // The blocker is what stops a loop: without it `setChecked` would emit `toggled`, and the
    // handler above would write the key again in answer to a change of that key.
    onChange(box, setting, [this, box, &setting] {
        const QSignalBlocker block(box);
        box->setChecked(UserSetting::flag(setting, m_defaults));
    });
    addRow(section, box);
    return box;
}

QWidget* SettingsForm::addNumber(const Section& section, const SettingDescriptor& setting,
                                 const char* labelKey, double minimum, double maximum, double step)
{
    auto* row = new QWidget(section.box);
    row->setObjectName(setting.key);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new QLabel(L10n::text(labelKey), row));
    line->addStretch(1);
    auto* field = new QLineEdit(row);
    field->setObjectName(QStringLiteral("field"));
    field->setFixedWidth(50);
    field->setAlignment(Qt::AlignRight);
    field->setValidator(new QDoubleValidator(field));
    auto* down = new QToolButton(row);
    down->setObjectName(QStringLiteral("down"));
    down->setArrowType(Qt::DownArrow);
    auto* up = new QToolButton(row);
    up->setObjectName(QStringLiteral("up"));
    up->setArrowType(Qt::UpArrow);
    line->addWidget(field);
    line->addWidget(down);
    line->addWidget(up);

    // Needs no signal blocker, as `setText` does not emit `editingFinished`, the one field signal
    // that writes the key.
    auto show = [this, field, &setting] {
        field->setText(QLocale().toString(UserSetting::storedNumber(setting, m_defaults), 'g', 6));
    };
    show();
    onChange(field, setting, show);
    // A typed value is kept as the field then shows it: within the row's range.
    connect(field, &QLineEdit::editingFinished, this,
            [this, field, &setting, minimum, maximum, show] {
                // Text that does not parse in the current locale, or is not finite, stores
                // nothing. The closing `show()` then puts the stored value back, and it also
                // displays the limit when a number was clamped: with a range of 10 to 20, typing
                // 25 stores and shows 20.
                bool ok = false;
                const double typed = QLocale().toDouble(field->text(), &ok);
                if (ok && std::isfinite(typed))
                    UserSetting::set(setting, std::clamp(typed, minimum, maximum), m_defaults);
                show();
            });
    auto stepBy = [this, &setting, minimum, maximum, step](double direction) {
        const double current = UserSetting::storedNumber(setting, m_defaults);
        // Tested before clamping because the stored value may lie outside the range. With a
        // maximum of 20 and 30 stored, pressing up must do nothing; the clamp alone would lower it
        // to 20. Pressing down from 30 by 1 gives 29, which is clamped to 20.
        if ((direction > 0 && current >= maximum) || (direction < 0 && current <= minimum))
            return;
        UserSetting::set(setting, std::clamp(current + direction * step, minimum, maximum),
                         m_defaults);
    };
    connect(up, &QToolButton::clicked, this, [stepBy] { stepBy(1); });
    connect(down, &QToolButton::clicked, this, [stepBy] { stepBy(-1); });
    addRow(section, row);
    return row;
}

// Returns the combo box, not the row around it, so disabling the result leaves the label as it is.
QComboBox* SettingsForm::addChoice(const Section& section, const SettingDescriptor& setting,
                                   const char* labelKey, const Choices& choices)
{
    auto* row = new QWidget(section.box);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new QLabel(L10n::text(labelKey), row));
    line->addStretch(1);
    auto* combo = new QComboBox(row);
    combo->setObjectName(setting.key);
    for (const auto& [value, text] : choices)
        combo->addItem(text, value);
    line->addWidget(combo);
    auto show = [this, combo, &setting] {
        const QSignalBlocker block(combo);
        // `findData` gives -1 for a stored value that is not among the choices. The box then shows
        // no selection and the key keeps its value.
        combo->setCurrentIndex(combo->findData(UserSetting::text(setting, m_defaults)));
    };
    show();
    onChange(combo, setting, show);
    // `activated` fires only when the user picks an entry, so a refresh from code never writes the
    // key.
    connect(combo, &QComboBox::activated, this, [this, combo, &setting](int index) {
        UserSetting::set(setting, combo->itemData(index), m_defaults);
    });
    addRow(section, row);
    return combo;
}

QWidget* SettingsForm::addColour(const Section& section, const SettingDescriptor& setting,
                                 ColorSwatchButton::Face face, ColorSwatchButton::Symbol symbol)
{
    auto* row = new QWidget(section.box);
    row->setObjectName(setting.key);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 4, 0, 4);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    column->addLayout(grid);
    QList<ColorSwatchButton*> swatches;
    const QList<FocusColorSetting::Preset>& palette = FocusColorSetting::palette();
    for (qsizetype i = 0; i < palette.size(); ++i) {
        const FocusColorSetting::Preset& preset = palette.at(i);
        auto* swatch = new ColorSwatchButton(preset.color, face, symbol, row);
        // The object name doubles as the swatch's value: `show` below compares it with the stored
        // text, so changing the name breaks the selection mark.
        swatch->setObjectName(preset.rawValue);
        swatch->setToolTip(L10n::text(preset.localizationKey));
        // Seven swatches to a line: index 9 lands in row 1, column 2.
        grid->addWidget(swatch, int(i / 7), int(i % 7));
        // A click only writes the key; the selection mark moves when the `changed` signal brings
        // `show` round.
        connect(swatch, &QAbstractButton::clicked, this, [this, &setting, raw = preset.rawValue] {
            UserSetting::set(setting, raw, m_defaults);
        });
        swatches << swatch;
    }
    auto* custom = new QPushButton(L10n::text("settings.focus_color.custom"), row);
    custom->setObjectName(QStringLiteral("custom"));
    column->addWidget(custom, 0, Qt::AlignLeft);
    auto show = [this, swatches, &setting] {
        // Only the exact stored text selects a swatch (a lower-case "#0a84ff" selects none).
        const QString stored = UserSetting::text(setting, m_defaults);
        for (ColorSwatchButton* swatch : swatches)
            swatch->setSelected(swatch->objectName() == stored);
    };
    show();
    onChange(row, setting, show);
    connect(custom, &QPushButton::clicked, this, [this, row, face, &setting] {
        const QString stored = UserSetting::text(setting, m_defaults);
        // The dialog's starting colour depends on the face. The focus face reads the stored text
        // as hex and falls back to the palette's highlight colour when it is not hex, as a
        // preset's name would not be.
        QColor current = BackgroundColorSetting::resolveColor(stored);
        if (face == ColorSwatchButton::Face::focus)
            current =
                ColorHex::colorFromHex(stored).value_or(row->palette().color(QPalette::Highlight));
        auto* dialog = new QColorDialog(current, row);
        dialog->setObjectName(QStringLiteral("colourDialog"));
        dialog->setOption(QColorDialog::ShowAlphaChannel, false);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // `colorSelected` comes only when the dialog is accepted, so cancelling leaves the key
        // untouched. A colour that yields no hex text is not stored either.
        connect(dialog, &QColorDialog::colorSelected, this, [this, &setting](const QColor& picked) {
            if (const std::optional<QString> hex = ColorHex::toHexRGB(picked))
                UserSetting::set(setting, *hex, m_defaults);
        });
        // `open()` returns at once, so the dialog must outlive this handler; it is on the heap and
        // deletes itself on closing.
        dialog->open();
    });
    addRow(section, row);
    return row;
}

QWidget* SettingsForm::addSlider(const Section& section, const SettingDescriptor& setting,
                                 const char* labelKey, double minimum, double maximum,
                                 int labelWidth)
{
    auto* row = new QWidget(section.box);
    row->setObjectName(setting.key);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(L10n::text(labelKey), row);
    if (labelWidth > 0)
        label->setFixedWidth(labelWidth);
    line->addWidget(label);
    auto* slider = new QSlider(Qt::Horizontal, row);
    slider->setObjectName(QStringLiteral("slider"));
    // Rounded rather than cast, since a product such as 0.57 * 1000 can fall just under the whole
    // number and a cast would lose a step.
    slider->setRange(int(std::lround(minimum * sliderSteps)),
                     int(std::lround(maximum * sliderSteps)));
    line->addWidget(slider, 1);
    auto* value = new QLabel(row);
    value->setObjectName(QStringLiteral("value"));
    value->setFixedWidth(44);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setForegroundRole(QPalette::PlaceholderText);
    line->addWidget(value);
    auto show = [this, slider, value, &setting] {
        const double stored = UserSetting::storedNumber(setting, m_defaults);
        // Without the blocker, showing a value would rewrite it: a stored 0.1234 moves the slider
        // to 123, and `valueChanged` would then store 0.123.
        const QSignalBlocker block(slider);
        slider->setValue(int(std::lround(stored * sliderSteps)));
        value->setText(percentText(stored));
    };
    show();
    onChange(row, setting, show);
    connect(slider, &QSlider::valueChanged, this, [this, &setting](int position) {
        UserSetting::set(setting, double(position) / sliderSteps, m_defaults);
    });
    addRow(section, row);
    return row;
}

// The key names are copied, so the descriptors in `keys` are needed only during this call.
// `applies` is kept and called again later, so what it captures must live as long as `row`. It
// should read only settings listed in `keys`, as a change to another key does not trigger it.
void SettingsForm::enableWhile(QWidget* row, const QList<const SettingDescriptor*>& keys,
                               std::function<bool()> applies, bool dim)
{
    QGraphicsOpacityEffect* effect = nullptr;
    if (dim) {
        effect = new QGraphicsOpacityEffect(row);
        // The row takes ownership of the effect, and this replaces an effect set on it earlier.
        row->setGraphicsEffect(effect);
    }
    auto update = [row, effect, applies] {
        const bool enabled = applies();
        row->setEnabled(enabled);
        if (effect)
            effect->setOpacity(enabled ? 1.0 : 0.45);
    };
    // Sets the initial state, before any key has changed.
    update();
    QStringList watched;
    for (const SettingDescriptor* setting : keys)
        watched << setting->key;
    connect(&m_defaults, &UserDefaults::changed, row, [watched, update](const QString& key) {
        if (watched.contains(key))
            update();
    });
}

QString SettingsForm::percentText(double value)
{
    // Cuts off the fraction, so 0.459 gives 45.9 and then "45%".
    const double hundredfold = std::trunc(value * 100);
    // Checked before the cast, because converting NaN, infinity or a number beyond the range of
    // `int` is undefined behaviour. Testing the product also catches a finite value that overflows
    // when multiplied. All of these show a dash.
    if (!std::isfinite(hundredfold) || std::abs(hundredfold) > std::numeric_limits<int>::max())
        return QStringLiteral("–");
    return QString::number(int(hundredfold)) + QLatin1Char('%');
}
