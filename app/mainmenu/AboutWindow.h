#pragma once
// The About window: the product's icon, name and version, and the company it is set up for.
#include <QDialog>

class QLabel;

namespace hal::app {

class AboutWindow : public QDialog {
public:
    // Reads the product name, version and company name from the program-wide values.
    explicit AboutWindow(QWidget* parent = nullptr);

    QLabel* productLabel() const { return m_product; }
    QLabel* versionLabel() const { return m_version; }

private:
    QLabel* m_product;
    QLabel* m_version;
};

}  // namespace hal::app
