/*
 * Opens the folder chooser, the photo picker and the selection sheet for the import commands. The
 * folder chooser blocks in exec and returns its answer, while the photo picker is handed to the
 * panel as a sheet and reports through a callback. The selection sheet is passed on unchanged.
 * Paths chosen in Qt's dialogs are turned into file URLs here, so callers see no Qt types.
 */
#include "main/shell/panel/LiveImportDialogs.h"

#include <QFileDialog>
#include <QStandardPaths>

#include "main/look/Strings.h"
#include "main/shell/panel/PresentationPanel.h"
#include "main/shell/panel/SelectionSheet.h"
#include "main/shell/stage/PlatformTexts.h"

namespace qv {
namespace {

// Keeps the order in which the dialog lists the paths; an empty list gives an empty result.
std::vector<files::FileURL> urls(const QStringList& paths) {
    std::vector<files::FileURL> out;
    for (const QString& path : paths) out.push_back(files::FileURL::fromPath(path.toStdString()));
    return out;
}

}  // namespace

void PhotoFilePicker::present(PresentationPanel& panel,
                              std::function<void(std::vector<files::FileURL>)> onPick) {
    auto* dialog =
        new QFileDialog(&panel, look::qstring(platformTexts::importPhotosTitle),
                        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // This mode allows several files to be picked at once, and only ones that exist.
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setMimeTypeFilters({"image/jpeg", "image/png", "image/heic", "image/heif", "image/tiff",
                                "image/webp", "application/octet-stream"});
    dialog->selectMimeTypeFilter(QStringLiteral("image/jpeg"));
    // The content type of each pick is looked at by the import: the filter only helps.
    dialog->setNameFilter(
        QStringLiteral("Images (*.jpg *.jpeg *.heic *.heif *.png *.tif *.tiff *.webp)"));
    // The dialog is kept alive by the panel's sheet handling and deletes itself on close, so its
    // selection is read inside this callback. The picker's callback is called without a check and
    // must not be empty.
    panel.openSheet(dialog, [dialog, onPick = std::move(onPick)](int result) {
        // Cancelling passes an empty list instead of staying silent, so the caller learns that the
        // picker has ended.
        onPick(result == QDialog::Accepted ? urls(dialog->selectedFiles())
                                           : std::vector<files::FileURL>{});
    });
}

std::optional<files::FileURL> LiveImportDialogs::chooseFolder() {
    // Neither the widget dialog nor the portal's chooser has a message line: the title carries it.
    QFileDialog dialog(panel_.isVisible() ? &panel_ : nullptr,
                       look::qstring(platformTexts::chooseFolderMessage));
    dialog.setFileMode(QFileDialog::Directory);
    // Qt honours this option only in directory mode, which is set just before.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose Folder"));
    dialog.setWindowModality(Qt::ApplicationModal);
    // Cancelling and accepting without a selection both come back as no folder, so front is not
    // called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return files::FileURL::fromPath(dialog.selectedFiles().front().toStdString());
}

void LiveImportDialogs::pickPhotos(std::function<void(std::vector<files::FileURL>)> onPick) {
    PhotoFilePicker::present(panel_, std::move(onPick));
}

void LiveImportDialogs::presentSelection(const std::vector<files::FileURL>& files,
                                         const std::set<files::FileURL>& selected,
                                         std::function<void(std::set<files::FileURL>)> apply) {
    PhotoSelection::present(panel_, files, selected, std::move(apply));
}

}  // namespace qv
