#pragma once

#include <QString>

class QWidget;
class TElasticForm;
struct WindowPlacement;

// Keeps a form's placement between runs: its place and size as fractions of the
// maximised screen, whether it was maximised, its window placement, a largest
// tracking size and the visibility of each listed control. One settings store
// per ElFrmIniFile (a per-user file named after it), one group per form named
// after the form; an empty ElFrmIniFile switches the store off.
class PlacementStore {
public:
    static void save(TElasticForm& c);
    // Reads once, at the first set-up; a group written for another number of
    // controls is ignored as a whole.
    static void load(TElasticForm& c);

    // The file that stands for the key: backslashes become folders.
    static QString fileOf(const QString& key);

    // The window's present placement, and making a placement the window's.
    static WindowPlacement placementOf(const QWidget* form);
    static void applyPlacement(QWidget* form, const WindowPlacement& p);
};
