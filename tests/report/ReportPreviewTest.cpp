// "Report Preview": navigation states, the jump, display and pages-to-print windows, zoom texts,
// printing the selected pages, saving as PDF and the saved placements.
#include "report/ReportPreview.h"

#include "ReportFixture.h"
#include "report/PageRenderer.h"
#include "report/PreviewDialogs.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

using namespace hal;
using namespace hal::report;
using namespace hal::test;

namespace {

Pages numberedPages(int n)
{
    Pages pages;
    for (int i = 1; i <= n; ++i) {
        Page p;
        p.items.push_back(PageItem::textAt({500, 500, 5000, 300}, QStringLiteral("Sheet %1").arg(i)));
        pages.push_back(p);
    }
    return pages;
}

int pdfPages(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(20000);
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString& path)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    text.waitForFinished(20000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

class ReportPreviewTest : public ReportTest {
protected:
    bool enabled(ReportPreview& p, const char* name) { return p.action(QString::fromLatin1(name))->isEnabled(); }
};

TEST_F(ReportPreviewTest, SinglePageDisablesAllNavigation)
{
    ReportPreview preview(numberedPages(1));
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Report Preview"));
    EXPECT_EQ(preview.statusZone(2), QStringLiteral("Page 1 of 1"));
    EXPECT_FALSE(enabled(preview, "Next"));
    EXPECT_FALSE(enabled(preview, "Previous"));
    EXPECT_FALSE(enabled(preview, "Jump"));
    EXPECT_FALSE(preview.pageSpin()->isEnabled());
    // With a single page there is nowhere to jump, so this call must open no window; an empty list
    // of shown windows proves that nothing was asked.
    preview.jumpToPage();  // asks nothing
    EXPECT_TRUE(script->shown().empty());
}

TEST_F(ReportPreviewTest, NextAndPreviousFollowThePageAndTheTiling)
{
    ReportPreview preview(numberedPages(5));
    // Index 1 is "Page Width", per the zoom menu order checked further down. It shows one page at
    // a time, so Next and Previous step by a single page.
    preview.setZoomIndex(1);  // one page at a time
    EXPECT_EQ(preview.statusZone(2), QStringLiteral("Page 1 of 5"));
    EXPECT_EQ(preview.statusZone(3), QStringLiteral("Zoom: Page Width"));
    EXPECT_TRUE(enabled(preview, "Next"));
    EXPECT_FALSE(enabled(preview, "Previous"));
    preview.action(QStringLiteral("Next"))->trigger();
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_TRUE(enabled(preview, "Previous"));
    // Going straight to the last page must disable Next as well. Next's state follows the current
    // page, not how that page was reached.
    preview.goToPage(5);
    EXPECT_FALSE(enabled(preview, "Next"));
    EXPECT_TRUE(enabled(preview, "Previous"));
    EXPECT_EQ(preview.statusZone(2), QStringLiteral("Page 5 of 5"));

    // Tiled two across: pages go by twos and the status shows the span.
    preview.goToPage(1);
    // Zoom0 tiles two pages across, so the span from page 1 is 1-2 and each step moves two pages.
    // From 3-4 the next span would be 5-6, but only five pages exist, so it shows as page 5 alone.
    preview.action(QStringLiteral("Zoom0"))->trigger();
    EXPECT_EQ(preview.statusZone(3), QStringLiteral("Zoom: Tile Pages"));
    EXPECT_EQ(preview.statusZone(2), QStringLiteral("Page 1-2 of 5"));
    preview.nextPages();
    EXPECT_EQ(preview.statusZone(2), QStringLiteral("Page 3-4 of 5"));
    preview.nextPages();
    EXPECT_EQ(preview.statusZone(2), QStringLiteral("Page 5 of 5"));
    EXPECT_FALSE(enabled(preview, "Next"));
    preview.previousPages();
    EXPECT_EQ(preview.statusZone(2), QStringLiteral("Page 3-4 of 5"));

    // Change the Report Display: three across, two down.
    script->expectDialog(QStringLiteral("Change the Report Display"), [](QDialog& d) {
        // The scripted answer asks for 3 across and 2 down, room for six pages. With only five
        // pages, every page fits at once: the span is 1-5 and Next is disabled.
        auto& w = dynamic_cast<DisplayDialog&>(d);
        w.acrossSpin()->setValue(3);
        w.downSpin()->setValue(2);
        return int(QDialog::Accepted);
    });
    // The preview returns to page 1 first so that the new display's span starts at the first page.
    preview.goToPage(1);
    preview.changeDisplay();
    EXPECT_EQ(preview.pagesShown(), 5);
    EXPECT_EQ(preview.statusZone(2), QStringLiteral("Page 1-5 of 5"));
    EXPECT_FALSE(enabled(preview, "Next"));
}

TEST_F(ReportPreviewTest, JumpWindowAcceptsOnlyPagesOneToCount)
{
    ReportPreview preview(numberedPages(12));
    preview.setZoomIndex(1);
    QStringList refused;
    script->expectDialog(QStringLiteral("Jump to a Report Page"), [&](QDialog& d) {
        auto& w = dynamic_cast<JumpDialog&>(d);
        EXPECT_EQ(w.prompt()->text(), QStringLiteral("Enter a page number from 1 to 12"));
        // Each bad entry is typed into a cleared field. It counts as refused only when OK is
        // disabled and page() reads 0. So 0 and 13 (outside 1..12), 99 and an empty field must all
        // be turned down.
        for (const char* bad : {"0", "13", "99", ""}) {
            w.pageEdit()->clear();
            QTest::keyClicks(w.pageEdit(), QString::fromLatin1(bad));
            if (!w.okButton()->isEnabled() && w.page() == 0)
                refused << QString::fromLatin1(bad);
        }
        w.pageEdit()->clear();
        QTest::keyClicks(w.pageEdit(), QStringLiteral("7"));
        EXPECT_TRUE(w.okButton()->isEnabled());
        w.okButton()->click();
        // Returning the dialog's own result passes on whatever the OK click set.
        return d.result();
    });
    preview.action(QStringLiteral("Jump"))->trigger();
    EXPECT_EQ(refused, (QStringList{"0", "13", "99", ""}));
    EXPECT_EQ(preview.currentPage(), 7);
    EXPECT_EQ(preview.statusZone(2), QStringLiteral("Page 7 of 12"));
}

TEST_F(ReportPreviewTest, PagesToPrintResetOkAndCancel)
{
    ReportPreview preview(numberedPages(4));
    // Before any choice is made, the selection covers every page: "1-4" for four pages.
    EXPECT_EQ(preview.pagesToPrint(), QStringLiteral("1-4"));
    script->expectDialog(QStringLiteral("Pages to Print"), [](QDialog& d) {
        auto& w = dynamic_cast<PagesToPrintDialog&>(d);
        EXPECT_EQ(w.pagesEdit()->text(), QStringLiteral("1-4"));
        EXPECT_EQ(w.pagesEdit()->maxLength(), 255);
        w.pagesEdit()->setText(QStringLiteral("9"));
        // Reset puts back the current selection "1-4" and drops the typed "9".
        w.resetButton()->click();
        EXPECT_EQ(w.pagesEdit()->text(), QStringLiteral("1-4"));
        w.pagesEdit()->setText(QStringLiteral("2,4"));
        w.okButton()->click();
        return d.result();
    });
    preview.askPagesToPrint();
    EXPECT_EQ(preview.pagesToPrint(), QStringLiteral("2,4"));
    script->expectDialog(QStringLiteral("Pages to Print"), [](QDialog& d) {
        auto& w = dynamic_cast<PagesToPrintDialog&>(d);
        EXPECT_EQ(w.pagesEdit()->text(), QStringLiteral("2,4"));
        w.pagesEdit()->setText(QStringLiteral("1"));
        // Cancel must leave the stored selection untouched even though "1" was typed, so "2,4"
        // survives the second ask.
        w.cancelButton()->click();
        return d.result();
    });
    preview.askPagesToPrint();
    EXPECT_EQ(preview.pagesToPrint(), QStringLiteral("2,4"));
}

TEST_F(ReportPreviewTest, PrintSendsOnlyTheSelectedPagesAndClosesAsPrinted)
{
    const QString out = folder.file(QStringLiteral("printed.pdf"));
    ReportPreview preview(numberedPages(5));
    // "2-3,5" names pages 2, 3 and 5. That is three pages, with sheets 1 and 4 left out.
    preview.setPagesToPrint(QStringLiteral("2-3,5"));
    script->expectDialog(QStringLiteral("PrintDialog"), [&](QDialog& d) {
        QPrinter* printer = dynamic_cast<QPrintDialog&>(d).printer();
        // The printer is pointed at a PDF file so the output can be checked by page count and text
        // instead of on paper.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(out);
        return int(QDialog::Accepted);
    });
    preview.action(QStringLiteral("Print"))->trigger();
    // A completed print marks the preview printed and accepts it, closing it as if OK were
    // pressed.
    EXPECT_TRUE(preview.printed());
    EXPECT_EQ(preview.result(), int(QDialog::Accepted));
    EXPECT_EQ(pdfPages(out), 3);
    const QString text = pdfText(out);
    EXPECT_TRUE(text.contains(QStringLiteral("Sheet 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("Sheet 5")));
    EXPECT_FALSE(text.contains(QStringLiteral("Sheet 1")));
    EXPECT_FALSE(text.contains(QStringLiteral("Sheet 4")));
}

TEST_F(ReportPreviewTest, CancelledPrintDialogKeepsThePreviewOpen)
{
    ReportPreview preview(numberedPages(2));
    // Rejecting the print dialog, whether through print() or through the PrintTool action, must
    // leave printed() false both times.
    script->expectDialog(QStringLiteral("PrintDialog"), [](QDialog&) { return int(QDialog::Rejected); });
    preview.print();
    EXPECT_FALSE(preview.printed());
    script->expectDialog(QStringLiteral("PrintDialog"), [](QDialog&) { return int(QDialog::Rejected); });
    preview.action(QStringLiteral("PrintTool"))->trigger();
    EXPECT_FALSE(preview.printed());
}

TEST_F(ReportPreviewTest, SaveAsWritesEveryPageToPdf)
{
    ReportPreview preview(numberedPages(3));
    const QString out = folder.file(QStringLiteral("saved"));
    // The save window answers with a name that has no extension; the file is then expected at that
    // name plus ".pdf".
    script->expectSaveFile(out);
    preview.action(QStringLiteral("SaveAs"))->trigger();
    EXPECT_EQ(pdfPages(out + QStringLiteral(".pdf")), 3);
    EXPECT_TRUE(pdfText(out + QStringLiteral(".pdf")).contains(QStringLiteral("Sheet 3")));
    // An empty answer stands for a cancelled save window; saveAs() then writes nothing and raises
    // no other window.
    script->expectSaveFile({});  // cancelled: nothing happens
    preview.saveAs();
}

TEST_F(ReportPreviewTest, ZoomChoicesAndTheUsersOwnPercentage)
{
    ReportPreview preview(numberedPages(2));
    // Menu texts and status texts differ in case and wording, for example "Tile pages" against
    // "Zoom: Tile Pages". Each list is therefore checked separately for Zoom0 through Zoom6, in
    // that order.
    const QStringList menu = {"Tile pages", "Page Width", "50% Zoom", "75% Zoom", "100% Zoom", "200% Zoom", "300% Zoom"};
    const QStringList status = {"Zoom: Tile Pages", "Zoom: Page Width", "Zoom: 50%", "Zoom: 75%", "Zoom: 100%", "Zoom: 200%", "Zoom: 300%"};
    for (int i = 0; i < menu.size(); ++i) {
        QAction* a = preview.action(QStringLiteral("Zoom%1").arg(i));
        EXPECT_EQ(a->text(), menu[i]);
        a->trigger();
        EXPECT_EQ(preview.statusZone(3), status[i]);
        EXPECT_EQ(preview.zoomBox()->currentText(), menu[i]);
    }
    // A bare number followed by Return becomes the user's own percentage. The index turns to -1,
    // meaning no menu choice, and the box text is rewritten in menu form as "150% Zoom".
    preview.zoomBox()->setEditText(QStringLiteral("150"));
    QTest::keyClick(preview.zoomBox()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(preview.zoomIndex(), -1);
    EXPECT_EQ(preview.statusZone(3), QStringLiteral("Zoom: 150%"));
    EXPECT_EQ(preview.zoomBox()->currentText(), QStringLiteral("150% Zoom"));

    // With user zoom switched off, setUserZoom(120) must be ignored, so the status keeps the 100%
    // that index 4 set.
    preview.allowUserZoom = false;
    preview.setZoomIndex(4);
    preview.setUserZoom(120);
    EXPECT_EQ(preview.statusZone(3), QStringLiteral("Zoom: 100%"));
}

TEST_F(ReportPreviewTest, PlacementIsSavedAndRestored)
{
    {
        // Passing the program settings makes the preview keep its placement. The inner scope
        // destroys this preview before the settings are read back.
        ReportPreview preview(numberedPages(2), ui::programSettings());
        preview.setGeometry(40, 50, 700, 500);
        preview.reject();
    }
    platform::IniFile ini = ui::programSettings();
    // The placement is stored under "_PreviewWindow_" with keys such as Width and YPos. A new
    // preview built on the same settings takes the saved size back.
    EXPECT_EQ(ini.read(QStringLiteral("_PreviewWindow_"), QStringLiteral("Width")), QStringLiteral("700"));
    EXPECT_EQ(ini.read(QStringLiteral("_PreviewWindow_"), QStringLiteral("YPos")), QStringLiteral("50"));
    ReportPreview again(numberedPages(2), ui::programSettings());
    EXPECT_EQ(again.size(), QSize(700, 500));

    script->expectDialog(QStringLiteral("Pages to Print"), [](QDialog& d) {
        // The pages window keeps its own placement under a separate section, and it is saved even
        // when the window is rejected.
        d.resize(333, 120);
        return int(QDialog::Rejected);
    });
    again.askPagesToPrint();
    EXPECT_EQ(ini.read(QStringLiteral("_PreviewAskPagesWindow_"), QStringLiteral("Width")), QStringLiteral("333"));
}

}  // namespace
