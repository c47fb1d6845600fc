#pragma once

// The display's own command-line options, answered before any window or X connection exists.
namespace app {

// Handles --version, --help and --status [--json]: prints and returns the exit status. Returns
// -1 when none is given and the display is to start.
int answerInfoOptions(int argc, char* argv[]);

} // namespace app
