#pragma once

#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "main/analysis/PhotoAnalysis.h"
#include "main/analysis/Sculpture.h"
#include "main/collection/Photo.h"
#include "main/cutout/SubjectChoice.h"
#include "platform/files/FileURL.h"
#include "platform/geometry/Rect.h"
#include "platform/scene/Node.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qv {

class MiniatureView;

// The photo's page: the photo large, where the user clicks an object or drags around it to
// choose what becomes the keepsake, the miniature of that choice analysed in the background (or
// the photo as a framed print), the capture date and a status line, and the photo's private
// caption with its related photos.
//
// The arithmetic of the photo, marks and pointer rules is y-up (origin at the view's bottom
// left), in the static functions below; events and painting convert at the boundary:
// y_up = H − y_qt, and a y-up rect (x, y, w, h) is Qt's (x, H − y − h, w, h).
class PhotoInspector : public QWidget {
public:
    // What the miniature borrows from the shelf's stage: the root of its 3D scene, whose lights
    // are cloned, the built-in keepsakes' models, and how it makes a figure of a model (centred,
    // 1 high; nothing for a model without height).
    struct Stage {
        std::shared_ptr<const scene::Node> sceneRoot;
        std::map<Keepsake, std::shared_ptr<scene::Node>> templates;
        std::function<std::shared_ptr<scene::Node>(std::shared_ptr<scene::Node>)> figure;
    };
    // The keepsake decision of `photo` for a choice on the inspector's own analysis actor. The
    // reply comes exactly once, on the main thread; a stopped call replies `unavailable`.
    using Analysis = std::function<void(const Photo& photo, const SubjectChoice& choice,
                                        std::stop_token stop, PhotoAnalysis::Reply reply)>;
    struct Callbacks {
        std::function<void(const SubjectChoice&, const std::optional<Sculpture>&)> apply;
        std::function<void(const std::string& caption, const std::vector<files::FileURL>&)>
            saveStory;
        std::function<void(const files::FileURL&)> openRelated;
    };
    // The photo and what its caption file holds. `image` is what is drawn (at most the page's
    // device size), `imageSize` the photo's own size in points (its pixels). `regenerate`: the
    // record carries no analysis result and one must be made.
    struct Contents {
        QImage image;
        geo::Size imageSize;
        Photo photo;
        SubjectChoice choice;
        std::string caption;
        std::vector<files::FileURL> related;
        bool regenerate = false;
    };

    static constexpr std::size_t captionLimit = 120;
    static constexpr std::size_t relatedLimit = 8;

    PhotoInspector(Contents contents, Stage stage, Analysis analysis, Callbacks callbacks,
                   QWidget* parent = nullptr);
    ~PhotoInspector() override;

    // When the photo was taken: its EXIF original date read strictly as "yyyy:MM:dd HH:mm:ss" in
    // the local time zone, else the file's birth time where the file system keeps one, else
    // nothing.
    static std::optional<QDateTime> takenDate(const std::filesystem::path& photo);
    // The EXIF date text alone, read strictly; nothing for any other form or an impossible date.
    static std::optional<QDateTime> exifDate(std::string_view text);
    // A date without a time in the locale's medium style: "Mar 30, 2023" in US English,
    // "30. März 2023" in German. The default locale follows the user's LC_TIME.
    static QString captionDate(const QDateTime& date, const QLocale& locale = QLocale());

    // --- The y-up arithmetic.
    // Where the photo goes in a view of `bounds`: (12, 148, W − 24, H − 160).
    static geo::Rect imageArea(geo::Size bounds);
    // `size` scaled to fit `in`, centred; the zero rect unless all four lengths are positive.
    static geo::Rect aspectFit(geo::Size size, const geo::Rect& in);
    // The unit point of `p` in `r`, origin top left, edges included; nothing outside.
    static std::optional<geo::Point> normalized(geo::Point p, const geo::Rect& r);
    // A press starts a drag on the photo: left and bottom edges in, right and top out.
    static bool pressable(geo::Point p, const geo::Rect& r);
    // The choice of a press at `from` released at `to` over the photo at `in`: a click (under 4
    // points) is the subject under the press, a drag the crop it spans with its end clamped to
    // the photo, nothing for a crop under 6 % of the photo either way.
    static std::optional<SubjectChoice> choice(geo::Point from, geo::Point to, const geo::Rect& in);
    // Where a crop (unit rect, origin top left) or a subject point shows over the photo at `r`.
    static geo::Rect cropMark(const geo::Rect& crop, const geo::Rect& r);
    static geo::Point subjectMark(geo::Point unit, const geo::Rect& r);

    // The reason's message, as the status line shows it.
    static std::string_view skipMessage(SkipReason reason);

    // --- The choosing half.
    void choose(int segment);
    void select(const SubjectChoice& choice, bool regenerating);
    bool canApply() const;
    void applyChoice();
    void reset();

    // --- The memory half.
    bool storyChanged() const;
    void saveMemory();
    // The file chooser for related photos, a sheet on the inspector's window.
    void chooseRelated();
    void addRelated(const std::vector<files::FileURL>& chosen);
    void openRelatedPhoto(int index);
    void removeRelatedPhoto(int index);

    // --- State, read by the page and by tests.
    const Photo& photo() const { return photo_; }
    bool ordinary() const { return !photo_.kind; }
    const SubjectChoice& pending() const { return pending_; }
    const SubjectChoice& applied() const { return applied_; }
    const std::optional<Sculpture>& appliedSculpture() const { return appliedSculpture_; }
    const std::optional<Sculpture>& preview() const { return preview_; }
    bool isPreviewing() const { return isPreviewing_; }
    const std::optional<std::string>& hint() const { return hint_; }
    const std::vector<files::FileURL>& relatedURLs() const { return relatedURLs_; }
    const std::string& savedCaption() const { return savedCaption_; }
    // The photo's rectangle in the view, y-up.
    geo::Rect imageRect() const;
    // The status line's text.
    QString statusText() const;

    QWidget* choices() const { return choices_; }
    QAbstractButton* segment(int index) const;
    QPushButton* resetButton() const { return resetButton_; }
    QPushButton* applyButton() const { return applyButton_; }
    QLabel* status() const { return status_; }
    QLabel* dateLabel() const { return dateLabel_; }
    QLineEdit* captionField() const { return captionField_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* addButton() const { return addButton_; }
    const std::vector<QToolButton*>& relatedButtons() const { return relatedButtons_; }
    MiniatureView* miniature() const { return miniature_; }
    QLabel* framed() const { return framed_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The analysis of the pending choice answered.
    void analysed(Skippable<Sculpture> result, bool regenerating);
    // Updates the controls and the status line; the segment follows `pending` unless kept.
    void refresh(bool keepSegment);
    // Rebuilds the miniature and frame previews.
    void showPreview();
    void rebuildRelated();
    void layoutControls();
    void controlTextDidChange();
    // A y-up rect (or point) of this view in Qt's coordinates, and back.
    QRectF toQt(const geo::Rect& r) const;
    geo::Point fromQt(QPointF p) const;

    Photo photo_;
    Stage stage_;
    Callbacks callbacks_;
    Analysis sculptor_;
    QImage image_;
    geo::Size imageSize_;
    SubjectChoice pending_;
    SubjectChoice applied_;
    std::optional<Sculpture> appliedSculpture_;
    std::optional<Sculpture> preview_;
    bool isPreviewing_ = false;
    // The running analysis; stopping it drops its result.
    std::optional<std::stop_source> previewTask_;
    std::optional<std::string> hint_;
    std::optional<geo::Point> dragStart_;
    std::optional<geo::Point> dragEnd_;
    std::vector<files::FileURL> relatedURLs_;
    std::string savedCaption_;
    std::vector<files::FileURL> savedRelated_;

    QWidget* choices_ = nullptr;
    QButtonGroup* segments_ = nullptr;
    QPushButton* resetButton_ = nullptr;
    QPushButton* applyButton_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QLineEdit* captionField_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    std::vector<QToolButton*> relatedButtons_;
    MiniatureView* miniature_ = nullptr;
    QLabel* framed_ = nullptr;
};

}  // namespace qv
