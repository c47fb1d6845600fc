/*
 * Runs the start after the load step on two timers, working on the main window and the start-up
 * window. The stage timer fires 100 ms after its start, shows the start-up window in place of the
 * main window and emits the signals for the first read and for running. The reveal timer fires
 * 3000 ms after its last start, emits the TV signal, shows the main window and closes the start-up
 * window.
 */
#include "app/startup_sequence.h"

#include "app/startup_window.h"

#include <QApplication>
#include <QWidget>

namespace app {

StartupSequence::StartupSequence(QWidget& mainWindow, QObject* parent)
    : QObject(parent), mainWindow_(mainWindow) {
    // The names and intervals the window was designed with; the stage is due from the start.
    stage_.setObjectName("Timer2");
    // Not single-shot: runStage and reveal stop their own timer, so each runs once per start.
    stage_.setInterval(100);
    connect(&stage_, &QTimer::timeout, this, &StartupSequence::runStage);
    stage_.start();
    reveal_.setObjectName("Timer6");
    reveal_.setInterval(3000);
    connect(&reveal_, &QTimer::timeout, this, &StartupSequence::reveal);
}

StartupSequence::~StartupSequence() {
    // window_ is a QPointer, so once deleteLater has run it is null and this delete does nothing.
    delete window_;
}

void StartupSequence::openWindow(const QString& localAddress, const QString& startSound) {
    window_ = new StartupWindow();
    connect(window_, &StartupWindow::escapePressed, this, &StartupSequence::escapePressed);
    window_->load(mainWindow_.geometry(), localAddress, startSound);
}

void StartupSequence::progress(const QString& text) {
    if (window_)
        window_->setProgress(text);
}

void StartupSequence::begin() {
    stage_.start();
    reveal_.start();
}

void StartupSequence::skip() {
    stage_.stop();
    reveal_.stop();
}

void StartupSequence::runStage() {
    stage_.stop();
    if (window_) {
        window_->show();
        // Lets the start-up window paint before the main window hides and the stage's work runs.
        QApplication::processEvents();
    }
    mainWindow_.hide();
    progress(QString::fromUtf8("초기화를 마치는중.."));
    emit listsWanted();
    progress(QString::fromUtf8("메세지 처리 준비중.."));
    // Restarts the reveal's 3000 ms from here: after begin at 0 ms, the stage fires near 100 ms
    // and the reveal near 3100 ms.
    reveal_.start();
    emit runningBegins();
}

void StartupSequence::reveal() {
    emit tvProgramWanted();
    reveal_.stop();
    mainWindow_.showNormal();
    mainWindow_.show();
    if (window_) {
        progress(QString::fromUtf8("대기자 시스템 시작하는중.."));
        window_->close();
        window_->deleteLater();
    }
    mainWindow_.activateWindow();
    emit mainWindowShown();
}

} // namespace app
