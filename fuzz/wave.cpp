// A recording as the sound channel decodes it, from the bytes of a voice library's wave image.
#include "fuzz/fuzz_support.h"
#include "platform/wave_image.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray image = fuzz::bytes(data, size);
    platform::WaveImage wave(image);
    if (!wave.ok())
        return 0;
    fuzz::check(wave.channels() >= 1 && wave.channels() <= 8, "channels", image);
    std::vector<short> buf(size_t(wave.channels()) * 4096);
    // A bounded read: damaged headers may claim hours of sound.
    for (int i = 0; i < 64 && wave.read(buf.data(), 4096) > 0; ++i) {
    }
    return 0;
}
