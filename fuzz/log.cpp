// The log line of a datagram: one line of valid CP949 that gives back the exact bytes received.
#include "fuzz/fuzz_support.h"
#include "net/message_log.h"
#include "net/message_reception.h"
#include "platform/codepage.h"
#include "tests/net/net_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray datagram = fuzz::bytes(data, size);
    const QByteArray line =
        net::MessageLog::lineText(datagram, net::MessageReception::textOf(datagram));
    fuzz::check(!line.contains('\r') && !line.contains('\n'), "log line breaks", datagram);
    fuzz::check(!platform::fromCp949(line).contains(QChar(0xFFFD)), "log line is not CP949",
                datagram);
    fuzz::check(nettest::unescapeLogText(line) == datagram, "log line does not give back the bytes",
                datagram);
    return 0;
}
