/*
 * Shows one photo with the keepsake made from it, and lets the user choose how that keepsake is
 * shaped and edit a caption and related photos. A click, drag or segment sets the pending choice,
 * the sculptor answers it with a preview, and only Apply turns pending into applied and tells the
 * owner through a callback. The caption and links work the same way, with a saved copy beside the
 * edited one and Save Memory between them. State changes end in refresh, which derives the buttons
 * and status from these pairs. Geometry is computed with y pointing up and flipped just before Qt
 * sees it.
 */
#include "main/pages/PhotoInspector.h"

#include <QAction>
#include <QButtonGroup>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "main/keepsakes/charms/SceneCharm.h"
#include "main/look/Palette.h"
#include "main/look/Strings.h"
#include "main/pages/DisplayName.h"
#include "main/pages/MiniatureView.h"
#include "main/pages/PageTexts.h"
#include "platform/imageio/ImageSource.h"
#include "platform/scene/Camera.h"
#include "platform/symbols/Symbols.h"
#include "platform/text/Text.h"

namespace qv {
namespace {

constexpr double dragThreshold = 4;
// A fraction of the photo's side, not pixels: on a photo shown 400 wide and 300 high a crop needs
// at least 24 by 18.
constexpr double smallestCrop = 0.06;

std::string trimmedCaption(const QString& text) {
    return std::string(text::trimmed(text.toStdString()));
}

double distance(geo::Point a, geo::Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The number doubles as the button id in segments_, so the order of the cases must match the order
// in which the constructor adds the buttons.
int segmentOf(const SubjectChoice& choice) {
    return int(choice.kind());
}

// The label's text cut at its end to the label's width.
void setElided(QLabel& label, const QString& text) {
    label.setText(label.fontMetrics().elidedText(text, Qt::ElideRight, label.width()));
}

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, palette::inspectorWindow);
    p.setColor(QPalette::WindowText, palette::inspectorLabel);
    p.setColor(QPalette::Base, palette::inspectorField);
    p.setColor(QPalette::AlternateBase, palette::inspectorFieldAlternate);
    p.setColor(QPalette::Text, palette::inspectorText);
    p.setColor(QPalette::PlaceholderText, palette::inspectorPlaceholder);
    p.setColor(QPalette::Button, palette::inspectorButton);
    p.setColor(QPalette::ButtonText, palette::inspectorText);
    p.setColor(QPalette::Highlight, palette::accentTeal);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, palette::inspectorField);
    p.setColor(QPalette::ToolTipText, palette::inspectorText);
    // setColor without a group writes all groups, so the disabled colours have to come after the
    // general ones or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::ButtonText, palette::inspectorDisabled);
    p.setColor(QPalette::Disabled, QPalette::Text, palette::inspectorDisabled);
    return p;
}

QLabel* smallLabel(QWidget* parent, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignVCenter);
    // The label paints its own background, so the text stays on a plain ground.
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, palette::inspectorLabel);
    label->setPalette(p);
    return label;
}

QStringList imageMimeTypes() {
    QStringList types;
    for (const QByteArray& type : QImageReader::supportedMimeTypes())
        if (type.startsWith("image/")) types << QString::fromLatin1(type);
    types.sort();
    return types;
}

}  // namespace

// The photo is moved into photo_, so the sculpture is read from there and no longer from contents.
// Pending and applied start equal, which leaves Apply and Reset disabled until the user picks
// something else. The caption is cut to the limit before it is trimmed, so a cut that ends in a
// space leaves none behind.
PhotoInspector::PhotoInspector(Contents contents, Stage stage, Analysis analysis,
                               Callbacks callbacks, QWidget* parent)
    : QWidget(parent),
      photo_(std::move(contents.photo)),
      stage_(std::move(stage)),
      callbacks_(std::move(callbacks)),
      sculptor_(std::move(analysis)),
      image_(std::move(contents.image)),
      imageSize_(contents.imageSize),
      pending_(contents.choice),
      applied_(contents.choice),
      appliedSculpture_(photo_.sculpture),
      preview_(photo_.sculpture),
      savedCaption_(text::trimmed(text::graphemePrefix(contents.caption, captionLimit))) {
    // Links beyond the limit are dropped from both the edited and the saved list, so opening the
    // page does not count as a change.
    const std::size_t kept = std::min(contents.related.size(), relatedLimit);
    relatedURLs_.assign(contents.related.begin(), contents.related.begin() + std::ptrdiff_t(kept));
    savedRelated_ = relatedURLs_;
    // Without an analysis each request is answered at once, inside the call itself; select has to
    // cope with that.
    if (!sculptor_)
        sculptor_ = [](const Photo&, const SubjectChoice&, std::stop_token,
                       PhotoAnalysis::Reply reply) { reply(SkipReason::unavailable); };

    // The choice control: four exclusive segments side by side.
    choices_ = new QWidget(this);
    auto* row = new QHBoxLayout(choices_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    choices_->setStyleSheet(QStringLiteral(
        "QPushButton { color: rgb(236, 232, 226); background: rgb(58, 56, 53); border: 1px solid "
        "rgb(86, 82, 77); padding: 3px 10px; } QPushButton:checked { background: rgb(36, 92, 84); "
        "border-color: rgb(52, 120, 110); } QPushButton:disabled { color: rgb(120, 116, 110); }"));
    segments_ = new QButtonGroup(this);
    segments_->setExclusive(true);
    int id = 0;
    for (const char* name : {"Automatic", "Subject", "Crop", "Frame"}) {
        auto* button = new QPushButton(QString::fromLatin1(name), choices_);
        button->setCheckable(true);
        // Reachable with Tab, but a click leaves the keyboard focus where it was, such as in the
        // caption.
        button->setFocusPolicy(Qt::TabFocus);
        row->addWidget(button);
        segments_->addButton(button, id++);
    }
    resetButton_ = new QPushButton(QStringLiteral("Reset"), this);
    applyButton_ = new QPushButton(QStringLiteral("Apply"), this);
    status_ = smallLabel(this, Qt::AlignLeft);
    dateLabel_ = smallLabel(this, Qt::AlignRight);
    captionField_ = new QLineEdit(this);
    saveButton_ = new QPushButton(QStringLiteral("Save Memory"), this);
    addButton_ = new QPushButton(QStringLiteral("Add Related\u2026"), this);
    miniature_ = new MiniatureView(this);
    framed_ = new QLabel(this);

    setPalette(darkPalette());
    setAutoFillBackground(true);
    resize(640, 480);
    setAccessibleName(look::qstring(displayName(photo_)));
    // Move events must arrive with no button held, or the cursor could not change over the photo.
    setMouseTracking(true);

    // idClicked comes from clicks only, so when refresh checks a button by code it does not run
    // choose again.
    connect(segments_, &QButtonGroup::idClicked, this, [this](int index) { choose(index); });
    connect(resetButton_, &QPushButton::clicked, this, [this] { reset(); });
    connect(applyButton_, &QPushButton::clicked, this, [this] { applyChoice(); });
    applyButton_->setToolTip(QStringLiteral("Use this keepsake on the shelf"));

    if (const auto date = takenDate(photo_.url.filesystemPath()))
        dateLabel_->setText(QStringLiteral("Taken ") + captionDate(*date));

    // Filled before textChanged is connected, so the first text does not count as typing and
    // trigger a refresh.
    captionField_->setText(look::qstring(savedCaption_));
    captionField_->setPlaceholderText(QStringLiteral("What do you want to remember? (Private)"));
    captionField_->setToolTip(
        QStringLiteral("Only you see this caption. It is never included in a gift."));
    connect(captionField_, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
    connect(saveButton_, &QPushButton::clicked, this, [this] { saveMemory(); });
    connect(addButton_, &QPushButton::clicked, this, [this] { chooseRelated(); });
    addButton_->setToolTip(look::qstring(pageTexts::addRelatedTooltip));

    if (stage_.sceneRoot) miniature_->cloneLights(*stage_.sceneRoot);

    framed_->setAlignment(Qt::AlignCenter);
    framed_->setAccessibleName(QStringLiteral("Frame preview"));
    framed_->setStyleSheet(
        QStringLiteral("QLabel { background: rgb(255, 248, 235); border: 6px solid rgb(151, 92, "
                       "60); }"));
    // The frame is 96 wide with a border of 6 on each side, which leaves 84 for the picture.
    if (!photo_.thumbnail.qimage().isNull())
        framed_->setPixmap(QPixmap::fromImage(photo_.thumbnail.qimage().scaled(
            84, 84, Qt::KeepAspectRatio, Qt::SmoothTransformation)));

    // Children stack in creation order; the previews go beneath the controls.
    miniature_->lower();
    framed_->stackUnder(choices_);
    miniature_->stackUnder(framed_);

    // The order counts: the related buttons must exist before the layout places them, and refresh
    // stores the full status text that layoutControls then cuts to the final width.
    rebuildRelated();
    showPreview();
    refresh(false);
    layoutControls();

    // Shapes the applied choice again although it equals the pending one. A frame has no sculpture
    // to make, so it is left alone.
    if (ordinary() && contents.regenerate && pending_.kind() != SubjectChoice::Case::frame)
        select(pending_, true);
}

PhotoInspector::~PhotoInspector() {
    // Asks the running analysis to stop but does not wait for it; a late reply finds the guarded
    // pointer empty and is dropped.
    if (previewTask_) previewTask_->request_stop();
}

// ---- The y-up arithmetic

geo::Rect PhotoInspector::imageArea(geo::Size bounds) {
    // With y up, the 148 below the photo is the strip for the controls, and 12 stays free on the
    // other sides. A page of 640 by 480 leaves 616 by 320.
    return {{12, 148}, {bounds.width - 24, bounds.height - 160}};
}

geo::Rect PhotoInspector::aspectFit(geo::Size size, const geo::Rect& in) {
    // Written as a negated test so that a NaN size also ends here instead of reaching the
    // division.
    if (!(size.width > 0 && size.height > 0 && in.width() > 0 && in.height() > 0)) return {};
    // The smaller ratio wins, so the whole photo shows: 4000 by 2000 in 616 by 320 gives k = 0.154
    // and a picture of 616 by 308, centred with 6 free above and below.
    const double k = std::min(in.width() / size.width, in.height() / size.height);
    const double w = size.width * k, h = size.height * k;
    return {{in.midX() - w / 2, in.midY() - h / 2}, {w, h}};
}

std::optional<geo::Point> PhotoInspector::normalized(geo::Point p, const geo::Rect& r) {
    if (!(r.width() > 0 && r.height() > 0)) return std::nullopt;
    if (!(r.minX() <= p.x && p.x <= r.maxX() && r.minY() <= p.y && p.y <= r.maxY()))
        return std::nullopt;
    // Photo coordinates run from 0 to 1 with y down, so the flip happens here. In a rectangle at
    // (10, 20) of 100 by 50, the point (60, 70) on the top edge becomes (0.5, 0).
    return geo::Point{(p.x - r.minX()) / r.width(), (r.maxY() - p.y) / r.height()};
}

bool PhotoInspector::pressable(geo::Point p, const geo::Rect& r) {
    // The far edges are excluded, unlike in normalized, so an empty rectangle accepts no press;
    // this covers a page without an image.
    return r.minX() <= p.x && p.x < r.maxX() && r.minY() <= p.y && p.y < r.maxY();
}

// Turns a gesture into a choice: a movement shorter than the threshold is a click on a subject, a
// longer one a crop. Nothing is returned when the start lies outside the photo or the crop is too
// small. From (200, 200) to (202, 201) is about 2.2, so it counts as a click.
std::optional<SubjectChoice> PhotoInspector::choice(geo::Point from, geo::Point to,
                                                    const geo::Rect& in) {
    const auto a = normalized(from, in);
    if (!a) return std::nullopt;
    if (distance(from, to) < dragThreshold) return SubjectChoice::subject(*a);
    // A drag may end outside the photo. Clamping puts the end on the edge, where normalized still
    // gives a value, so it can be dereferenced below.
    const geo::Point end{std::clamp(to.x, in.minX(), in.maxX()),
                         std::clamp(to.y, in.minY(), in.maxY())};
    const geo::Point b = *normalized(end, in);
    const geo::Rect crop{{std::min(a->x, b.x), std::min(a->y, b.y)},
                         {std::abs(b.x - a->x), std::abs(b.y - a->y)}};
    if (crop.size.width >= smallestCrop && crop.size.height >= smallestCrop)
        return SubjectChoice::crop(crop);
    return std::nullopt;
}

// The way back from photo coordinates to the page. A crop at (0.25, 0.1) of 0.5 by 0.2 on a photo
// of 200 by 100 at the origin starts at (50, 70) and is 100 by 20; its lower edge in the photo is
// its origin here.
geo::Rect PhotoInspector::cropMark(const geo::Rect& crop, const geo::Rect& r) {
    return {{r.minX() + r.width() * crop.origin.x,
             r.maxY() - r.height() * (crop.origin.y + crop.size.height)},
            {r.width() * crop.size.width, r.height() * crop.size.height}};
}

geo::Point PhotoInspector::subjectMark(geo::Point unit, const geo::Rect& r) {
    return {r.minX() + r.width() * unit.x, r.maxY() - r.height() * unit.y};
}

std::string_view PhotoInspector::skipMessage(SkipReason reason) {
    return message(reason);
}

geo::Rect PhotoInspector::imageRect() const {
    if (image_.isNull()) return {};
    // Computed from the current size at each call, so painting and hit tests agree after a resize.
    return aspectFit(imageSize_, imageArea({double(width()), double(height())}));
}

QRectF PhotoInspector::toQt(const geo::Rect& r) const {
    // The corner changes too, not only the direction: on a page 480 high, a rectangle from y 148
    // with height 320 has its top at 480 - 148 - 320 = 12 for Qt.
    return {r.minX(), height() - r.minY() - r.height(), r.width(), r.height()};
}

geo::Point PhotoInspector::fromQt(QPointF p) const {
    return {p.x(), height() - p.y()};
}

// ---- Pointer and choice

void PhotoInspector::mousePressEvent(QMouseEvent* event) {
    if (!ordinary() || event->button() != Qt::LeftButton) return;
    const geo::Point at = fromQt(event->position());
    if (!pressable(at, imageRect())) return;
    // Only a press on the photo starts a gesture; the move and release handlers do nothing with
    // the button unless this is set.
    dragStart_ = at;
    dragEnd_.reset();
}

void PhotoInspector::mouseMoveEvent(QMouseEvent* event) {
    const geo::Point at = fromQt(event->position());
    const bool overPhoto = ordinary() && pressable(at, imageRect());
    setCursor(overPhoto ? Qt::CrossCursor : Qt::ArrowCursor);
    if (!dragStart_ || !(event->buttons() & Qt::LeftButton)) return;
    // Below the threshold no rectangle is drawn, so a slightly shaky click does not flash a crop.
    if (distance(*dragStart_, at) >= dragThreshold) {
        dragEnd_ = at;
        update();
    }
}

void PhotoInspector::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragStart_ || event->button() != Qt::LeftButton) return;
    // Copied first, because the gesture is ended before the choice is handled; the repaint then
    // shows the new mark and not the old drag.
    const geo::Point start = *dragStart_;
    dragStart_.reset();
    dragEnd_.reset();
    update();
    if (const auto picked = choice(start, fromQt(event->position()), imageRect())) {
        select(*picked, false);
    } else {
        hint_ = "Drag a larger area around the subject.";
        refresh(false);
    }
}

// Automatic and Frame are complete choices and take effect at once. Subject and Crop still need a
// place on the photo, so they only show a hint and leave the pending choice as it was.
void PhotoInspector::choose(int segment) {
    if (!ordinary()) return;
    switch (segment) {
        case 0:
            select(SubjectChoice::automatic(), false);
            break;
        case 3:
            select(SubjectChoice::frame(), false);
            break;
        case 1:
            hint_ = "Click an inanimate object.";
            // True keeps the clicked segment checked; otherwise refresh would jump back to the
            // segment of the pending choice.
            refresh(true);
            break;
        default:
            hint_ = "Drag around an object without hands or faces.";
            refresh(true);
            break;
    }
}

// Every change of choice comes through here. It ends the running analysis, sets the preview that
// is known at once, and starts a new analysis only for a choice other than a frame that is not the
// applied one, or when regenerating.
void PhotoInspector::select(const SubjectChoice& choice, bool regenerating) {
    if (!ordinary()) return;
    hint_.reset();
    pending_ = choice;
    if (previewTask_) previewTask_->request_stop();
    previewTask_.reset();
    isPreviewing_ = false;

    // Going back to the applied choice shows its stored sculpture without a new analysis;
    // regenerating rules out this shortcut.
    const bool same = choice == applied_ && !regenerating;
    if (choice.kind() == SubjectChoice::Case::frame) {
        preview_ = same ? appliedSculpture_ : std::nullopt;
    } else if (same) {
        preview_ = appliedSculpture_;
    } else {
        preview_.reset();
        isPreviewing_ = true;
        std::stop_source task;
        // The task, the pending choice and isPreviewing_ are all set before the call, since the
        // reply may come from within it. The copy shares its stop state with the token handed out,
        // so a later select can stop this run.
        previewTask_ = task;
        sculptor_(photo_, choice, task.get_token(),
                  [self = QPointer<PhotoInspector>(this), stop = task.get_token(), choice,
                   regenerating](Skippable<Sculpture> result) {
                      // A stopped task, a closed page or a choice no longer pending: dropped.
                      if (stop.stop_requested() || !self || !(self->pending_ == choice)) return;
                      // Both checks are needed: the token covers a newer request for the same
                      // choice, and the comparison covers a choice that has changed.
                      self->analysed(std::move(result), regenerating);
                  });
    }
    showPreview();
    refresh(false);
}

void PhotoInspector::analysed(Skippable<Sculpture> result, bool regenerating) {
    if (result.ok()) {
        preview_ = std::move(result.value());
    } else {
        // preview_ was emptied when the analysis began, so after a failure there is no figure and
        // the reason appears as the hint.
        hint_ = std::string(skipMessage(result.reason()));
    }
    // A regenerated result belongs to the choice already applied, so it replaces the applied
    // sculpture without Apply. The apply callback is not called for it.
    if (regenerating) appliedSculpture_ = preview_;
    isPreviewing_ = false;
    previewTask_.reset();
    showPreview();
    refresh(false);
}

// A frame can be applied with no sculpture; any other choice needs a finished preview.
bool PhotoInspector::canApply() const {
    return ordinary() && !(pending_ == applied_) && !isPreviewing_ &&
           (pending_.kind() == SubjectChoice::Case::frame || preview_);
}

void PhotoInspector::applyChoice() {
    if (!ordinary() || pending_ == applied_ || isPreviewing_) return;
    std::optional<Sculpture> keepsake;
    if (pending_.kind() != SubjectChoice::Case::frame) {
        if (!preview_) return;
        keepsake = preview_;
    }
    // Applied is brought level with pending before the callback and the refresh, so the refresh
    // disables Apply and Reset.
    applied_ = pending_;
    appliedSculpture_ = keepsake;
    if (callbacks_.apply) callbacks_.apply(pending_, keepsake);
    hint_ = keepsake ? "Saved to the collection book." : "Saved. This photo stays in a frame.";
    refresh(false);
}

void PhotoInspector::reset() {
    // Pending becomes the applied choice again, and select takes the preview from
    // appliedSculpture_ with no analysis.
    select(applied_, false);
}

// ---- Previews and status

void PhotoInspector::showPreview() {
    // Rebuilds the figure from nothing. The preview's model comes first, then the template for the
    // photo's kind; without either, or without a figure builder, the holder stays empty.
    const auto holder = miniature_->figureHolder();
    while (!holder->childNodes().empty()) holder->childNodes().back()->removeFromParent();

    std::shared_ptr<scene::Node> model;
    if (preview_) {
        model = preview_->model;
    } else if (photo_.kind) {
        if (const auto found = stage_.templates.find(*photo_.kind); found != stage_.templates.end())
            model = found->second;
    }
    if (model && stage_.figure) {
        // A clone is handed over because the sculpture and the templates keep their models for
        // later previews.
        if (auto figure = stage_.figure(model->clone())) {
            const geo::Vec3d angles = figure->eulerAngles();
            figure->setEulerAngles({angles.x, -0.3, angles.z});
            holder->addChild(figure);
            // Measured after the turn and after the figure is in the holder, so the box fits what
            // will be drawn. A width of 2 gives a scale of 1.2, and anything narrower than 1 is
            // treated as 1 and gives 0.6.
            const scene::Bounds box = holder->boundingBox();
            miniature_->camera()->camera()->orthographicScale =
                0.6 * std::max(box.max.x - box.min.x, 1.0);
        }
    }
    // Comes after the nodes and the scale have changed, as it drops the cached picture and turns
    // the camera back to its start.
    miniature_->sceneChanged();
    const bool empty = holder->childNodes().empty();
    miniature_->setHidden(empty);
    framed_->setVisible(empty && !isPreviewing_ && pending_.kind() == SubjectChoice::Case::frame);
}

// The first match wins, so the order is the priority: a hint hides the progress text, and a
// measured or scene-inspired sculpture is described before the pending choice is looked at.
QString PhotoInspector::statusText() const {
    if (!ordinary()) return QStringLiteral("Prepared demo keepsakes keep their own models.");
    if (hint_) return look::qstring(*hint_);
    if (isPreviewing_) return QStringLiteral("Shaping the miniature...");
    if (preview_) {
        if (const auto* fit = preview_->origin.get<MeasuredObject>())
            return look::qstring(fit->title()) +
                   QStringLiteral(" measured from the photo. Hidden parts are estimated.");
        if (const auto* charm = preview_->origin.get<SceneCharm>())
            return look::qstring(charm->title()) +
                   QStringLiteral(" inspired by the scene. No photo pixels.");
    }
    if (pending_.kind() == SubjectChoice::Case::automatic && !preview_)
        return QStringLiteral("Select an object or choose Frame.");
    if (pending_ == applied_) return QStringLiteral("Click or drag around an inanimate object.");
    if (preview_) return QStringLiteral("Choose Apply to keep this miniature.");
    if (pending_.kind() == SubjectChoice::Case::frame)
        return QStringLiteral("This photo stays in a private frame.");
    return QStringLiteral("Try an object without people, hands or animals.");
}

// Derives all control states from the page's data and can be called at any time. Pass true when
// the checked segment may differ from the pending choice on purpose, as after a hint, or when only
// the caption or the links changed.
void PhotoInspector::refresh(bool keepSegment) {
    if (!keepSegment)
        if (QAbstractButton* button = segments_->button(segmentOf(pending_)))
            button->setChecked(true);
    choices_->setVisible(ordinary());
    choices_->setEnabled(ordinary());
    resetButton_->setVisible(ordinary());
    applyButton_->setVisible(ordinary());
    resetButton_->setEnabled(ordinary() && !(pending_ == applied_));
    applyButton_->setEnabled(canApply());

    const QString text = statusText();
    setElided(*status_, text);
    // The tooltip also stores the uncut text, from which layoutControls cuts the label again after
    // a resize.
    status_->setToolTip(text);

    saveButton_->setEnabled(storyChanged());
    // At the limit the button goes away altogether and comes back once a link is removed.
    addButton_->setVisible(relatedURLs_.size() < relatedLimit);
    update();
}

QAbstractButton* PhotoInspector::segment(int index) const {
    return segments_->button(index);
}

// ---- Layout and drawing

void PhotoInspector::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
}

// Frames are given with y up, so fixed values count from the bottom edge and the controls stay
// there as the page grows. Right-hand items are placed first, and the status and caption take the
// width left over. At a width of 640 the date starts at 478 and the status gets 330, which ends 8
// before it.
void PhotoInspector::layoutControls() {
    const double W = width();
    const auto place = [this](QWidget* widget, const geo::Rect& frame) {
        widget->setGeometry(toQt(frame).toRect());
    };
    const auto fitting = [](QWidget* widget) {
        const QSize hint = widget->sizeHint();
        return geo::Size{double(hint.width()), double(hint.height())};
    };
    place(miniature_, {{12, 12}, {116, 116}});
    place(framed_, {{22, 22}, {96, 96}});
    place(choices_, {{140, 104}, fitting(choices_)});
    const geo::Size apply = fitting(applyButton_), reset = fitting(resetButton_);
    const double applyX = W - 12 - apply.width;
    place(applyButton_, {{applyX, 102}, apply});
    place(resetButton_, {{applyX - 6 - reset.width, 102}, reset});
    const geo::Rect date{{W - 162, 80}, {150, 16}};
    place(dateLabel_, date);
    place(status_, {{140, 80}, {date.minX() - 148, 16}});
    const geo::Size save = fitting(saveButton_);
    const double saveX = W - 12 - save.width;
    place(saveButton_, {{saveX, 44}, save});
    place(captionField_, {{140, 47}, {saveX - 148, 22}});
    // Each button is 32 wide with a gap of 6, so the third starts at 140 + 76 = 216; the Add
    // button takes the next place in the row.
    for (std::size_t i = 0; i < relatedButtons_.size(); ++i)
        place(relatedButtons_[i], {{140 + 38.0 * double(i), 8}, {32, 32}});
    place(addButton_, {{140 + 38.0 * double(relatedButtons_.size()), 10}, fitting(addButton_)});
    // The status may now have room for more of its text.
    setElided(*status_, status_->toolTip());
}

void PhotoInspector::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const geo::Rect R = imageRect();
    painter.drawImage(toQt(R), image_);
    if (!ordinary()) return;

    std::optional<geo::Rect> mark;
    // A drag in progress hides the mark of the pending choice, so at most one mark is drawn.
    if (dragStart_ && dragEnd_) {
        const geo::Rect spanned{
            {std::min(dragStart_->x, dragEnd_->x), std::min(dragStart_->y, dragEnd_->y)},
            {std::abs(dragEnd_->x - dragStart_->x), std::abs(dragEnd_->y - dragStart_->y)}};
        // Cut to the photo, as the pointer may be far outside it; this matches the crop that
        // choice will make.
        mark = spanned.intersection(R);
    } else if (const auto point = pending_.point()) {
        const geo::Point centre = subjectMark(*point, R);
        const QPointF at(centre.x, height() - centre.y);
        painter.setBrush(Qt::NoBrush);
        // A wide dark ring under a thin white one keeps the mark visible on bright and dark photos
        // alike.
        painter.setPen(QPen(withAlphaByte(palette::scrim, 128), 4));
        painter.drawEllipse(at, 13.0, 13.0);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(at, 13.0, 13.0);
    } else if (const auto crop = pending_.rect()) {
        mark = cropMark(*crop, R);
    }
    if (!mark || mark->isNull()) return;
    QPainterPath outside;
    outside.addRect(toQt(R));
    QPainterPath inside;
    inside.addRect(toQt(*mark));
    // Subtracting the mark from the photo's rectangle dims only what lies outside the crop.
    painter.fillPath(outside.subtracted(inside), withAlphaByte(palette::scrim, 115));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawRect(toQt(mark->insetBy(0.5, 0.5)));
}

// ---- The memory half

bool PhotoInspector::storyChanged() const {
    // The typed text is compared trimmed, so adding a space at the end does not enable Save. The
    // links are compared in order.
    return trimmedCaption(captionField_->text()) != savedCaption_ || relatedURLs_ != savedRelated_;
}

void PhotoInspector::controlTextDidChange() {
    const std::string typed = captionField_->text().toStdString();
    // Counted in graphemes, so a letter with its accents or a joined emoji counts as one and is
    // never cut in half.
    if (text::graphemeCount(typed) > captionLimit) {
        // Setting the text calls this again, within the limit.
        captionField_->setText(look::qstring(text::graphemePrefix(typed, captionLimit)));
        return;
    }
    refresh(true);
}

void PhotoInspector::saveMemory() {
    if (!storyChanged()) return;
    // The saved copies are updated before the callback, and the refresh then finds no change and
    // disables Save. The field itself keeps its untrimmed text.
    savedCaption_ = trimmedCaption(captionField_->text());
    savedRelated_ = relatedURLs_;
    if (callbacks_.saveStory) callbacks_.saveStory(savedCaption_, savedRelated_);
    refresh(true);
}

void PhotoInspector::chooseRelated() {
    if (!isVisible()) return;
    auto* chooser = new QFileDialog(window(), look::qstring(pageTexts::chooseRelatedMessage));
    // The dialog is opened without blocking and outlives this function, so it deletes itself on
    // closing.
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setWindowModality(Qt::WindowModal);
    chooser->setFileMode(QFileDialog::ExistingFiles);
    chooser->setMimeTypeFilters(imageMimeTypes());
    chooser->setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
    connect(chooser, &QFileDialog::filesSelected, this,
            [self = QPointer<PhotoInspector>(this)](const QStringList& files) {
                if (!self) return;
                std::vector<files::FileURL> chosen;
                for (const QString& file : files)
                    chosen.push_back(files::FileURL::fromPath(file.toStdString()));
                self->addRelated(chosen);
            });
    chooser->open();
}

// Takes files in the order given until the limit is reached, passing over the photo itself and
// links already present. Both sides are compared in standardized form, so different spellings of
// one path can match.
void PhotoInspector::addRelated(const std::vector<files::FileURL>& chosen) {
    const files::FileURL self = photo_.url.standardized();
    for (const files::FileURL& url : chosen) {
        const files::FileURL link = url.standardized();
        if (relatedURLs_.size() >= relatedLimit) break;
        if (link == self ||
            std::find(relatedURLs_.begin(), relatedURLs_.end(), link) != relatedURLs_.end())
            continue;
        relatedURLs_.push_back(link);
    }
    rebuildRelated();
    refresh(true);
}

// The handlers hold an index into relatedURLs_, so the row is made afresh after each change to the
// list; buttons that were kept would point at the wrong photo.
void PhotoInspector::rebuildRelated() {
    // Deleting a button also deletes its Remove action, which is its child, and takes it off the
    // page.
    for (QToolButton* button : relatedButtons_) delete button;
    relatedButtons_.clear();
    for (std::size_t i = 0; i < relatedURLs_.size(); ++i) {
        const files::FileURL& url = relatedURLs_[i];
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
        button->setIconSize(QSize(32, 32));
        std::optional<gfx::Image> thumbnail;
        if (const auto source = imageio::ImageSource::open(url.path()))
            thumbnail = source->thumbnail(96);
        // A file that is gone or unreadable still gets a button, with a symbol in place of its
        // picture, so that it can be removed.
        button->setIcon(thumbnail
                            ? QIcon(QPixmap::fromImage(thumbnail->qimage()))
                            : symbolIcon("photo", 24, QFont::Normal, palette::inspectorLabel));
        button->setToolTip(look::qstring(url.lastComponent()));
        button->setAccessibleName(QStringLiteral("Open ") + look::qstring(fileTitle(url)));
        const int index = int(i);
        connect(button, &QToolButton::clicked, this, [this, index] { openRelatedPhoto(index); });
        auto* remove = new QAction(QStringLiteral("Remove from Memory"), button);
        connect(remove, &QAction::triggered, this, [this, index] { removeRelatedPhoto(index); });
        button->addAction(remove);
        button->setContextMenuPolicy(Qt::ActionsContextMenu);
        // A child added to a page already on screen stays hidden until it is shown.
        button->show();
        relatedButtons_.push_back(button);
    }
    layoutControls();
}

void PhotoInspector::openRelatedPhoto(int index) {
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || std::size_t(index) >= relatedURLs_.size()) return;
    if (callbacks_.openRelated) callbacks_.openRelated(relatedURLs_[std::size_t(index)]);
}

void PhotoInspector::removeRelatedPhoto(int index) {
    if (index < 0 || std::size_t(index) >= relatedURLs_.size()) return;
    // Later links move down by one: with three links, removing index 0 makes the former index 1
    // the new 0, and the rebuild gives the buttons their new numbers.
    relatedURLs_.erase(relatedURLs_.begin() + index);
    rebuildRelated();
    refresh(true);
}

}  // namespace qv
