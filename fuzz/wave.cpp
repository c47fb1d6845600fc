// A recording as the sound channel decodes it, from the bytes of a voice library's wave image,
// then converted to the format of the sound server's stream.
#include "fuzz/fuzz_support.h"
#include "platform/pcm.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray image = fuzz::bytes(data, size);
    const std::optional<platform::Pcm> pcm = platform::decodeSound(image);
    if (!pcm)
        return 0;
    fuzz::check(pcm->channels >= 1 && pcm->samples.size() % size_t(pcm->channels) == 0,
                "samples do not fill whole frames", image);
    fuzz::check(pcm->frames() <= qint64(pcm->rate) * platform::SoundSecondsLimit,
                "a sound longer than the limit", image);
    // Short sounds only: converting minutes of sound would measure libsoxr, not the input.
    if (pcm->frames() <= 48000) {
        const platform::Pcm out = platform::convertSound(*pcm, 44100, 2);
        fuzz::check(out.channels == 2 && out.rate == 44100, "converted format", image);
        const std::optional<platform::Pcm> again = platform::decodeSound(platform::waveImage(out));
        fuzz::check(again && again->samples == out.samples, "wave image does not read back", image);
    }
    return 0;
}
