/*
 * Reads, stores and edits the company name kept under [Company] Name in the program settings,
 * cutting it to kCompanyNameWidth characters and trimming it on both read and write. The dialog
 * writes the settings first and changes the global only after that succeeds.
 */
#include "startup/CompanyName.h"

#include "errors/Presenter.h"
#include "startup/Globals.h"
#include "ui/WindowPlacement.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hal::app {

namespace {
const QString kSection = QStringLiteral("Company");
const QString kKey = QStringLiteral("Name");
}  // namespace

QString readCompanyName()
{
    // The name is cut before it is trimmed: a stored name of 105 characters keeps its first 100,
    // and then any spaces at either end of those are dropped.
    return ui::programSettings().read(kSection, kKey).left(kCompanyNameWidth).trimmed();
}

bool writeCompanyName(const QString& name)
{
    platform::IniFile ini = ui::programSettings();
    return ini.write(kSection, kKey, name.left(kCompanyNameWidth).trimmed());
}

bool editCompanyName(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("CompanyName"));
    dialog.setWindowTitle(QStringLiteral("Company Name"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("The company name printed at the top of every report:"), &dialog));
    // Starts from the name the reports print now, which is the global, not a fresh read of the
    // file.
    auto* edit = new QLineEdit(globals().companyName, &dialog);
    edit->setObjectName(QStringLiteral("name"));
    edit->setMaxLength(kCompanyNameWidth);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Cancel or closing the window leaves both the settings and the global as they were.
    if (presenter().exec(dialog) != QDialog::Accepted)
        return false;
    const QString name = edit->text().trimmed();
    // A failed write returns false before the global changes, so the global keeps matching what is
    // stored.
    if (!writeCompanyName(name))
        return false;
    globals().companyName = name;
    return true;
}

}  // namespace hal::app
