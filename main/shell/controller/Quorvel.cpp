#include "main/shell/controller/Quorvel.h"

#include <sys/stat.h>

#include <QPointer>
#include <cerrno>

#include "main/pages/DisplayName.h"
#include "platform/crypto/Uuid.h"

namespace qv {

namespace {

using files::FileURL;

// A demonstration run's collection folder: made here and nowhere else, private.
FileURL makeDemoFolder(const std::filesystem::path& temporary) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::filesystem::path path =
            temporary / ("Quorvel-demo-" + crypto::Uuid::random().text());
        if (::mkdir(path.c_str(), 0700) == 0) {
            ::chmod(path.c_str(), 0700);  // whatever the umask took away
            return FileURL::fromPath(path.string());
        }
        if (errno != EEXIST) break;
    }
    // Without a folder of its own the run stores nothing anywhere it could read back.
    return FileURL::fromPath(
        (temporary / ("Quorvel-demo-" + crypto::Uuid::random().text())).string());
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
    if (services_.rehearsal) collection_.root = makeDemoFolder(services_.temporaryFolder);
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
