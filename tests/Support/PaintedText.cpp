#include "Support/PaintedText.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QWidget>

namespace {

class RecordingEngine final : public QPaintEngine {
public:
    // Every feature claimed, so that the painter hands text over as text, not as paths.
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    // The engine's own forms of these two call each other without end.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        if (!item.text().isEmpty())
            runs.append({item.text(), m_transform.map(p)});
    }
    Type type() const override { return QPaintEngine::User; }

    QList<PaintedText::Run> runs;

private:
    QTransform m_transform;
};

class RecordingDevice final : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size)
        : m_size(size)
    {
    }

    QPaintEngine* paintEngine() const override { return &m_engine; }
    QList<PaintedText::Run> runs() const { return m_engine.runs; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize m_size;
    mutable RecordingEngine m_engine;
};

} // namespace

namespace PaintedText {

QList<Run> of(QWidget& widget)
{
    RecordingDevice device(widget.size());
    widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.runs();
}

QStringList textsOf(QWidget& widget)
{
    QStringList texts;
    for (const Run& run : of(widget))
        texts.append(run.text);
    return texts;
}

} // namespace PaintedText
