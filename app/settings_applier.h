#pragma once

#include "config/settings.h"

#include <QObject>
#include <QString>

class QWidget;

namespace app {

class CallPresenter;
class ListReadController;
struct MainScreen;
class ScreenErrors;
class ScreenModes;
class Status;
class TvProgramControl;
class WaitFigures;
class WindowPlacement;

// Puts the settings on screen: at the load step, and after a Save of the settings dialog, when
// the running display takes every setting at once and shows the new screen in one step.
class SettingsApplier : public QObject {
    Q_OBJECT
public:
    // What a Save changes besides the screen's elements.
    struct Parts {
        MainScreen& screen;
        WindowPlacement& placement;
        ScreenModes& modes;
        WaitFigures& waits;
        CallPresenter& calls;
        ListReadController& reads;
        TvProgramControl& tv;
        ScreenErrors& errors;
        Status& status;
    };
    // settings: the display's, which a Save loads afresh.
    SettingsApplier(config::Settings& settings, QWidget& window, Parts parts,
                    QObject* parent = nullptr);

    // The ticker's text and speed.
    void applyGuidance();
    // Everything of the screen the settings decide: logo, room panels and their fonts,
    // captions, the figures beside them, call time, background time, call pictures.
    void applyScreen();
    // After a Save: the settings file holds what the dialog wrote, and the hand edits before
    // it. The staff see the old screen until the new one is complete: nothing is painted while
    // the panels are rebuilt, and the new arrangement shows together with its re-read lists.
    void applySaved();
    // The lists of a Save have been read (or the wait for them is over): the new screen shows.
    void revealNewScreen();

signals:
    // A progress line for the start-up window.
    void progress(const QString& text);

private:
    config::Settings& settings_;
    QWidget& window_;
    Parts parts_;
    bool revealAfterRead_ = false;
};

} // namespace app
