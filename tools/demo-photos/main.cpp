// demo-photos: makes the three photographs of the demonstration keepsakes. Each shows the
// keepsake's model standing in a painted scene, photographed at a phone camera's size with a
// capture date in its EXIF data. Run it again to remake them:
//
//   xvfb-run -a build/tools/demo-photos resources
//
// "--size W H" makes smaller pictures for a quick look, "--png" also writes a PNG copy of each.
// "--check" makes nothing: it asks the vision layer to find the subject of each photo in OUTDIR
// (with "--png", writing what it found) and fails when it finds none. "--crops" makes nothing
// either: it prints, for each photo, the crop of its thumbnail that the album card shows and
// the outline of the keepsake in it, measured on the model's silhouette.
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "main/recipes/Miniatures.h"
#include "platform/glb/GLBLoader.h"
#include "platform/files/Resources.h"
#include "platform/graphics/GuiApplication.h"
#include "tools/demo-photos/Check.h"
#include "tools/demo-photos/Crops.h"
#include "tools/demo-photos/Photo.h"
#include "tools/demo-photos/Textures.h"

namespace {

using namespace qv;
using namespace qv::demo;

cv::Vec3f rgb(int r, int g, int b) {
    return cv::Vec3f(r / 255.f, g / 255.f, b / 255.f);
}

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// The stone lantern in a moss garden on a spring morning.
Setting lanternMorning() {
    Setting s;
    s.file = "20230330_090428.jpg";
    s.date = "2023:03:30 09:04:28";
    s.model = Miniatures::lantern();
    s.height = 1;
    s.yaw = radians(24);
    s.eye = {0.35, 0.78, 3.1};
    s.target = {0, 0.47, 0};
    s.fieldOfView = 34;
    s.ground = gravelWithMoss(2048, 11);
    s.groundTile = 1.6;
    s.backdrop = gardenBackdrop({3000, 2000}, 12);
    s.backdropDistance = 7;
    s.sun = {{0.55, -0.6, -0.58}, rgb(255, 242, 222), 980};
    s.fill = {{-0.6, -0.2, -0.4}, rgb(205, 220, 245), 260};
    s.ambient = rgb(206, 218, 236);
    s.ambientIntensity = 430;
    s.shadowStrength = 0.5;
    s.shadowSoftness = 2;
    s.exposure = 1.02;
    s.grade = {1.0, 1.01, 0.98};
    s.seed = 101;
    return s;
}

// The pagoda on a temple's paved path at sunset.
Setting pagodaEvening() {
    Setting s;
    s.file = "20230402_173054.jpg";
    s.date = "2023:04:02 17:30:54";
    s.model = Miniatures::pagoda();
    s.height = 1;
    s.yaw = radians(-28);
    s.eye = {-0.3, 0.42, 2.55};
    s.target = {0, 0.45, 0};
    s.fieldOfView = 34;
    s.ground = stonePaving(2048, 21);
    s.groundTile = 1.3;
    s.backdrop = eveningBackdrop({3000, 2000}, 22);
    s.backdropDistance = 9;
    s.sun = {{-0.7, -0.35, -0.62}, rgb(255, 206, 160), 900};
    s.fill = {{0.6, -0.2, -0.5}, rgb(170, 186, 236), 240};
    s.ambient = rgb(178, 186, 222);
    s.ambientIntensity = 420;
    s.shadowStrength = 0.45;
    s.shadowSoftness = 3;
    s.exposure = 1.0;
    s.grade = {1.03, 0.99, 0.95};
    s.seed = 202;
    return s;
}

// The robot on a wooden table by a window in the afternoon.
Setting robotAfternoon() {
    Setting s;
    s.file = "20230330_162856.jpg";
    s.date = "2023:03:30 16:28:56";
    s.model = glb::load(files::resourcePath("Vaveduze.glb"));
    s.height = 1;
    s.yaw = radians(18);
    s.eye = {0.25, 0.7, 2.9};
    s.target = {0, 0.48, 0};
    s.fieldOfView = 34;
    s.ground = oakTable(2048, 31);
    s.groundTile = 2.4;
    s.backdrop = roomBackdrop({3000, 2000}, 32);
    s.backdropDistance = 3.5;
    s.sun = {{0.62, -0.55, -0.55}, rgb(255, 236, 212), 900};
    s.fill = {{-0.5, -0.3, -0.6}, rgb(230, 228, 240), 300};
    s.ambient = rgb(236, 228, 216);
    s.ambientIntensity = 440;
    s.shadowStrength = 0.42;
    s.shadowSoftness = 4;
    s.exposure = 1.0;
    s.grade = {1.02, 1.0, 0.96};
    s.seed = 303;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int width = 4000, height = 3000;
    bool png = false, check = false, crops = false;
    while (!args.empty() && args[0].starts_with("--")) {
        if (args.size() >= 3 && args[0] == "--size") {
            width = std::atoi(args[1].c_str());
            height = std::atoi(args[2].c_str());
            args.erase(args.begin(), args.begin() + 3);
        } else if (args[0] == "--png") {
            png = true;
            args.erase(args.begin());
        } else if (args[0] == "--check") {
            check = true;
            args.erase(args.begin());
        } else if (args[0] == "--crops") {
            crops = true;
            args.erase(args.begin());
        } else {
            break;
        }
    }
    if (args.empty() || args.size() > 2 || width <= 0 || height <= 0) {
        std::fprintf(stderr,
                     "usage: demo-photos [--size W H] [--png] [--check | --crops] OUTDIR "
                     "[lantern|pagoda|robot]\n");
        return 2;
    }
    const std::filesystem::path dir = args[0];
    const std::string only = args.size() == 2 ? args[1] : "";
    if (check) {
        bool found = true;
        for (const char* file :
             {"20230330_090428.jpg", "20230402_173054.jpg", "20230330_162856.jpg"}) {
            const auto photo = dir / file;
            if (!only.empty() && photo.filename() != only) continue;
            const auto subject = std::filesystem::path(photo).replace_extension(".subject.png");
            found = checkPhoto(photo, png ? &subject : nullptr) && found;
        }
        return found ? 0 : 1;
    }
    if (!gfx::ensureGuiApplication()) {
        std::fprintf(stderr, "demo-photos: no GUI application could be started\n");
        return 1;
    }
    auto renderer = render::Renderer::create(0);
    if (!renderer) {
        std::fprintf(stderr, "demo-photos: no OpenGL 3.3 context (try xvfb-run -a)\n");
        return 1;
    }
    try {
        struct Entry {
            const char* name;
            Setting (*make)();
            // The robot's tile is 104 x 177 points, the others' square.
            CardCrop card;
        };
        bool measured = true;
        for (const Entry& e :
             {Entry{"lantern", lanternMorning, {1, 17}}, Entry{"pagoda", pagodaEvening, {1, 17}},
              Entry{"robot", robotAfternoon, {104.0 / 177, 34}}}) {
            if (!only.empty() && only != e.name) continue;
            const Setting setting = e.make();
            if (crops) {
                measured = printCrop(e.name, setting, e.card, *renderer, width, height) && measured;
                continue;
            }
            const auto out = dir / setting.file;
            makePhoto(setting, *renderer, width, height, 90, out);
            if (png)
                QImage(QString::fromStdString(out.string()))
                    .save(QString::fromStdString(
                        std::filesystem::path(out).replace_extension(".png").string()));
            std::printf("%s: %s\n", e.name, out.string().c_str());
        }
        if (!measured) return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo-photos: %s\n", e.what());
        return 1;
    }
    return 0;
}
