/*
 * Builds alerts and gift file choosers out of Qt widgets and turns their results into plain
 * answers. An alert is built by make, run either as a panel sheet or application-modal, and read
 * back by response, with the button's index travelling as the dialog's result code. Sheets answer
 * later through a callback given to the panel, whereas the modal calls block in exec and return
 * the answer. In both cases the answer is read from the dialog's widgets, so it has to be taken
 * before the dialog is destroyed.
 */
#include "main/shell/panel/LiveDialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "main/look/Strings.h"
#include "main/shell/panel/PresentationPanel.h"

namespace qv {
namespace {

QLabel* plainLabel(const std::string& s, QWidget* parent) {
    auto* label = new QLabel(look::qstring(s), parent);
    // Plain text is set explicitly because QLabel otherwise detects rich text by itself and would
    // render markup found in a message.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Escape answers with "Cancel" when the alert has one, and does nothing otherwise.
class AlertDialog : public QDialog {
public:
    using QDialog::QDialog;
    // Index of the "Cancel" button, or -1 while the alert has none; make fills it in as it creates
    // the buttons.
    int cancelIndex = -1;
    // QDialog sends both Escape and the window's close button here. Not calling the base keeps its
    // own result of 0 from being taken for a click on the first button.
    void reject() override {
        if (cancelIndex >= 0) done(cancelIndex);
    }
};

}  // namespace

QDialog* LiveDialogs::make(const Alert& alert, QWidget* parent) {
    auto* dialog = new AlertDialog(parent);
    dialog->setWindowTitle(QStringLiteral("Quorvel"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(8);
    QLabel* message = plainLabel(alert.message, dialog);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    message->setMinimumWidth(320);
    column->addWidget(message);
    if (!alert.informative.empty()) column->addWidget(plainLabel(alert.informative, dialog));
    if (alert.field) {
        auto* field = new QLineEdit(look::qstring(alert.field->text), dialog);
        field->setObjectName(QStringLiteral("alertField"));
        field->setAccessibleName(look::qstring(alert.field->accessibilityLabel));
        field->setPlaceholderText(look::qstring(alert.field->placeholder));
        field->setMinimumSize(int(alert.field->size.width), int(alert.field->size.height));
        column->addWidget(field);
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    // An alert without buttons gets an "OK", since without a "Cancel" the dialog would otherwise
    // have no way to end.
    const std::vector<std::string> buttons =
        alert.buttons.empty() ? std::vector<std::string>{"OK"} : alert.buttons;
    // The first button stands rightmost, as the default.
    for (std::size_t i = buttons.size(); i-- > 0;) {
        // The loop counts down because the row fills from left to right. For {"Save", "Cancel"},
        // index 1 is added first and index 0 last, at the right edge; clicking "Save" still ends
        // with 0 and "Cancel" with 1, the positions in alert.buttons.
        auto* button = new QPushButton(look::qstring(buttons[i]), dialog);
        button->setDefault(i == 0);
        button->setAutoDefault(i == 0);
        QObject::connect(button, &QPushButton::clicked, dialog,
                         [dialog, i] { dialog->done(int(i)); });
        // The match is on the exact text, so a button with any other wording leaves Escape without
        // effect.
        if (buttons[i] == "Cancel") dialog->cancelIndex = int(i);
        row->addWidget(button);
    }
    column->addLayout(row);
    return dialog;
}

AlertResponse LiveDialogs::response(const QDialog& dialog, int result) {
    AlertResponse response;
    // A negative result becomes button 0; converting it directly to an unsigned type would give a
    // huge index.
    response.button = result < 0 ? 0 : std::size_t(result);
    // The field is found by the object name that make gives it, so the two names must stay the
    // same. Without a field the text keeps its initial value.
    if (const auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("alertField")))
        response.text = field->text().toStdString();
    return response;
}

void LiveDialogs::sheet(const Alert& alert, Completion done) {
    QDialog* dialog = make(alert, &panel_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The callback reads the text field through the dialog pointer, so it must run before
    // delete-on-close destroys the dialog.
    panel_.openSheet(dialog, [dialog, done = std::move(done)](int result) {
        if (done) done(response(*dialog, result));
    });
}

AlertResponse LiveDialogs::runModal(const Alert& alert) {
    // With the panel hidden the alert gets no parent and stands as a window of its own.
    QDialog* dialog = make(alert, panel_.isVisible() ? &panel_ : nullptr);
    dialog->setWindowModality(Qt::ApplicationModal);
    const int result = dialog->exec();
    // The answer is copied out first, because the field it reads is deleted along with the dialog.
    AlertResponse answer = response(*dialog, result);
    delete dialog;
    return answer;
}

namespace {

// Both gift panels show only postcards; they are Qt's own dialogs, so a sheet can hold one.
void limitToGifts(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("Quorvel postcards (*.quorvel)"));
    dialog.setMimeTypeFilters({});
}

}  // namespace

std::optional<files::FileURL> LiveDialogs::chooseGiftFile() {
    QFileDialog dialog(panel_.isVisible() ? &panel_ : nullptr, QStringLiteral("Open Gift"));
    limitToGifts(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Open Gift"));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return files::FileURL::fromPath(dialog.selectedFiles().front().toStdString());
}

void LiveDialogs::saveGiftFile(const std::string& message,
                               std::function<void(std::optional<files::FileURL>)> done) {
    auto* dialog = new QFileDialog(&panel_, QStringLiteral("Save Gift"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    limitToGifts(*dialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Adds the extension when the typed name has none: "Card" is returned as "Card.quorvel".
    dialog->setDefaultSuffix(QStringLiteral("quorvel"));
    dialog->selectFile(QStringLiteral("Postcard.quorvel"));
    // Qt's own file dialog lays its widgets out in a grid, so the message goes into a new last row
    // across all columns. If the layout is of another kind, the dialog opens without the message.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        auto* label = new QLabel(look::qstring(message), dialog);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
    panel_.openSheet(dialog, [dialog, done = std::move(done)](int result) {
        if (!done) return;
        if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return done(std::nullopt);
        done(files::FileURL::fromPath(dialog->selectedFiles().front().toStdString()));
    });
}

}  // namespace qv
