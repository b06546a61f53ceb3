#pragma once
// The turning "loading" mark of the update windows, drawn here so that no image file has to
// travel with the program.
#include <QTimer>
#include <QWidget>

namespace hal::app {

class LoadingImage : public QWidget {
public:
    explicit LoadingImage(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer m_timer;
    int m_step = 0;
};

}  // namespace hal::app
