// One datagram through reception, the queue and the interpreter into the waiting tables, under
// room settings chosen by the first byte. Whatever arrives, the tables stay whole: at most 300
// rows, every row with a code, rows in one block from the top, panels 1 to 8.
#include "config/kovcall.h"
#include "fuzz/fuzz_support.h"
#include "net/message_interpreter.h"
#include "net/message_pump.h"
#include "net/message_reception.h"

namespace {

struct Display {
    config::Settings settings;
    waiting::SpData tables;
    net::CallFields call;
    net::MessageInterpreter interpreter{tables, call, settings};
    net::MessageReception reception{0};
    net::MessagePump pump{reception};
    bool badPanel = false;

    Display() {
        pump.start();
        QObject::connect(&pump, &net::MessagePump::messageTaken, &interpreter,
                         &net::MessageInterpreter::MessageDispatch);
        auto panelOk = [this](int panel) { badPanel = badPanel || panel < 1 || panel > 8; };
        QObject::connect(&interpreter, &net::MessageInterpreter::drawRoomList,
                         [panelOk](int, int panel, const QString&) { panelOk(panel); });
        QObject::connect(&interpreter, &net::MessageInterpreter::clearCurrentPatient,
                         [panelOk](int panel, const QString&) { panelOk(panel); });
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setUp(argc, argv);
    KovCall::IniPath = "c:\\dudaruvar\\KovCall.ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The room settings a clinic may have: digits, reservations apart, current-box mode.
    static const char* const digits[] = {"0", "1", "2", "12", "13", "24", "123", "1234"};
    static Display* display = new Display;
    Display& d = *display;
    d.settings.roomDigits = digits[data[0] & 7];
    d.settings.reservationsApart = (data[0] & 8) != 0;
    d.settings.currentBox =
        (data[0] & 16) ? config::CurrentBox::Doctor : config::CurrentBox::FirstWaiting;
    for (auto& t : d.tables)
        t.empty();
    // Several datagrams in one input, separated by a zero byte, so tables fill across messages.
    const QByteArray input = fuzz::bytes(data + 1, size - 1);
    for (const QByteArray& datagram : input.split('\0'))
        d.reception.Winsock1_DataArrival(datagram);
    for (int guard = 0; d.reception.queued() > 0 && guard < 100000; ++guard)
        d.pump.tick();
    fuzz::check(d.reception.queued() == 0, "queue not emptied", input);
    fuzz::check(!d.badPanel, "a panel outside 1..8", input);
    for (const auto& t : d.tables) {
        const int n = t.count();
        fuzz::check(n >= 0 && n <= waiting::WaitTable::Rows, "row count", input);
        for (int r = 1; r <= waiting::WaitTable::Rows; ++r) {
            const bool occupied =
                !t.cell(r, waiting::Name).isEmpty() || !t.cell(r, waiting::Code).isEmpty();
            if (r <= n)
                fuzz::check(!t.cell(r, waiting::Code).trimmed().isEmpty(), "a row without a code",
                            input);
            else
                fuzz::check(!occupied, "a row after the block", input);
        }
    }
    return 0;
}
