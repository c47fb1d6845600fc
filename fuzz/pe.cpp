// A resource library as the voice store reads it: every offset it gives is checked, and a
// resource found lies inside the file.
#include "fuzz/fuzz_support.h"
#include "platform/pe_resource.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray image = fuzz::bytes(data, size);
    QBuffer device(&image);
    device.open(QIODevice::ReadOnly);
    for (quint16 id : {quint16(1), quint16(2), quint16(101), quint16(1000)}) {
        const std::optional<QByteArray> r = platform::peResource(device, "WAVE", id);
        if (r)
            fuzz::check(r->size() <= image.size(), "a resource larger than the file", image);
    }
    return 0;
}
