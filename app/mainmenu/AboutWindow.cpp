/*
 * Builds the About dialog: the product icon beside the product name in enlarged bold, the version
 * and, when one is set, the company this copy is set up for, with a single OK button that accepts
 * and closes it. All texts are read from the shared globals once, at construction, so later
 * changes to them are not shown.
 */
#include "mainmenu/AboutWindow.h"

#include "mainmenu/ProductIcon.h"
#include "startup/Globals.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hal::app {

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent)
{
    const Globals& g = globals();
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About ") + g.productName);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Icon"));
    icon->setPixmap(productIcon().pixmap(64, 64));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    m_product = new QLabel(g.productName, this);
    m_product->setObjectName(QStringLiteral("Product"));
    QFont big = m_product->font();
    // Six points above the label's default size, e.g. 9 becomes 15.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    m_product->setFont(big);
    texts->addWidget(m_product);
    m_version = new QLabel(QStringLiteral("Version ") + g.version, this);
    m_version->setObjectName(QStringLiteral("Version"));
    texts->addWidget(m_version);
    // A company name of only spaces counts as none, so no "Set up for" line appears.
    if (!g.companyName.trimmed().isEmpty()) {
        auto* company = new QLabel(QStringLiteral("Set up for ") + g.companyName.trimmed(), this);
        company->setObjectName(QStringLiteral("Company"));
        texts->addWidget(company);
    }
    // The stretch keeps the texts at the top when the 64-pixel icon is taller than them.
    texts->addStretch();
    top->addLayout(texts, 1);
    layout->addLayout(top);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

}  // namespace hal::app
