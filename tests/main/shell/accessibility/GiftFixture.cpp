// The gift viewer of a received pagoda postcard in a real window, turned over to its pedestal,
// until the process is ended. Each change of the miniature's turn is printed as "turn <radians>
// rest <radians>", so a client can see what its actions did.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "main/pages/Recipient.h"
#include "main/shell/stage/GiftScene.h"
#include "main/shell/stage/Stage.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    qv::Stage stage;
    stage.prepare(QUORVEL_SOURCE_DIR "/resources",
                  [](qv::Keepsake) { return std::shared_ptr<qv::scene::Node>(); });
    const qv::Postcard card{.item = qv::GiftItem(qv::Keepsake::pagoda),
                            .to = "Ana",
                            .from = "Ben",
                            .note = "See you soon",
                            .title = std::nullopt,
                            .signOff = std::nullopt,
                            .theme = std::nullopt};
    const qv::GiftScene scene(card.item, stage.templates, stage.models.root.get());
    auto session = std::make_shared<qv::GiftSession>(
        card,
        qv::GiftSession::Model{.scene = scene.root,
                               .camera = scene.camera,
                               .figure = scene.figure,
                               .width = scene.width,
                               .height = scene.height,
                               .yaw = scene.yaw},
        false, [] {}, qv::GiftSession::Services{});
    // Reduce Motion: the flip goes straight to the pedestal and turns are immediate.
    qv::Recipient page(session, [] { return true; });
    page.setWindowTitle(QStringLiteral("Postcard"));
    page.show();
    session->flip(true);

    double shown = 1e9;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        session->animator().advance();
        const double turn = session->model().figure->eulerAngles().y;
        if (turn == shown) return;
        shown = turn;
        std::printf("turn %.4f rest %.4f\n", turn, session->model().yaw);
        std::fflush(stdout);
    });
    watch.start(20);
    return application.exec();
}
