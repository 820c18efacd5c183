/*
 * Turns the calls of a QPainter into plain lists that a test can query. Qt reports state changes
 * to the engine before the drawing that depends on them, so the engine keeps the latest transform,
 * brush, pen and opacity and uses them for the entries it appends to the device's public
 * recording. A test paints, ends the painter and then reads or copies the recording. Entries pile
 * up for as long as the device lives, so separate recordings need separate devices. Font metrics
 * need a running application, which application() provides.
 */
#pragma once

#include <QApplication>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QString>
#include <QTextItem>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace qv::test {

// What a painter drew, in device coordinates: texts with their line's left edge, baseline and
// width, filled or stroked paths with their brush and pen, polylines and images.
struct Recording {
    struct Text {
        QString text;
        QPointF origin;  // left end of the baseline
        double width;
        QFont font;
        QColor color;
        double centreX() const { return origin.x() + width / 2; }
    };
    struct Shape {
        // Bounds of the geometry alone: the pen's width is not added.
        QRectF bounds;
        QBrush brush;
        QPen pen;
        // The painter's opacity, kept apart from the alpha in the brush's or pen's own colour.
        double opacity;
        bool polyline;
    };
    std::vector<Text> texts;
    std::vector<Shape> shapes;
    std::vector<QRectF> images;

    // The text items that are exactly `text`.
    std::vector<Text> find(const QString& text) const {
        std::vector<Text> found;
        for (const Text& t : texts)
            if (t.text == text) found.push_back(t);
        return found;
    }
    bool has(const QString& text) const { return !find(text).empty(); }
    std::vector<Shape> filledWith(const QColor& colour) const {
        std::vector<Shape> found;
        // The style is tested too, because a brush that paints nothing still has a colour: a
        // default QBrush is NoBrush with black, and would otherwise match a search for black.
        for (const Shape& s : shapes)
            if (s.brush.style() == Qt::SolidPattern && s.brush.color() == colour)
                found.push_back(s);
        return found;
    }
    std::vector<Shape> withGradient(QGradient::Type type) const {
        std::vector<Shape> found;
        // gradient() is null for a brush without one, so it is checked before its type. The
        // returned shapes are copies, and a gradient pointer taken from one is valid only while
        // that shape's brush lives.
        for (const Shape& s : shapes)
            if (s.brush.gradient() && s.brush.gradient()->type() == type) found.push_back(s);
        return found;
    }
};

// A paint device whose engine records instead of drawing, so tests read what was drawn where
// without guessing at pixels.
class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size = {1240, 640}) : size_(size), engine_(*this) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    Recording recording;

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                // At 72 dots per inch a font's point size equals its pixel size, so text measures
                // the same whatever screen the tests run on.
                return 72;
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                // Qt reads this metric as the ratio times a fixed-point scale, so the bare scale
                // means the same ratio of 1 as above.
                return int(devicePixelRatioFScale());
            default:
                return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claiming every feature keeps QPainter from emulating what an engine lacks: gradients,
        // transforms and opacity arrive as they were set instead of being broken down into simpler
        // calls first.
        explicit Engine(RecordingDevice& device) : QPaintEngine(AllFeatures), device_(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        void updateState(const QPaintEngineState& state) override {
            // Only the parts flagged dirty are copied; the others keep their value from earlier
            // updates.
            if (state.state() & DirtyTransform) transform_ = state.transform();
            if (state.state() & DirtyBrush) brush_ = state.brush();
            if (state.state() & DirtyPen) pen_ = state.pen();
            if (state.state() & DirtyOpacity) opacity_ = state.opacity();
        }
        void drawPath(const QPainterPath& path) override { shape(path.boundingRect(), false); }
        void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
            QPolygonF polygon;
            for (int i = 0; i < count; ++i) polygon << points[i];
            // Closed polygons, whatever their fill rule, are recorded like paths; an open polyline
            // is marked, since its brush fills nothing.
            shape(polygon.boundingRect(), mode == PolylineMode);
        }
        void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override {
            // mapRect gives the upright rectangle around the result, so a rotated picture is
            // recorded larger than itself.
            device_.recording.images.push_back(transform_.mapRect(r));
        }
        void drawImage(const QRectF& r, const QImage&, const QRectF&,
                       Qt::ImageConversionFlags) override {
            device_.recording.images.push_back(transform_.mapRect(r));
        }
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            const QPointF origin = transform_.map(p);
            // The font measures in the painter's own units, and m11 scales that to device units:
            // an advance of 40 at scale 1.5 becomes 60. This holds for text that is scaled and
            // moved, not rotated.
            const double width =
                QFontMetricsF(item.font()).horizontalAdvance(item.text()) * transform_.m11();
            // Qt splits a line where the font falls back to another: join the pieces again.
            auto& texts = device_.recording.texts;
            // A piece joins the last text when it shares its baseline and starts where that one
            // ends, within half a unit: after a text at x 10 with width 30, a piece at 40.3 is
            // joined. The joined text keeps the first piece's font and colour.
            if (!texts.empty() && std::abs(texts.back().origin.y() - origin.y()) < 1e-6 &&
                std::abs(texts.back().origin.x() + texts.back().width - origin.x()) < 0.5) {
                texts.back().text += item.text();
                texts.back().width += width;
                return;
            }
            texts.push_back({item.text(), origin, width, item.font(), pen_.color()});
        }

    private:
        void shape(const QRectF& bounds, bool polyline) {
            device_.recording.shapes.push_back(
                {transform_.mapRect(bounds), brush_, pen_, opacity_, polyline});
        }
        RecordingDevice& device_;
        QTransform transform_;
        QBrush brush_;
        QPen pen_;
        double opacity_ = 1;
    };

    QSize size_;
    // Mutable because paintEngine() is const in Qt's interface but has to hand out an engine that
    // can be changed.
    mutable Engine engine_;
};

// The process's QApplication (widgets need one; fonts and painters are served by it too),
// offscreen unless a platform is chosen.
inline QApplication& application() {
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
    // The platform is chosen while QApplication is being constructed, so the variable has to be
    // set before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, which therefore have to last as long as it
    // does; static storage ensures that.
    static int argc = 1;
    static char name[] = "shell_tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace qv::test
