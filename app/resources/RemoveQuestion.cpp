#include "resources/RemoveQuestion.h"

#include "errors/Presenter.h"
#include "platform/Shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace hal::app {

RemoveQuestion::RemoveQuestion(const QString& objectName, const QString& title, const QString& text, QWidget* parent)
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
    auto* archive = new QPushButton(QStringLiteral("Archive"), this);
    archive->setObjectName(QStringLiteral("Archive"));
    archive->setDefault(true);
    auto* remove = new QPushButton(QStringLiteral("Delete"), this);
    remove->setObjectName(QStringLiteral("Delete"));
    row->addWidget(archive);
    row->addWidget(remove);
    layout->addLayout(row);
    connect(archive, &QPushButton::clicked, this, [this] { done(Archive); });
    connect(remove, &QPushButton::clicked, this, [this] { done(Delete); });
}

RemoveQuestion::Answer askRemove(const QString& objectName, const QString& title, const QString& text, QWidget* parent)
{
    platform::beep();
    RemoveQuestion question(objectName, title, text, parent);
    const int answer = presenter().exec(question);
    if (answer == RemoveQuestion::Archive || answer == RemoveQuestion::Delete)
        return RemoveQuestion::Answer(answer);
    return RemoveQuestion::Closed;
}

}  // namespace hal::app
