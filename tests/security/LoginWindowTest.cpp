// The "User Login" window itself: the password entry when it is left and entered again, and
// the logo with its about box.
#include "SecurityFixture.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace hal;
using namespace hal::test;

namespace {

// This area holds the fixture's supervisor in every test of this file.
const char* App = "hallorant | BrowseDIARY";

// The dialog must have a QLineEdit child with that object name.
QLineEdit* entryOf(QDialog& d, const char* name) { return d.findChild<QLineEdit*>(QLatin1String(name)); }

}  // namespace

TEST_F(SecurityTest, LeavingThePasswordEntryTakesThePasswordOutOfItAndReenteringClearsIt)
{
    const int app = createWithSupervisor();
    presenter->expectDialog(QStringLiteral("User Login"), [](QDialog& d) {
        // The dialog has to be the active window for setFocus and the simulated Tab keys to move
        // keyboard focus.
        QApplication::setActiveWindow(&d);
        QLineEdit* login = entryOf(d, "login");
        QLineEdit* password = entryOf(d, "password");
        login->setFocus(Qt::OtherFocusReason);

        // A wrong password, left by Tab: the entry keeps a filler, OK still checks what was typed.
        QTest::keyClicks(login, QStringLiteral("boss"));
        // Tab order goes from the login entry to the password entry, and the checks below depend
        // on that.
        QTest::keyClick(login, Qt::Key_Tab);
        EXPECT_TRUE(password->hasFocus());
        QTest::keyClicks(password, QStringLiteral("nope"));
        QTest::keyClick(password, Qt::Key_Tab);
        // Once focus leaves, the entry holds a filler of the typed length, 4 for "nope", in place
        // of the text.
        EXPECT_EQ(password->text().size(), 4);
        EXPECT_NE(password->text(), QStringLiteral("nope"));
        d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        EXPECT_NE(d.result(), QDialog::Accepted);
        // A refused OK clears both entries for the next try.
        EXPECT_EQ(login->text(), QString());
        EXPECT_EQ(password->text(), QString());

        // The right password, left, entered again: the entry starts empty.
        login->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(login, QStringLiteral("BOSS"));
        QTest::keyClick(login, Qt::Key_Tab);
        QTest::keyClicks(password, QStringLiteral("BOSS"));
        QTest::keyClick(password, Qt::Key_Tab);
        EXPECT_NE(password->text(), QStringLiteral("BOSS"));
        // Backtab from the widget after the password entry returns focus to it. Entering it again
        // empties it instead of bringing the filler back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_TRUE(password->hasFocus());
        EXPECT_EQ(password->text(), QString());

        // Typed again and left for the OK button with the mouse: the held password logs in.
        QTest::keyClicks(password, QStringLiteral("BOSS"));
        auto* ok = d.findChild<QPushButton*>(QStringLiteral("ok"));
        // A real mouse click moves focus to OK before the press, so the password is taken out of
        // its entry on the way and that is the password checked.
        QTest::mouseClick(ok, Qt::LeftButton);
        return d.result();
    });
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);  // Invalid Login
    // One dialog session holds the refused try and the accepted one, so the call shows one box and
    // still succeeds.
    EXPECT_EQ(ds_LoginText(App, "", "", 0), app);
    EXPECT_EQ(presenter->shown().front().message.text, QStringLiteral("Invalid Login"));
    EXPECT_EQ(take(ds_CurrentLogin(app)), QStringLiteral("BOSS"));
}

TEST_F(SecurityTest, LogoShowsTheChosenPictureAndItsAreaOpensTheAboutBox)
{
    const int app = createWithSupervisor();
    // The picture is saved at 20 by 10 so its size can be told apart from the 48 by 48 default
    // mark.
    const QString picture = folder->file(QStringLiteral("Brand.png"));
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    // pictureName must outlive the cases array, which points into it.
    const QByteArray pictureName = picture.toUtf8();

    // Each row gives the picture passed to ds_SetLogo (null means no call), its number, whether
    // the logo shows, the pixmap size expected, and whether a click opens the About box. A missing
    // file falls back to the 48 by 48 mark, "Hide" hides the logo, and number -1 shows the picture
    // but a click opens nothing.
    const struct {
        const char* image;
        int number;
        bool visible;
        QSize size;
        bool about;
    } cases[] = {
        {nullptr, 0, true, QSize(48, 48), true},  // the library's own mark
        {pictureName.constData(), 0, true, QSize(20, 10), true},
        {pictureName.constData(), -1, true, QSize(20, 10), false},
        {"no such picture.png", 0, true, QSize(48, 48), true},
        {"Hide", 0, false, QSize(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image ? c.image : "default");
        // The first row makes no call and so sees the logo before any setting, which is why it
        // must stay first.
        if (c.image)
            ds_SetLogo(c.image, c.number);
        // The row is captured by reference, which is valid because the lambda runs inside this
        // iteration's ds_LoginText.
        presenter->expectDialog(QStringLiteral("User Login"), [&c](QDialog& d) {
            auto* logo = d.findChild<QLabel*>(QStringLiteral("logo"));
            EXPECT_NE(logo, nullptr);
            if (!logo)
                return int(QDialog::Rejected);
            EXPECT_EQ(logo->isVisible(), c.visible);
            if (c.visible) {
                EXPECT_EQ(logo->pixmap().size(), c.size);
                // Only a visible logo is clicked. Any About box it opens is queued below, before
                // the login call.
                QTest::mouseClick(logo, Qt::LeftButton);
            }
            entryOf(d, "login")->setText(QStringLiteral("BOSS"));
            entryOf(d, "password")->setText(QStringLiteral("BOSS"));
            d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
            return d.result();
        });
        // Counting from before lets each row check only the boxes it added.
        const size_t before = presenter->shown().size();
        if (c.about)
            presenter->expectMessage(QStringLiteral("About"), ButtonOk);
        EXPECT_EQ(ds_LoginText(App, "", "", 0), app);
        EXPECT_EQ(presenter->shown().size() - before, c.about ? 1u : 0u);
        if (c.about) {
            EXPECT_TRUE(presenter->shown().back().message.text.contains(QStringLiteral("Version 25")));
        }
    }
}
