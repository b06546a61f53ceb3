#pragma once
// A time of day in the stored form (hundredths of a second plus one), shown as hours and
// minutes and stepped by a quarter of an hour. No time (0) shows blank, so a job without a
// time is not given one just by being shown.
#include <QSpinBox>

namespace hal::app {

class TimeSpinBox : public QSpinBox {
public:
    explicit TimeSpinBox(QWidget* parent = nullptr);
    void stepBy(int steps) override;

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
};

}  // namespace hal::app
