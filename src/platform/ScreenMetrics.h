#pragma once

#include <QSize>
#include <optional>

namespace platform {

// What the screen offers a window: the size a maximised window gets (the work
// area, without task bars or panels), the whole screen's resolution and its
// logical pixels per inch.
struct ScreenMetrics {
    QSize maximized;
    QSize resolution;
    int pixelsPerInch = 96;
};

// The primary screen's metrics, or the ones a test installed. Without a screen
// (no window system) the answer is 0 x 0.
ScreenMetrics screenMetrics();

// Makes screenMetrics() answer `metrics` while the object lives, so that layout
// arithmetic runs the same on any machine and without a window system.
class ScopedScreenMetrics {
public:
    explicit ScopedScreenMetrics(const ScreenMetrics& metrics);
    ~ScopedScreenMetrics();
    ScopedScreenMetrics(const ScopedScreenMetrics&) = delete;
    ScopedScreenMetrics& operator=(const ScopedScreenMetrics&) = delete;

private:
    std::optional<ScreenMetrics> previous;
};

} // namespace platform
