/*
 * Starts, restarts and closes the TV program the settings name, through one screen::TvProgram, and
 * remembers the last command started so that followSettings restarts only when that command
 * changed.
 */
#include "app/tv_program_control.h"

#include "screen/tv_program.h"

namespace app {

TvProgramControl::TvProgramControl(const config::Settings& settings, QObject* parent)
    : QObject(parent), settings_(settings), program_(new screen::TvProgram(this)) {}

void TvProgramControl::start() {
    start(settings_.tvProgram);
}

void TvProgramControl::followSettings() {
    if (settings_.tvProgram == started_)
        return;
    // The close uses the remembered command, because the settings already name the new one.
    program_->close(started_);
    start(settings_.tvProgram);
}

void TvProgramControl::close() {
    program_->close(settings_.tvProgram);
}

void TvProgramControl::start(const QString& command) {
    started_ = command;
    QString reason;
    // An empty command starts nothing and reports no failure, yet still becomes the remembered
    // command.
    if (!command.isEmpty() && !program_->start(command, &reason))
        emit startFailed(command, reason);
}

} // namespace app
