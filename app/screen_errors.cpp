/*
 * Shows the display's messages as non-modal boxes parented to the main window and keeps the
 * status's list of open boxes current. Every box goes through show, which makes it delete itself
 * on close and counts the open boxes at once and again after the box finishes. The list-read box
 * is held in a QPointer, so a repeated failure only rewrites its text. Once that box is closed and
 * deleted, the next failure makes a new one.
 */
#include "app/screen_errors.h"

#include "app/status.h"
#include "config/kovcall.h"
#include "confirm/frm_msg.h"
#include "platform/event_log.h"

#include <QMessageBox>
#include <QWidget>

namespace app {

ScreenErrors::ScreenErrors(QWidget& window, Status& status, QObject* parent)
    : QObject(parent), window_(window), status_(status) {}

void ScreenErrors::socketBindFailed(const QString& error) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, "KovCall", error, QMessageBox::Ok, &window_);
    box->setObjectName("SocketBindError");
    show(box);
}

void ScreenErrors::listReadFailed(const QString& error, const QString& hint) {
    platform::logEvent(QStringLiteral("the waiting lists could not be read: ") + error);
    QString text = error;
    if (!hint.isEmpty()) {
        platform::logEvent(hint);
        text += "\r\n\r\n" + hint;
    }
    if (!readError_) {
        readError_ =
            new QMessageBox(QMessageBox::Critical, "KovCall", text, QMessageBox::Ok, &window_);
        readError_->setObjectName("readErrorBox");
        show(readError_);
    } else {
        readError_->setText(text);
        // The box is already open, so only its text changes; the status is read again so that it
        // names the new text.
        noteOpen();
    }
}

void ScreenErrors::tvProgramFailed(const QString& command, const QString& reason) {
    auto* box = new QMessageBox(
        QMessageBox::Warning, "KovCall",
        QString::fromUtf8("TV 프로그램을 시작하지 못했습니다\n\n%1\n(%2)").arg(command, reason),
        QMessageBox::Ok, &window_);
    box->setObjectName("TvProgramError");
    show(box);
}

void ScreenErrors::showSettingsProblem() {
    if (settingsProblem_.isEmpty())
        return;
    // The system's message window, with its one button: it closes by itself and the display
    // never waits for it.
    KovCall::MsgSizeMode = 3;
    KovCall::MsgButtonMode = 1;
    auto* msg = new frmMsg(&window_);
    msg->setAttribute(Qt::WA_DeleteOnClose);
    msg->setModal(false);
    msg->setObjectName("SettingsFileProblem");
    msg->setWindowTitle("KovCall");
    msg->setCaption(settingsProblem_);
    connect(msg, &QDialog::finished, msg, &QObject::deleteLater);
    msg->show();
    // Cleared after showing, so a second call shows nothing until a new problem is held.
    settingsProblem_.clear();
}

void ScreenErrors::show(QMessageBox* box) {
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    // Closed, the box is still there until it is deleted: it counts while it is not hidden.
    connect(box, &QDialog::finished, this, &ScreenErrors::noteOpen, Qt::QueuedConnection);
    box->show();
    noteOpen();
}

void ScreenErrors::noteOpen() {
    QStringList texts;
    // Only direct children of the window that are message boxes are looked at.
    for (const QMessageBox* box : window_.findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly))
        if (!box->isHidden())
            texts << box->text();
    status_.setScreenErrors(texts);
}

} // namespace app
