// Watches parts of an X window move, from the pixels the X server shows (for the display bench,
// bench/display-desktop.mjs): each named region of the window is read about every millisecond,
// and whenever its pixels change, how far its content moved since the last change is found by
// comparing the two images at every shift up to MAX (with a parabola through the best three for
// the fraction). One line per change on standard output:
//   NAME MILLISECONDS SHIFT
// with SHIFT in pixels (up for the axis y, left for x), and "done" at the end.
//
//   x_motion_probe WINDOW SECONDS [NAME X Y WIDTH HEIGHT x|y MAX]...
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Watched {
    std::string name;
    int x, y, width, height;
    bool vertical;
    int max_shift;
    std::vector<int> last;  // the last image that differed from the one before
};

// The region's pixels, each as the sum of its red, green and blue, or false when the window
// cannot be read.
bool read_region(Display* display, Window window, const Watched& region, std::vector<int>& out) {
    XImage* image = XGetImage(display, window, region.x, region.y, region.width, region.height, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    out.resize(static_cast<std::size_t>(region.width) * region.height);
    std::size_t i = 0;
    for (int row = 0; row < region.height; ++row)
        for (int column = 0; column < region.width; ++column) {
            unsigned long pixel = XGetPixel(image, column, row);
            out[i++] = static_cast<int>(((pixel & image->red_mask) >> 16) + ((pixel & image->green_mask) >> 8) +
                                        (pixel & image->blue_mask));
        }
    XDestroyImage(image);
    return true;
}

// The mean difference between `now` and `before` when the content of `now` stands `shift` pixels
// further up (or left) than in `before`.
double difference(const Watched& region, const std::vector<int>& before, const std::vector<int>& now, int shift) {
    const int w = region.width, h = region.height;
    long total = 0, count = 0;
    if (region.vertical) {
        for (int i = 0; i + shift * w < w * h; ++i) total += std::abs(now[i] - before[i + shift * w]);
        count = std::max(0, w * (h - shift));
    } else {
        for (int row = 0; row < h; ++row)
            for (int column = 0; column + shift < w; ++column)
                total += std::abs(now[row * w + column] - before[row * w + column + shift]);
        count = std::max(0, h * (w - shift));
    }
    return count > 0 ? static_cast<double>(total) / count : std::numeric_limits<double>::max();
}

double shift_between(const Watched& region, const std::vector<int>& before, const std::vector<int>& now) {
    std::vector<double> errors;
    for (int shift = 0; shift <= region.max_shift; ++shift) errors.push_back(difference(region, before, now, shift));
    int best = 0;
    for (int shift = 1; shift <= region.max_shift; ++shift)
        if (errors[shift] < errors[best]) best = shift;
    if (best == 0 || best == region.max_shift) return best;
    double a = errors[best - 1], b = errors[best], c = errors[best + 1];
    double bend = a - 2 * b + c;
    return bend > 0 ? best + 0.5 * (a - c) / bend : best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (argc - 3) % 7 != 0) {
        std::fprintf(stderr, "usage: x_motion_probe WINDOW SECONDS [NAME X Y WIDTH HEIGHT x|y MAX]...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_motion_probe: no X display\n");
        return 1;
    }
    Window window = std::strtoul(argv[1], nullptr, 0);
    double seconds = std::atof(argv[2]);
    std::vector<Watched> regions;
    for (int i = 3; i < argc; i += 7)
        regions.push_back({argv[i],
                           std::atoi(argv[i + 1]),
                           std::atoi(argv[i + 2]),
                           std::atoi(argv[i + 3]),
                           std::atoi(argv[i + 4]),
                           argv[i + 5][0] == 'y',
                           std::atoi(argv[i + 6]),
                           {}});
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::vector<int> now;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        for (auto& region : regions) {
            if (!read_region(display, window, region, now)) {
                std::fprintf(stderr, "x_motion_probe: the window cannot be read\n");
                return 1;
            }
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (region.last.empty()) {
                region.last = now;
            } else if (now != region.last) {
                std::printf("%s %.1f %.2f\n", region.name.c_str(), ms, shift_between(region, region.last, now));
                region.last.swap(now);
            }
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("done\n");
    XCloseDisplay(display);
    return 0;
}
