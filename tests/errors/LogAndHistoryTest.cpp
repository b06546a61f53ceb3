// The error log file, the history list and the "Errors History" window.
#include "ErrorsFixture.h"
#include "errors/ErrorsHistoryWindow.h"
#include "errors/StandardMessages.h"
#include "store/StoreError.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

namespace hal::test {
namespace {

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads the whole file as UTF-8 and splits it on line feeds. The empty piece after the final
    // line feed is dropped so the count equals the number of lines; a file that cannot be opened
    // yields no lines.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

TEST_F(ErrorsTest, LoggingIsOffUnlessSwitchedOn)
{
    // Logging is off on a new manager, and a message raised while it is off must not create the
    // log in the current folder.
    EXPECT_FALSE(manager->logging());
    script->expectMessage(QStringLiteral("Access Denied"), ButtonOk);
    manager->raise(msg::AccessDenied);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("KVTError.Log"))));
}

TEST_F(ErrorsTest, LogLineHoldsDateAtTimeArrowAndText)
{
    manager->setLogging(true);
    // The date is taken before and after the raises, so a run that crosses midnight still matches
    // one of the two days.
    const QDate before = QDate::currentDate();
    script->expectMessage(QStringLiteral("Access Denied"), ButtonOk)
        .expectMessage(QStringLiteral("Record Insert Error"), ButtonOk)
        .expectMessage(QStringLiteral("File Access Error"), ButtonOk);
    manager->raiseWithFile(msg::AccessDenied, QStringLiteral("DIARY"));
    // The saved store error, text "full" with its code, fills %ErrorText in both of the following
    // messages as "full (100)".
    manager->saveStoreError(store::StoreFailure, QStringLiteral("full"));
    manager->raiseWithFile(msg::InsertError, QStringLiteral("TRUCK"));
    // OpenError is fatal. The fixture's terminate handler records the ending instead of ending the
    // process, so the code after this line still runs.
    manager->raiseWithFile(msg::OpenError, QStringLiteral("OPTIONS"));
    const QDate after = QDate::currentDate();

    // Created in the current folder under its fixed name.
    const QStringList lines = readLines(folder.file(QStringLiteral("KVTError.Log")));
    ASSERT_EQ(lines.size(), 3);
    // Date, an at sign, the time, an arrow and the text. Neither the date nor the time may hold an
    // at sign.
    static const QRegularExpression shape(QStringLiteral("^([^@]+)@([^@]+) --> (.*)$"));
    QStringList texts;
    for (const QString& line : lines) {
        const auto match = shape.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        const QString date = match.captured(1);
        // Dates follow the system locale's short format, so the expected string is built with the
        // same locale rather than written out.
        EXPECT_TRUE(date == QLocale::system().toString(before, QLocale::ShortFormat)
                    || date == QLocale::system().toString(after, QLocale::ShortFormat))
            << date.toStdString();
        // Hours, minutes and seconds, whatever the separators and day-half marker.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\D*\\d{1,2}\\D\\d{2}\\D\\d{2}\\D*$"))
                        .match(match.captured(2))
                        .hasMatch())
            << match.captured(2).toStdString();
        texts << match.captured(3);
    }
    // One line per message: the breaks stay as bars; the fatal ending is not part of the text.
    EXPECT_EQ(texts, QStringList({QStringLiteral("Could not get write access to DIARY so trying read-only."),
                                  QStringLiteral("An error was experienced during the creation of a "
                                                 "record.|File: TRUCK|Error: full (100)."),
                                  QStringLiteral("File OPTIONS could not be opened.  Error: full (100).")}));
}

TEST_F(ErrorsTest, ALogThatCannotBeWrittenIsIgnored)
{
    manager->setLogging(true);
    // A directory with the log's name makes opening the log file fail.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("KVTError.Log")));  // a folder, not a file
    script->expectMessage(QStringLiteral("Confirm Delete"), ButtonYes);
    EXPECT_EQ(manager->raise(msg::ConfirmDelete), Level::Benign);
    // A second case: a path whose folders do not exist.
    manager->setLogFile(folder.file(QStringLiteral("missing/folder/KVTError.Log")));
    script->expectMessage(QStringLiteral("Access Denied"), ButtonOk);
    // Both raises still return their usual levels, so a failed log write does not change the
    // outcome.
    EXPECT_EQ(manager->raise(msg::AccessDenied), Level::Notify);
    EXPECT_TRUE(manager->context().errorText.isEmpty());
}

TEST_F(ErrorsTest, HistoryKeepsTheNewestEntriesUpToTheThreshold)
{
    // Each raise queues one shown message. The P number goes into %Message so the entries can be
    // told apart.
    auto raiseAll = [&](int count) {
        for (int i = 1; i <= count; ++i) {
            script->expectMessage(QStringLiteral("Procedure not defined"), ButtonOk);
            manager->raiseWithMessage(msg::ProcedureUndefined, QStringLiteral("P%1").arg(i));
        }
    };
    // The third space-separated word of each entry's text carries the P number. Joined with the
    // category and the id, it gives one short string per entry.
    auto texts = [&] {
        QStringList out;
        for (const HistoryEntry& entry : manager->history())
            out << entry.text.section(QLatin1Char(' '), 2, 2) + QLatin1Char('/') + entry.category
                       + QLatin1Char('/') + QString::number(entry.id);
        return out;
    };

    raiseAll(2);  // threshold 0: no history
    EXPECT_TRUE(manager->history().empty());

    manager->setHistoryThreshold(3);
    raiseAll(5);
    // With a threshold of 3, five raises keep only the newest three, oldest first.
    EXPECT_EQ(texts(), QStringList({QStringLiteral("P3/KVT/27"), QStringLiteral("P4/KVT/27"),
                                    QStringLiteral("P5/KVT/27")}));

    manager->clearHistory();
    manager->setHistoryThreshold(1);
    raiseAll(2);
    EXPECT_EQ(texts(), QStringList({QStringLiteral("P2/KVT/27")}));

    manager->clearHistory();
    manager->setHistoryThreshold(-1);
    // A negative threshold keeps every entry.
    raiseAll(5);
    EXPECT_EQ(manager->history().size(), 5u);

    // Benign messages are neither shown nor kept.
    manager->addMessage({930, 0, QStringLiteral("quiet"), QStringLiteral("quiet"), {}});
    manager->raise(930);
    EXPECT_EQ(manager->history().size(), 5u);
}

TEST_F(ErrorsTest, HistoryWindowListsTheHistoryWithTheButtonsOfTheLevel)
{
    // With view level 1, raising msg::ConfirmDelete below opens the history window instead of its
    // own box, and reset on view empties the history once the window has been shown.
    manager->setHistoryThreshold(10);
    manager->setHistoryViewLevel(1);
    manager->setResetOnView(true);
    // Message 931 carries its own category APP, which appears in the Category column.
    manager->addMessage({931, 5, QStringLiteral("Own"), QStringLiteral("Mine"), QStringLiteral("APP")});

    script->expectMessage(QStringLiteral("Record Insert Error"), ButtonOk).expectMessage(QStringLiteral("Own"), ButtonOk);
    // A duplicate-key store error with empty text is described by its standard wording in the
    // message.
    manager->saveStoreError(store::DuplicateKey, QString());
    manager->raiseWithFile(msg::InsertError, QStringLiteral("DIARY"));
    manager->raise(931);

    QStringList rows;
    QStringList headers;
    bool hadYesAndNoOnly = false;
    script->expectDialog(QStringLiteral("Errors History"), [&](QDialog& dialog) {
        auto* window = qobject_cast<ErrorsHistoryWindow*>(&dialog);
        if (!window)
            return int(QDialog::Rejected);
        QTableWidget* list = window->findChild<QTableWidget*>(QStringLiteral("historyList"));
        for (int c = 0; c < list->columnCount(); ++c)
            headers << list->horizontalHeaderItem(c)->text();
        for (int r = 0; r < list->rowCount(); ++r)
            rows << list->item(r, 0)->text() + QStringLiteral(" / ") + list->item(r, 1)->text();
        auto* yes = window->findChild<QPushButton*>(QStringLiteral("yesButton"));
        auto* no = window->findChild<QPushButton*>(QStringLiteral("noButton"));
        // The window shows the buttons of the raised message's level: Yes and No here, with no OK.
        hadYesAndNoOnly = yes && no && !window->findChild<QPushButton*>(QStringLiteral("okButton"));
        if (no)
            QTest::mouseClick(no, Qt::LeftButton);
        return dialog.result();
    });
    // Pressing No makes the raise return Cancel.
    EXPECT_EQ(manager->raise(msg::ConfirmDelete), Level::Cancel);

    EXPECT_EQ(headers, QStringList({QStringLiteral("Message"), QStringLiteral("Category")}));
    EXPECT_EQ(rows, QStringList({QStringLiteral("An error was experienced during the creation of a record.\nFile: "
                                                "DIARY\nError: Creates Duplicate Key (40). / KVT"),
                                 QStringLiteral("Mine / APP"),
                                 QStringLiteral("Are you sure you want to delete the highlighted record? / KVT")}));
    EXPECT_TRUE(hadYesAndNoOnly);
    EXPECT_TRUE(manager->history().empty());  // reset on view
}

TEST_F(ErrorsTest, FatalMessageAtTheHistoryViewLevelEndsTheProgramFromTheWindow)
{
    manager->setHistoryThreshold(5);  // view level stays at 3, reset on view stays off
    bool pressedOk = false;
    script->expectDialog(QStringLiteral("Errors History"), [&](QDialog& dialog) {
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("okButton"));
        pressedOk = ok != nullptr;
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        return dialog.result();
    });
    // OK in the window on a fatal message runs the terminate handler, which the fixture replaces
    // with one that records the code. The raise then returns Fatal.
    EXPECT_EQ(manager->raiseWithFile(msg::CreateError, QStringLiteral("ARCHIVE")), Level::Fatal);
    EXPECT_TRUE(pressedOk);
    EXPECT_EQ(exitCodes, std::vector<int>{kFatalExitCode});
    // Only this one message was raised, and with reset on view off it stays in the history.
    ASSERT_EQ(manager->history().size(), 1u);
    EXPECT_EQ(manager->history()[0].id, msg::CreateError);
}

}  // namespace
}  // namespace hal::test
