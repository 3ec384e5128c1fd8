/*
 * Builds the conversion dialog and keeps its widgets in step with an ImageConvertViewModel that it
 * owns. Input handlers copy the model's current options, change one field and hand the copy back;
 * the model's signals then call the three refresh methods, which write the state into the widgets.
 * Guards there keep a refresh from being taken for user input. Loading starts with the first show,
 * and Close, Convert and reject() all run through finish(), which submits the batch if asked and
 * then closes.
 */
#include "Features/ImageConversion/Views/ImageConvertSheet.h"

#include "Common/UI/SymbolIcon.h"
#include "Common/UI/TextStyle.h"
#include "Domain/Support/Localization.h"
#include "Features/ImageConversion/ViewModels/ImageConvertSheetRules.h"
#include "Features/ImageConversion/ViewModels/ImageConvertViewModel.h"
#include "Infrastructure/ImageConversion/ImageConversionService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// QSlider holds integers, so the quality is scaled: 0.805 becomes 805, finer than the whole
// percentages in the field.
constexpr int sliderScale = 1000;

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Without this, QLabel guesses the format and could render a text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFrame* divider(QFrame::Shape shape, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* iconLabel(const QString& symbol, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(SymbolIcon::icon(symbol).pixmap(size, size));
    return label;
}

} // namespace

// Runs against the shared conversion service; the other constructor takes the converter from the
// caller.
ImageConvertSheet::ImageConvertSheet(const QList<QUrl>& urls, FileListViewModel* fileListViewModel,
                                     std::function<void()> onClose, QWidget* parent)
    : ImageConvertSheet(urls, fileListViewModel, ImageConversionService::shared(),
                        std::move(onClose), parent)
{
}

// The view model has to be ready before the panes are made, since they read its URLs and formats,
// and the panes before the first refreshes, which use their widgets unchecked. The converter must
// outlive the dialog because the view model keeps a reference to it.
ImageConvertSheet::ImageConvertSheet(const QList<QUrl>& urls, FileListViewModel* fileListViewModel,
                                     ImageConverting& service, std::function<void()> onClose,
                                     QWidget* parent)
    : QDialog(parent)
    , m_viewModel(new ImageConvertViewModel(urls, service, fileListViewModel, this))
    , m_onClose(std::move(onClose))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(L10n::text("image_convert.title"));
    setFixedWidth(600);
    setMinimumHeight(460);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(divider(QFrame::HLine, this));
    auto* work = new QHBoxLayout;
    work->setContentsMargins(16, 16, 16, 16);
    work->setSpacing(16);
    work->addWidget(makePreviewPane(), 0, Qt::AlignTop);
    work->addWidget(divider(QFrame::VLine, this));
    work->addWidget(makeControlsPane(), 1, Qt::AlignTop);
    layout->addLayout(work, 1);
    layout->addWidget(divider(QFrame::HLine, this));
    layout->addWidget(makeFooter());

    // The source facts touch all three parts: the info rows, the multi-frame notice with the
    // convert button, and the percentage in the estimate.
    connect(m_viewModel, &ImageConvertViewModel::sourceInfoChanged, this, [this] {
        refreshPreview();
        refreshOptions();
        refreshEstimate();
    });
    connect(m_viewModel, &ImageConvertViewModel::previewImageChanged, this,
            &ImageConvertSheet::refreshPreview);
    connect(m_viewModel, &ImageConvertViewModel::optionsChanged, this,
            &ImageConvertSheet::refreshOptions);
    connect(m_viewModel, &ImageConvertViewModel::estimatedSizeChanged, this,
            &ImageConvertSheet::refreshEstimate);
    connect(m_viewModel, &ImageConvertViewModel::isLoadingEstimateChanged, this,
            &ImageConvertSheet::refreshEstimate);
    // The model chose its starting options in its constructor, before anything was connected, so
    // the first state has to be fetched by hand.
    refreshPreview();
    refreshOptions();
    refreshEstimate();
}

ImageConvertSheet::~ImageConvertSheet() = default;

QWidget* ImageConvertSheet::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 16);
    row->addWidget(iconLabel(QStringLiteral("wand.and.stars"), 16, header));
    auto* title = plainLabel(L10n::text("image_convert.title"), header);
    TextStyle::apply(*title, TextStyle::Style::headline);
    row->addWidget(title);
    row->addStretch(1);
    const qsizetype count = m_viewModel->urls().size();
    // Same threshold as in convertLabel(), so the badge and the numbered button label appear
    // together.
    if (count >= 2) {
        auto* badge = plainLabel(L10n::format(QStringLiteral("image_convert.multi_count %lld"),
                                              {QString::number(count)}),
                                 header);
        badge->setObjectName(QStringLiteral("countBadge"));
        TextStyle::apply(*badge, TextStyle::Style::caption, TextStyle::Level::secondary);
        badge->setContentsMargins(8, 3, 8, 3);
        badge->setStyleSheet(
            QStringLiteral("QLabel { background: palette(midlight); border-radius: 9px; }"));
        row->addWidget(badge);
    }
    return header;
}

QWidget* ImageConvertSheet::makePreviewPane()
{
    auto* pane = new QWidget(this);
    pane->setFixedWidth(220);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_previewBox = new QLabel(pane);
    m_previewBox->setObjectName(QStringLiteral("previewBox"));
    m_previewBox->setFixedSize(220, 180);
    m_previewBox->setAlignment(Qt::AlignCenter);
    m_previewBox->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(128, 128, 128, 40); border-radius: 8px; }"));
    column->addWidget(m_previewBox);

    m_infoBlock = new QWidget(pane);
    m_infoBlock->setObjectName(QStringLiteral("infoBlock"));
    auto* rows = new QVBoxLayout(m_infoBlock);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    // Adds a caption row to the info block and returns its right-hand label, empty for now, for
    // the caller to keep and refreshPreview() to fill.
    const auto addRow = [&](const char* labelKey) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* label = plainLabel(L10n::text(labelKey), m_infoBlock);
        TextStyle::apply(*label, TextStyle::Style::caption, TextStyle::Level::secondary);
        auto* value = plainLabel(QString(), m_infoBlock);
        TextStyle::apply(*value, TextStyle::Style::caption);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setWordWrap(true);
        row->addWidget(label);
        row->addSpacing(4);
        row->addStretch(1);
        row->addWidget(value);
        rows->addLayout(row);
        return value;
    };
    m_kindValue = addRow("image_convert.info.kind_label");
    m_kindValue->setObjectName(QStringLiteral("kindValue"));
    m_dimensionsValue = addRow("image_convert.info.dimensions_label");
    m_dimensionsValue->setObjectName(QStringLiteral("dimensionsValue"));
    m_sizeValue = addRow("image_convert.info.size_label");
    m_sizeValue->setObjectName(QStringLiteral("sizeValue"));
    column->addWidget(m_infoBlock);

    m_notImage = plainLabel(L10n::text("image_convert.not_image"), pane);
    m_notImage->setObjectName(QStringLiteral("notImage"));
    m_notImage->setWordWrap(true);
    TextStyle::apply(*m_notImage, TextStyle::Style::caption, TextStyle::Level::secondary);
    column->addWidget(m_notImage);
    column->addStretch(1);
    return pane;
}

// Builds the format buttons, the quality and resize settings, the multi-frame notice and the
// estimate line. Handlers are connected here, but the values come from refreshOptions() and
// refreshEstimate() once the pane exists; the resize controls are the exception, as no refresh
// writes to them.
QWidget* ImageConvertSheet::makeControlsPane()
{
    auto* pane = new QWidget(this);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // Format: one exclusive button per encodable format, in display order.
    auto* formatSection = new QVBoxLayout;
    formatSection->setSpacing(4);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_formatGroup = new QButtonGroup(pane);
    m_formatGroup->setExclusive(true);
    const QList<ImageFormat> formats = m_viewModel->support().orderedAvailable();
    for (ImageFormat format : formats) {
        auto* button = new QPushButton(displayName(format), pane);
        button->setObjectName(QStringLiteral("format.") + rawName(format));
        button->setCheckable(true);
        // Dialog buttons are auto-default otherwise, and Return on a focused one would press it
        // instead of Convert.
        button->setAutoDefault(false);
        // The format's enum value is the button's id, and the click handler casts it back;
        // refreshOptions() looks the button up the same way.
        m_formatGroup->addButton(button, int(format));
        segments->addWidget(button);
    }
    segments->addStretch(1);
    formatSection->addLayout(segments);
    connect(m_formatGroup, &QButtonGroup::idClicked, this, [this](int id) {
        ImageConvertOptions options = m_viewModel->options();
        options.format = ImageFormat(id);
        m_viewModel->setOptions(options);
    });
    // Four buttons or fewer, none included, count as a partial set and get the notice.
    if (formats.size() <= 4) {
        auto* notice = plainLabel(L10n::text("image_convert.formats_partial_notice"), pane);
        notice->setObjectName(QStringLiteral("partialNotice"));
        notice->setWordWrap(true);
        TextStyle::apply(*notice, TextStyle::Style::caption2, TextStyle::Level::secondary);
        formatSection->addWidget(notice);
    }
    column->addLayout(formatSection);

    // Quality, for lossy formats only.
    m_qualitySection = new QWidget(pane);
    m_qualitySection->setObjectName(QStringLiteral("qualitySection"));
    auto* quality = new QVBoxLayout(m_qualitySection);
    quality->setContentsMargins(0, 0, 0, 0);
    quality->setSpacing(4);
    auto* qualityTitle = plainLabel(L10n::text("image_convert.section.quality"), pane);
    TextStyle::apply(*qualityTitle, TextStyle::Style::subheadline);
    quality->addWidget(qualityTitle);
    auto* qualityRow = new QHBoxLayout;
    m_qualitySlider = new QSlider(Qt::Horizontal, m_qualitySection);
    m_qualitySlider->setObjectName(QStringLiteral("qualitySlider"));
    // 100 to 1000, so the slider can't go under a quality of 0.1, the same floor as
    // qualityFromPercent() has.
    m_qualitySlider->setRange(sliderScale / 10, sliderScale);
    // Position 750 gives 0.75, which the field then shows as 75 unless it has the focus.
    connect(m_qualitySlider, &QSlider::valueChanged, this, [this](int value) {
        ImageConvertOptions options = m_viewModel->options();
        options.quality = double(value) / sliderScale;
        m_viewModel->setOptions(options);
    });
    m_qualityField = new QLineEdit(m_qualitySection);
    m_qualityField->setObjectName(QStringLiteral("qualityField"));
    m_qualityField->setFixedWidth(46);
    m_qualityField->setAlignment(Qt::AlignRight);
    // Fires on Return or loss of focus, not per key, so a half-typed 8 on the way to 85 isn't
    // raised to 10.
    connect(m_qualityField, &QLineEdit::editingFinished, this,
            &ImageConvertSheet::commitQualityField);
    auto* percentSign = plainLabel(QStringLiteral("%"), m_qualitySection);
    TextStyle::apply(*percentSign, TextStyle::Style::body, TextStyle::Level::secondary);
    qualityRow->addWidget(m_qualitySlider, 1);
    qualityRow->addWidget(m_qualityField);
    qualityRow->addWidget(percentSign);
    quality->addLayout(qualityRow);
    column->addWidget(m_qualitySection);

    // Resize.
    auto* resize = new QVBoxLayout;
    resize->setSpacing(6);
    auto* resizeTitle = plainLabel(L10n::text("image_convert.section.resize"), pane);
    TextStyle::apply(*resizeTitle, TextStyle::Style::subheadline);
    resize->addWidget(resizeTitle);
    m_keepSize = new QCheckBox(L10n::text("image_convert.resize.keep_original"), pane);
    m_keepSize->setObjectName(QStringLiteral("keepSize"));
    // Ticked before the handler is connected, because the handler uses m_maxDimensionRow, which is
    // only made further down.
    m_keepSize->setChecked(true);
    connect(m_keepSize, &QCheckBox::toggled, this, [this](bool keep) {
        // The box says "keep", the flag "resize", hence the negation. Hiding the row leaves its
        // text alone, so unticking the box again brings the former limit back.
        m_resizeEnabled = !keep;
        m_maxDimensionRow->setVisible(m_resizeEnabled);
        applyResize();
    });
    resize->addWidget(m_keepSize);
    m_maxDimensionRow = new QWidget(pane);
    auto* maxRow = new QHBoxLayout(m_maxDimensionRow);
    maxRow->setContentsMargins(0, 0, 0, 0);
    auto* maxLabel = plainLabel(L10n::text("image_convert.resize.max_dimension"), pane);
    TextStyle::apply(*maxLabel, TextStyle::Style::caption, TextStyle::Level::secondary);
    m_maxPxField = new QLineEdit(m_maxPxText, m_maxDimensionRow);
    m_maxPxField->setObjectName(QStringLiteral("maxPxField"));
    m_maxPxField->setFixedWidth(80);
    m_maxPxField->setAlignment(Qt::AlignRight);
    // Applied with every change of the text; the model's pause keeps this from starting an
    // estimate each time. Text that isn't a valid size, such as an emptied field, means no limit.
    connect(m_maxPxField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_maxPxText = text;
        applyResize();
    });
    auto* px = plainLabel(QStringLiteral("px"), m_maxDimensionRow);
    TextStyle::apply(*px, TextStyle::Style::body, TextStyle::Level::secondary);
    maxRow->addWidget(maxLabel);
    maxRow->addStretch(1);
    maxRow->addWidget(m_maxPxField);
    maxRow->addWidget(px);
    m_maxDimensionRow->setVisible(false);
    resize->addWidget(m_maxDimensionRow);
    column->addLayout(resize);

    m_multiFrameNotice =
        plainLabel(QStringLiteral("⚠ ") + L10n::text("image_convert.multiframe_notice"), pane);
    m_multiFrameNotice->setObjectName(QStringLiteral("multiFrameNotice"));
    m_multiFrameNotice->setWordWrap(true);
    TextStyle::apply(*m_multiFrameNotice, TextStyle::Style::caption, TextStyle::Level::secondary);
    column->addWidget(m_multiFrameNotice);

    auto* estimate = new QHBoxLayout;
    estimate->setSpacing(6);
    estimate->addWidget(iconLabel(QStringLiteral("scalemass"), 14, pane));
    m_estimateText = plainLabel(QString(), pane);
    m_estimateText->setObjectName(QStringLiteral("estimateText"));
    TextStyle::apply(*m_estimateText, TextStyle::Style::callout);
    estimate->addWidget(m_estimateText, 1);
    column->addLayout(estimate);
    column->addStretch(1);
    return pane;
}

QWidget* ImageConvertSheet::makeFooter()
{
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 16, 16, 16);
    row->addStretch(1);
    auto* close = new QPushButton(L10n::text("common.close"), footer);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, [this] { finish(false); });
    // The label is fixed here since the URL list doesn't change, while refreshOptions() and
    // refreshEstimate() switch the button on and off.
    m_convertButton =
        new QPushButton(ImageConvertSheetRules::convertLabel(m_viewModel->urls().size()), footer);
    m_convertButton->setObjectName(QStringLiteral("convertButton"));
    m_convertButton->setDefault(true);
    connect(m_convertButton, &QPushButton::clicked, this, [this] { finish(true); });
    row->addWidget(close);
    row->addWidget(m_convertButton);
    return footer;
}

void ImageConvertSheet::refreshPreview()
{
    const QImage& preview = m_viewModel->previewImage();
    if (!preview.isNull()) {
        // The 208 by 168 bounds leave 6 pixels on each side of the 220 by 180 box. A 512 by 384
        // preview becomes 208 by 156; a smaller picture is enlarged to fit.
        m_previewBox->setPixmap(QPixmap::fromImage(
            preview.scaled(208, 168, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } else {
        m_previewBox->setPixmap(SymbolIcon::icon(QStringLiteral("photo")).pixmap(40, 40));
    }
    const std::optional<ImageSourceInfo>& info = m_viewModel->sourceInfo();
    m_infoBlock->setVisible(info.has_value());
    m_notImage->setVisible(!info && m_viewModel->urls().size() <= 1);
    if (info) {
        m_kindValue->setText(ImageConvertSheetRules::kindText(*info));
        m_dimensionsValue->setText(
            L10n::format(QStringLiteral("image_convert.info.dimensions %lld %lld"),
                         {QString::number(info->pixelWidth), QString::number(info->pixelHeight)}));
        m_sizeValue->setText(ImageConvertSheetRules::byteCountText(info->byteSize));
    }
}

// Writes the model's options into the controls. Each kind is kept from sending the value back in
// its own way: the format buttons report clicks only, the slider is blocked, and the field reports
// finished edits only.
void ImageConvertSheet::refreshOptions()
{
    const ImageConvertOptions& options = m_viewModel->options();
    // Null when the format has no button, as with the PNG fallback when no encoder is supported.
    if (QAbstractButton* button = m_formatGroup->button(int(options.format)))
        button->setChecked(true);
    m_qualitySection->setVisible(isLossy(options.format));
    {
        // Otherwise setValue() would emit valueChanged and write the slider's rounded or clamped
        // position back as the quality.
        const QSignalBlocker blocker(m_qualitySlider);
        m_qualitySlider->setValue(int(std::lround(options.quality * sliderScale)));
    }
    // Leaves the text alone during typing; commitQualityField() writes the final value.
    if (!m_qualityField->hasFocus())
        m_qualityField->setText(
            QLocale().toString(ImageConvertSheetRules::qualityPercent(options.quality)));
    const std::optional<ImageSourceInfo>& info = m_viewModel->sourceInfo();
    m_multiFrameNotice->setVisible(info && info->frameCount > 1);
    m_convertButton->setEnabled(m_viewModel->canConvert());
}

// Tells three cases apart: a size, loading without one yet, and neither. An earlier size stays in
// the text during loading, so the bar keeps a fitting width.
void ImageConvertSheet::refreshEstimate()
{
    const std::optional<qint64> size = m_viewModel->estimatedSize();
    const bool loading = m_viewModel->isLoadingEstimate();
    const QString ellipsis = QStringLiteral("…");
    QString text;
    if (size) {
        text =
            L10n::format(QStringLiteral("image_convert.estimate %@ %@"),
                         {ImageConvertSheetRules::byteCountText(*size),
                          ImageConvertSheetRules::percentString(*size, m_viewModel->sourceInfo())});
    } else if (loading) {
        text = L10n::format(QStringLiteral("image_convert.estimate %@ %@"), {ellipsis, ellipsis});
    } else {
        text = QStringLiteral("—");
    }
    const bool redacted = loading;
    m_estimateText->setText(text);
    m_estimateText->setProperty("redacted", redacted);
    // A redacted text is drawn as a neutral bar: text and background share one muted colour.
    const QColor muted = TextStyle::color(TextStyle::Level::tertiary, *this);
    // arg() fills both %1 places with the one colour, and HexArgb keeps its alpha.
    if (redacted) {
        m_estimateText->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %1; "
                                                     "border-radius: 3px; }")
                                          .arg(muted.name(QColor::HexArgb)));
    } else if (!size) {
        m_estimateText->setStyleSheet(
            QStringLiteral("QLabel { color: %1; }")
                .arg(TextStyle::color(TextStyle::Level::secondary, *this).name(QColor::HexArgb)));
    } else {
        m_estimateText->setStyleSheet(QString());
    }
    m_convertButton->setEnabled(m_viewModel->canConvert());
}

// Parses the stored text anew each time. Edits that lead to the same number, say "800" to "0800",
// give equal options, and setOptions() ignores them.
void ImageConvertSheet::applyResize()
{
    ImageConvertOptions options = m_viewModel->options();
    options.maxDimension = ImageConvertSheetRules::maxDimension(m_resizeEnabled, m_maxPxText);
    m_viewModel->setOptions(options);
}

void ImageConvertSheet::commitQualityField()
{
    bool ok = false;
    const qint64 percent = QLocale().toLongLong(m_qualityField->text().trimmed(), &ok);
    if (ok) {
        ImageConvertOptions options = m_viewModel->options();
        options.quality = ImageConvertSheetRules::qualityFromPercent(percent);
        m_viewModel->setOptions(options);
    }
    // Done even after a failed parse, to put the valid value back. refreshOptions() can't do it
    // while the field has the focus, as after Return.
    m_qualityField->setText(
        QLocale().toString(ImageConvertSheetRules::qualityPercent(m_viewModel->options().quality)));
}

// Submits if asked, runs the close callback, then closes, in that order. The dialog's result is
// Rejected even after a conversion, so the result code doesn't tell whether files were submitted.
void ImageConvertSheet::finish(bool convert)
{
    if (convert) {
        if (!m_viewModel->canConvert())
            return;
        m_viewModel->commitConvert();
    }
    if (m_onClose)
        m_onClose();
    // Named with its class because the plain reject() is the override below, which would call
    // finish() again without end.
    QDialog::reject();
}

// Escape and the window's close button arrive here, so the close callback runs for them too.
void ImageConvertSheet::reject()
{
    finish(false);
}

void ImageConvertSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, for instance after being minimized, but load() is
    // meant for one run.
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    m_viewModel->load();
}

// Runs for each hide, whichever button led to it, and empties the cache of the shared service.
void ImageConvertSheet::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    ImageConversionService::shared().clearProxyCache();
}
