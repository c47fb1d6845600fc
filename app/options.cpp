/*
 * Answers the informational command-line options before the display starts. --version and --help
 * print and return 0 as soon as they are met, so whichever comes first wins. --status and --json
 * are only noted during the scan and acted on after it.
 */
#include "app/options.h"

#include "app/kovcall_version.h"
#include "app/status.h"

#include <cstdio>
#include <cstring>

namespace app {

int answerInfoOptions(int argc, char* argv[]) {
    bool status = false, json = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("kovcall %s\n", KOVCALL_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: kovcall [--version | --help | --status [--json]]\n"
                        "The waiting-room call display. It reads its settings from\n"
                        "c:\\dudaruvar\\KovCall.ini below $KOVCALL_DRIVES (default\n"
                        "~/.local/share/kovcall/drives) and takes messages on UDP port 9030.\n"
                        "Keys: F2 settings, F5 re-read the lists, F12 screen mode, ESC end.\n"
                        "--status prints the state of this user's running display (--json:\n"
                        "its status file as it is); exit status 0 when it runs and is healthy,\n"
                        "1 otherwise. See kovcall(1).\n");
            return 0;
        }
        // --status and --json may come in either order; together they print the status as JSON.
        status = status || std::strcmp(argv[i], "--status") == 0;
        json = json || std::strcmp(argv[i], "--json") == 0;
    }
    if (status)
        return printStatus(json);
    // --json without --status is a usage error, exit status 2.
    if (json) {
        std::fprintf(stderr, "kovcall: --json goes with --status\n");
        return 2;
    }
    // Any other argument is ignored here; -1 lets the display start.
    return -1;
}

} // namespace app
