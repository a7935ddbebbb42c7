#pragma once

#include <QString>
#include <functional>

namespace db { class DataSet; }
namespace rpt { class Report; struct NoDataRequest; struct FileDeviceOptions; }

// The export settings of the file devices, kept for the whole run and handed to
// every print.
rpt::FileDeviceOptions& ExtraOptions1();

// Shows Print Options (a new dialog each time, so it opens on "Preview").
// False when it was cancelled; the device fields are then as they were.
bool ChoosePrintOptions();

// Opens `fileName` with the program the desktop associates with it, through the
// main window's file-run action, when the file exists and the chosen device is a
// file device. Otherwise does nothing; a file that nothing could open is not
// reported either.
void OpenReportFile(const QString& fileName);

// The report handlers every catalogue and loan template shares: an empty master
// asks for the engine's no-data message; the closing print dialog of a file
// device decides the output file name.
void ReportsNoData(rpt::Report& report, rpt::NoDataRequest& request);
void ReportsPrintDialogClose(rpt::Report& report);

// The output file of a run: <results folder>/<template name><ReportFileExt>.
QString reportOutputFile(const QString& resultsPath, const rpt::Report& report);

// The print steps: the chosen device and the output file, the print dialog, the
// print, a reset of the report, then the written file opened. A failing print
// shows its error and opens nothing. False when the print failed.
bool printReport(rpt::Report& report, const QString& resultsPath);

// The run of a catalogue listing: post a pending edit (`postPending`, may be
// empty), Print Options, build the results (`build`, false when the command ends
// there), "No records found" when `master` holds no row, else the print steps,
// the report titled with its first row's RptTitle where it has one.
// Errors while building are shown and end the command. True when printed.
bool runListing(rpt::Report& report, const QString& resultsPath, db::DataSet& master,
                const std::function<void()>& postPending, const std::function<bool()>& build);

// The run of the label and loan reports: Print Options, build, then the print
// steps whatever the result holds (an empty master reaches the no-data handler).
bool runReport(rpt::Report& report, const QString& resultsPath, const std::function<void()>& build);
