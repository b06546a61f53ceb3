/*
 * Shared machinery for the diary sheets. runDiarySheet opens the job table through the second
 * diary alias and walks it with a View ordered, ranged and filtered as the DiarySheet says.
 * validate may skip records, each accepted record's detail bands are printed, and ReportManager
 * runs the progress window and the preview. filterFor, tickCaptions and tickedBoxes help the
 * sheets build their DiarySheet.
 */
#include "reports/DiarySheetRun.h"

#include "data/DiaryData.h"
#include "report/ReportManager.h"
#include "report/ViewRecordSource.h"
#include "tables/Tables.h"
#include "ui/WindowPlacement.h"

#include <QRegularExpression>

namespace hal::app {

namespace {
const store::TableDef& sheetTable() { return aliasDiary2Table(); }
}  // namespace

QString filterFor(const QString& diaryFilter)
{
    // \b limits the match to whole DIA: prefixes, so "XDIA:" is left alone; because the match
    // ignores case, "dia:Type" is rewritten too.
    static const QRegularExpression prefix(QStringLiteral("\\bDIA:"), QRegularExpression::CaseInsensitiveOption);
    QString out = diaryFilter;
    return out.replace(prefix, sheetTable().prefix + QLatin1Char(':'));
}

QStringList tickCaptions(DiaryData& data, bool longCaptions)
{
    QStringList out;
    data::FILEMANAGER& options = data.access(optionsTable());
    const bool opened = options.open() == Level::Benign;
    // Only the first record is read. When the open, the order or the read fails, all twenty
    // captions are empty, so callers still get twenty entries.
    const bool read = opened && options.setOrder(-1) == Level::Benign && options.next() == Level::Benign;
    for (int n = 1; n <= 20; ++n)
        out << (read ? options.rec().text(longCaptions ? OPT::checkboxLong(n) : OPT::checkboxShort(n)) : QString());
    if (opened)
        options.close();
    return out;
}

std::vector<bool> tickedBoxes(const store::Record& job)
{
    std::vector<bool> out;
    for (int n = 1; n <= 20; ++n)
        out.push_back(job.num(DIA::checkbox(n)) == 1);
    return out;
}

ui::Response runDiarySheet(DiaryData& data, const DiarySheet& sheet, QWidget* parent)
{
    data::FILEMANAGER& jobs = data.access(sheetTable());
    // A table that cannot be opened gives Cancelled and shows nothing.
    if (jobs.open() != Level::Benign)
        return ui::Response::Cancelled;
    ui::Response response = ui::Response::Cancelled;
    {
        data::View view(jobs);
        view.setOrder(sheet.key);
        // between takes precedence; fixed alone narrows the range only when between is unset.
        if (sheet.between)
            view.setRange(sheet.fixed, sheet.between->first, sheet.between->second);
        else if (!sheet.fixed.empty())
            view.setRange(sheet.fixed);
        view.setFilter(sheet.filter);
        report::ViewRecordSource source(view);
        report::RecordProcess process(source);
        if (sheet.validate)
            process.validateRecord = [&] { return sheet.validate(jobs.rec()); };

        report::PreviewOptions options;
        options.settings = ui::programSettings();
        options.windowName = sheet.windowName;
        report::ReportManager manager(process, sheet.layout, std::move(options));
        process.takeRecord = [&] {
            for (const report::Band& band : sheet.detail(jobs.rec()))
                manager.builder().print(band);
            return report::Verdict::Accept;
        };
        manager.openReport = [&](report::ReportBuilder& builder) {
            if (sheet.open)
                sheet.open(builder.layout(), jobs.rec());
        };
        response = manager.run(kDiaryProgressCaption, sheet.userText, parent);
    }
    // Closed after the View's scope has ended, as in the absence report.
    jobs.close();
    return response;
}

}  // namespace hal::app
