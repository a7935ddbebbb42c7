#pragma once

#include <QVariant>

class TdmTamblorMain;

// The four label commands of the Library Contents window. Each shows its own
// errors and returns whether it printed (a preview counts).

// Folder labels of the owned titles: Print Options (Cancel ends the command),
// then the labels to the chosen device; a written file is opened.
bool printFolderLabels(TdmTamblorMain& dm);

// Labels of every copy of every part of the current title, in the preview.
// `referenceNum` is the value of the current title's ReferenceNum; without a
// title (a null value) the command ends with an error box.
bool previewPartLabels(TdmTamblorMain& dm, const QVariant& referenceNum);

// The owned titles as a spreadsheet data file; the session's device becomes
// "ExcelFile" with ".xls" and stays so until Print Options changes it.
bool writeTitlesDataFile(TdmTamblorMain& dm);

// The part labels of the current title as a spreadsheet data file; the device
// as for the titles' data file.
bool writePartLabelsDataFile(TdmTamblorMain& dm, const QVariant& referenceNum);
