#include "main/shell/controller/Quorvel.h"

#include <sys/stat.h>

#include <QPointer>
#include <cerrno>

#include "main/pages/DisplayName.h"
#include "platform/crypto/Uuid.h"
#include "platform/files/FileError.h"

namespace qv {

namespace {

using files::FileURL;

std::filesystem::path demoFolderPath(const std::filesystem::path& temporary) {
    return temporary / ("Quorvel-demo-" + crypto::Uuid::random().text());
}

// A demonstration run's collection folder: made here and nowhere else, private. Throws
// files::FileError when it can't be made private.
FileURL makeDemoFolder(const std::filesystem::path& temporary) {
    int error = EEXIST;
    std::filesystem::path path;
    for (int attempt = 0; attempt < 8 && error == EEXIST; ++attempt) {
        path = demoFolderPath(temporary);
        if (::mkdir(path.c_str(), 0700) != 0) {
            error = errno;
            continue;
        }
        // Whatever the umask took away.
        if (::chmod(path.c_str(), 0700) == 0) return FileURL::fromPath(path.string());
        error = errno;
        ::rmdir(path.c_str());
        break;
    }
    throw files::FileError::fromErrno(error, files::FileError::Access::write, path);
}

// The three settings as a run starts with them: a demonstration run reads none and rotates by
// hand at the plain size; no store reads every setting as absent.
const settings::SettingsStore* storedSettings(const ControllerServices& services) {
    return services.rehearsal ? nullptr : services.settings.get();
}

bool includeFramesSetting(const ControllerServices& services) {
    const auto* store = storedSettings(services);
    return store && store->boolValue("includeFrames").value_or(false);
}

double zoomSetting(const ControllerServices& services) {
    const auto* store = storedSettings(services);
    return store ? ShelfPresenter::storedZoom(store->doubleValue("shelfZoom")) : 1;
}

Frequency frequencySetting(const ControllerServices& services) {
    if (services.rehearsal) return Frequency::manual;
    const auto* store = storedSettings(services);
    return store ? RotationSchedule::frequencyForHours(store->integerValue("rotationHours"))
                 : Frequency::daily;
}

}  // namespace

Quorvel::Quorvel(Services services)
    : services_(std::move(services)),
      collection_(services_.collection),
      shelf_(*this, services_, zoomSetting(services_)),
      loader_(*this, services_, includeFramesSetting(services_)),
      rotation_(*this, services_, frequencySetting(services_)),
      commands_(*this, services_) {
    if (services_.rehearsal) {
        try {
            collection_.root = makeDemoFolder(services_.temporaryFolder);
        } catch (const files::FileError&) {
            demoFolderError_ = std::current_exception();
            // Never the ordinary collection: a folder that isn't there stores nothing.
            collection_.root =
                FileURL::fromPath(demoFolderPath(services_.temporaryFolder).string());
        }
    }
    services_.panel.sheetEnded = [self = QPointer<Quorvel>(this)] {
        if (self) self->sheetEnded();
    };
}

Quorvel::~Quorvel() {
    importTask_.cancel();
}

std::string Quorvel::pageTitle(const Photo& photo) {
    return displayName(photo);
}

}  // namespace qv
