#pragma once
// "Please Wait" with a progress bar, shown while the transfer file is written or read. It
// waits for nobody, so it is shown rather than run modally, and only where the host can show
// windows at all.
#include <memory>

class QProgressBar;
class QWidget;

namespace hal::security {

class PleaseWait {
public:
    // `steps` 0 shows a bar that only says work is going on.
    explicit PleaseWait(int steps);
    ~PleaseWait();
    PleaseWait(const PleaseWait&) = delete;
    PleaseWait& operator=(const PleaseWait&) = delete;

    void advance(int steps = 1);

private:
    std::unique_ptr<QWidget> m_window;
    QProgressBar* m_bar = nullptr;
};

}  // namespace hal::security
