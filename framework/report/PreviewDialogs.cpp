/*
 * Builds the preview's three small dialogs from plain widgets and gives each child an object name,
 * so callers and tests can find it. JumpDialog keeps its OK button enabled only while the text
 * validates as a page number. DisplayDialog only carries two spin box values for the caller to
 * read after it closes. PagesToPrintDialog holds a selection text and decides at close which text
 * becomes its result: the edited text on OK, the selection passed in otherwise.
 */
#include "report/PreviewDialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace hal::report {

JumpDialog::JumpDialog(int pageCount, int currentPage, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("JumpDialog"));
    setWindowTitle(QStringLiteral("Jump to a Report Page"));
    auto* layout = new QVBoxLayout(this);
    m_prompt = new QLabel(QStringLiteral("Enter a page number from 1 to ") + QString::number(pageCount), this);
    m_edit = new QLineEdit(QString::number(currentPage), this);
    m_edit->setObjectName(QStringLiteral("PageNumber"));
    // The validator accepts whole numbers from 1 to the page count. std::max keeps the range
    // non-empty when there are no pages, so 1 stays acceptable then.
    m_edit->setValidator(new QIntValidator(1, std::max(pageCount, 1), m_edit));
    // The length limit is the number of digits in the page count: 250 pages allow 3 characters, so
    // longer numbers cannot be typed.
    m_edit->setMaxLength(int(QString::number(pageCount).size()));
    m_prompt->setBuddy(m_edit);
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    // Every edit re-checks the text, and the call at the end of the constructor sets the button
    // for the initial text. A current page outside 1..pageCount therefore starts with OK disabled.
    connect(m_edit, &QLineEdit::textChanged, this, &JumpDialog::check);
    // page() is 0 for unacceptable text, so the dialog only closes accepted while a valid number
    // is in the edit.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (page() > 0)
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    check();
}

// hasAcceptableInput follows the validator, so "0", a number above the page count or an empty text
// gives 0 rather than a value.
int JumpDialog::page() const { return m_edit->hasAcceptableInput() ? m_edit->text().toInt() : 0; }

void JumpDialog::check() { m_ok->setEnabled(m_edit->hasAcceptableInput()); }

DisplayDialog::DisplayDialog(int across, int down, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DisplayDialog"));
    setWindowTitle(QStringLiteral("Change the Report Display"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Pages Displayed"), this);
    auto* grid = new QGridLayout(group);
    m_across = new QSpinBox(group);
    m_across->setObjectName(QStringLiteral("Across"));
    // Both counts are held to 1..10. An `across` or `down` passed in outside that range is clamped
    // by the spin box.
    m_across->setRange(1, 10);
    m_across->setValue(across);
    m_down = new QSpinBox(group);
    m_down->setObjectName(QStringLiteral("Down"));
    m_down->setRange(1, 10);
    m_down->setValue(down);
    auto* acrossLabel = new QLabel(QStringLiteral("Across"), group);
    acrossLabel->setBuddy(m_across);
    auto* downLabel = new QLabel(QStringLiteral("Down"), group);
    downLabel->setBuddy(m_down);
    grid->addWidget(acrossLabel, 0, 0);
    grid->addWidget(m_across, 0, 1);
    grid->addWidget(downLabel, 1, 0);
    grid->addWidget(m_down, 1, 1);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // OK copies nothing out; callers read the spin boxes through the accessors after the dialog
    // closes.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// m_result starts as the selection passed in, so a close by any path other than OK, such as
// Escape, leaves the previous selection as the result.
PagesToPrintDialog::PagesToPrintDialog(const QString& current, int pageCount, QWidget* parent)
    : QDialog(parent), m_previous(current), m_result(current), m_pageCount(pageCount)
{
    setObjectName(QStringLiteral("PagesToPrintDialog"));
    setWindowTitle(QStringLiteral("Pages to Print"));
    auto* layout = new QVBoxLayout(this);
    // An empty current selection shows the default, for example "1-12" for 12 pages, but the
    // result stays empty unless OK takes the edited text.
    m_edit = new QLineEdit(current.isEmpty() ? defaultSelection(pageCount) : current, this);
    m_edit->setObjectName(QStringLiteral("Pages"));
    m_edit->setMaxLength(255);
    auto* buttons = new QHBoxLayout;
    m_reset = new QPushButton(QStringLiteral("&Reset"), this);
    m_reset->setObjectName(QStringLiteral("Reset"));
    m_ok = new QPushButton(QStringLiteral("&Ok"), this);
    m_ok->setObjectName(QStringLiteral("Ok"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancel"));
    buttons->addWidget(m_reset);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    // Reset only rewrites the edit; the result does not change until OK is pressed.
    connect(m_reset, &QPushButton::clicked, this, [this] { m_edit->setText(defaultSelection(m_pageCount)); });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // The text is taken exactly as typed, with no check here, so an unreadable selection can
        // become the result.
        m_result = m_edit->text();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_result = m_previous;
        reject();
    });
}

}  // namespace hal::report
