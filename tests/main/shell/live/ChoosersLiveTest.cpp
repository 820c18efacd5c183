/*
 * Drives the panel's real choosers and alerts on the X display and answers them as a user would.
 * The photo picker, the selection sheet and the alert return at once and report through a
 * callback, so the test takes the open dialog from the panel's sheet slot and accepts or rejects
 * it. The folder chooser blocks until it is closed, so there a timer has to do the answering.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "main/shell/panel/LiveDialogs.h"
#include "main/shell/panel/LiveImportDialogs.h"
#include "main/shell/panel/PresentationPanel.h"
#include "main/shell/panel/SelectionSheet.h"
#include "main/shell/stage/PlatformTexts.h"
#include "tests/main/shell/live/LiveApplication.h"

namespace qv {
namespace {

// The choosers take the panel's sheet slot while they are open and always report their end.
TEST(ChoosersLiveTest, PickerSheetAndAlertsHoldThePanelsSheetSlot) {
    ASSERT_TRUE(test::LiveApplication::ready());
    PresentationPanel panel;
    panel.setFrame({{100, 100}, {600, 400}});
    panel.orderFront(false);
    LiveImportDialogs choosers(panel);

    // The optional tells a callback that never came from one that came with an empty list;
    // cancelling the picker has to give the second.
    std::optional<std::vector<files::FileURL>> picked;
    choosers.pickPhotos([&](std::vector<files::FileURL> picks) { picked = std::move(picks); });
    ASSERT_TRUE(panel.hasSheet());
    EXPECT_TRUE(qobject_cast<QFileDialog*>(panel.attachedSheet()));
    panel.attachedSheet()->reject();
    EXPECT_FALSE(panel.hasSheet());
    ASSERT_TRUE(picked);
    EXPECT_TRUE(picked->empty());

    int applied = 0;
    const files::FileURL a = files::FileURL::fromPath("/nowhere/a.jpg");
    // Rejecting must leave this callback uncalled, which the count of 0 shows. The sheet is then
    // opened afresh and accepted, giving a count of 1.
    choosers.presentSelection({a}, {a}, [&](std::set<files::FileURL> chosen) {
        EXPECT_EQ(chosen, std::set<files::FileURL>{a});
        ++applied;
    });
    auto* sheet = dynamic_cast<SelectionSheet*>(panel.attachedSheet());
    ASSERT_TRUE(sheet);
    sheet->reject();
    EXPECT_EQ(applied, 0);
    choosers.presentSelection({a}, {a}, [&](std::set<files::FileURL>) { ++applied; });
    panel.attachedSheet()->accept();
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(panel.hasSheet());

    // An alert with a text field answers with the button and the text; Escape is "Cancel".
    LiveDialogs dialogs(panel);
    Alert prompt;
    // The tags are there on purpose. A QLabel left to guess the format would show the word in
    // bold, while the plain text format checked below shows the tags as typed.
    prompt.message = "Import a <b>folder</b>";
    prompt.buttons = {"Import Folder", "Cancel"};
    prompt.field = Alert::TextField{
        .text = "", .accessibilityLabel = "link", .size = {320, 24}, .placeholder = "https://…"};
    std::optional<AlertResponse> answer;
    dialogs.sheet(prompt, [&](const AlertResponse& r) { answer = r; });
    ASSERT_TRUE(panel.hasSheet());
    QDialog* alert = panel.attachedSheet();
    const auto labels = alert->findChildren<QLabel*>();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front()->textFormat(), Qt::PlainText);
    EXPECT_EQ(alert->findChild<QLineEdit*>()->placeholderText(), QStringLiteral("https://…"));
    alert->findChild<QLineEdit*>()->setText("https://drive.google.com/drive/folders/abc");
    // QDialog answers the Escape key with reject(), so this call stands in for the key.
    alert->reject();
    ASSERT_TRUE(answer);
    // Buttons count from 0 in the order given, so 1 is "Cancel". The typed text is reported along
    // with it, even though the alert was cancelled.
    EXPECT_EQ(answer->button, 1u);
    EXPECT_EQ(answer->text, "https://drive.google.com/drive/folders/abc");
}

// The folder chooser tells what the folder is for; its button says what it does.
TEST(ChoosersLiveTest, TheFolderChooserShowsItsMessage) {
    ASSERT_TRUE(test::LiveApplication::ready());
    PresentationPanel panel;
    panel.setFrame({{100, 100}, {600, 400}});
    panel.orderFront(false);
    LiveImportDialogs choosers(panel);
    QString title, accept;
    bool modal = false;
    // The chooser runs modally: looked at and cancelled from the event loop it runs.
    QTimer poll;
    // Looks every 20 ms until the chooser is the active modal widget. Its title, button and
    // modality are copied here because the dialog is out of reach once chooseFolder() has
    // returned.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        title = dialog->windowTitle();
        accept = dialog->labelText(QFileDialog::Accept);
        modal = dialog->windowModality() == Qt::ApplicationModal;
        dialog->reject();
    });
    poll.start(20);
    // Blocks until the timer has rejected the dialog, so the values compared below are filled in
    // by the time it returns. Cancelling gives no folder.
    EXPECT_EQ(choosers.chooseFolder(), std::nullopt);
    EXPECT_EQ(title.toStdString(), platformTexts::chooseFolderMessage);
    EXPECT_EQ(accept, QStringLiteral("Choose Folder"));
    EXPECT_TRUE(modal);
}

}  // namespace
}  // namespace qv
