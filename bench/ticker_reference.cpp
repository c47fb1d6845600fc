// The least an X client does to show what the display's guidance ticker shows: a band the size of
// the ticker in "bar" mode, its text moving three pixels every 45 ms (the default speed), each
// frame composed in the client's memory and sent whole with XPutImage, without shared memory, as
// the display sends its frames. bench/ticker_cpu.sh measures the display against it.
// Usage: kovcall_bench_ticker_reference [X Y WIDTH HEIGHT]; runs until it is ended.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int PixelsPerFrame = 3;
constexpr long FrameNs = 45'000'000;
// Core fonts have no 28-point Korean text; a small font drawn three times as large has the
// ticker's height and about its strokes.
constexpr int Enlarge = 3;

struct Band {
    int x = 140, y = 673, width = 746, height = 53; // 2100, 10100, 11190 x 800 units
};

// The caption drawn once, as a mask of the text's pixels.
std::vector<std::uint8_t> drawText(Display* d, Window w, int* width, int* height) {
    XFontStruct* font = XLoadQueryFont(d, "fixed");
    if (!font)
        std::exit(1);
    const std::string text = "Welcome to the demo clinic. Called patients please go to the room.";
    const int tw = XTextWidth(font, text.c_str(), int(text.size()));
    const int th = font->ascent + font->descent;
    Pixmap pm = XCreatePixmap(d, w, unsigned(tw), unsigned(th), 1);
    GC gc = XCreateGC(d, pm, 0, nullptr);
    XSetForeground(d, gc, 0);
    XFillRectangle(d, pm, gc, 0, 0, unsigned(tw), unsigned(th));
    XSetForeground(d, gc, 1);
    XSetFont(d, gc, font->fid);
    XDrawString(d, pm, gc, 0, font->ascent, text.c_str(), int(text.size()));
    XImage* small = XGetImage(d, pm, 0, 0, unsigned(tw), unsigned(th), 1, XYPixmap);
    *width = tw * Enlarge;
    *height = th * Enlarge;
    std::vector<std::uint8_t> mask(size_t(*width) * size_t(*height));
    for (int y = 0; y < *height; ++y)
        for (int x = 0; x < *width; ++x)
            mask[size_t(y) * size_t(*width) + size_t(x)] =
                XGetPixel(small, x / Enlarge, y / Enlarge) ? 1 : 0;
    XDestroyImage(small);
    XFreeGC(d, gc);
    XFreePixmap(d, pm);
    XFreeFont(d, font);
    return mask;
}

void addNs(timespec* t, long ns) {
    t->tv_nsec += ns;
    while (t->tv_nsec >= 1'000'000'000) {
        t->tv_nsec -= 1'000'000'000;
        ++t->tv_sec;
    }
}

} // namespace

int main(int argc, char** argv) {
    Band b;
    if (argc == 5) {
        b.x = std::atoi(argv[1]);
        b.y = std::atoi(argv[2]);
        b.width = std::atoi(argv[3]);
        b.height = std::atoi(argv[4]);
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const int screen = DefaultScreen(d);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(d, screen);
    const Window w = XCreateWindow(d, RootWindow(d, screen), b.x, b.y, unsigned(b.width),
                                   unsigned(b.height), 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(d, w);
    GC gc = XCreateGC(d, w, 0, nullptr);

    int tw = 0, th = 0;
    const std::vector<std::uint8_t> text = drawText(d, w, &tw, &th);
    // The background behind the band: a gradient, as a picture would be.
    std::vector<std::uint32_t> background(size_t(b.width) * size_t(b.height));
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            background[size_t(y) * size_t(b.width) + size_t(x)] =
                std::uint32_t(((0x20 + x * 0xc0 / b.width) << 16) | 0x3040 | y);
    auto* pixels = static_cast<char*>(std::malloc(background.size() * 4));
    XImage* frame = XCreateImage(d, DefaultVisual(d, screen), unsigned(DefaultDepth(d, screen)),
                                 ZPixmap, 0, pixels, unsigned(b.width), unsigned(b.height), 32, 0);

    const int top = (b.height - th) / 2;
    const int period = tw + b.width / 3;
    const std::uint32_t ink = 0x036a87; // (3, 106, 135)
    long travelled = 0;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        std::memcpy(pixels, background.data(), background.size() * 4);
        auto* out = reinterpret_cast<std::uint32_t*>(pixels);
        // The copies of the text a third of the band apart, as the ticker draws them.
        const long phase = travelled % period;
        for (long left = b.width - phase; left + tw > 0; left -= period) {
            for (int y = 0; y < th; ++y) {
                const int row = top + y;
                if (row < 0 || row >= b.height)
                    continue;
                for (int x = std::max(0L, -left); x < tw && left + x < b.width; ++x)
                    if (text[size_t(y) * size_t(tw) + size_t(x)])
                        out[size_t(row) * size_t(b.width) + size_t(left + x)] = ink;
            }
        }
        XPutImage(d, w, gc, frame, 0, 0, 0, 0, unsigned(b.width), unsigned(b.height));
        XFlush(d);
        travelled += PixelsPerFrame;
        addNs(&next, FrameNs);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
        }
    }
}
