#include "diary/WholeJobQuestion.h"

#include "errors/Presenter.h"
#include "platform/Shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace hal::app {

WholeJobQuestion::WholeJobQuestion(const QString& objectName, const QString& title, const QString& text,
                                   bool wholeIsDefault, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* label = new QLabel(expandLineBreaks(text), this);
    label->setObjectName(QStringLiteral("text"));
    top->addWidget(label, 1);
    layout->addLayout(top);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* whole = new QPushButton(QStringLiteral("Whole Job"), this);
    whole->setObjectName(QStringLiteral("WholeJob"));
    auto* thisDay = new QPushButton(QStringLiteral("This Day"), this);
    thisDay->setObjectName(QStringLiteral("ThisDay"));
    (wholeIsDefault ? whole : thisDay)->setDefault(true);
    row->addWidget(whole);
    row->addWidget(thisDay);
    layout->addLayout(row);
    connect(whole, &QPushButton::clicked, this, [this] { done(WholeJob); });
    connect(thisDay, &QPushButton::clicked, this, [this] { done(ThisDay); });
}

bool askWholeJob(const QString& objectName, const QString& title, const QString& text, bool wholeIsDefault,
                 QWidget* parent)
{
    platform::beep();
    WholeJobQuestion question(objectName, title, text, wholeIsDefault, parent);
    return presenter().exec(question) == WholeJobQuestion::WholeJob;
}

}  // namespace hal::app
