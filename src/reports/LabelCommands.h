#pragma once

#include <QString>

class TdmTamblorMain;

// The four label commands of the Library Contents window. Each shows its own
// errors and returns whether it printed (a preview counts).

// Folder labels of the owned titles: Print Options (Cancel ends the command),
// then the labels to the chosen device; a written file is opened.
bool printFolderLabels(TdmTamblorMain& dm);

// Labels of every copy of every part of the current title, in the preview.
// `referenceText` is the current title's reference number as the window shows
// it; without a title the command ends with an error box.
bool previewPartLabels(TdmTamblorMain& dm, const QString& referenceText);

// The owned titles as a spreadsheet data file; the session's device becomes
// "ExcelFile" with ".xls" and stays so until Print Options changes it.
bool writeTitlesDataFile(TdmTamblorMain& dm);

// The part labels of the current title as a spreadsheet data file; the device
// as for the titles' data file.
bool writePartLabelsDataFile(TdmTamblorMain& dm, const QString& referenceText);
