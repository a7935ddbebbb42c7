#pragma once

#include "layout/TElasticForm.h"

class QStatusBar;
class QTableView;
class QWidget;

// Capturing one control into its record and scaling it in a pass. Kept apart
// from the component's collection and set-up; the component is their only caller.
struct ControlScaler {
    using TFrame = TElasticForm::TFrame;

    static void InitBounds(TFrame& r, const QWidget* control);
    static void CaptureControl(TFrame& r, QWidget* control, double hS, double vS, double fR);
    static void CollectExtraFonts(TFrame& r, QWidget* control);
    static void CaptureGridColumns(TFrame& r, QTableView* grid, double hS, double vS);
    // Applies this pass's ratios; the client area's size is read here, afresh.
    static void ScaleControl(TFrame& r, QWidget* control);
    static void RebaseControl(TFrame& r, QWidget* control);

    // A status bar's panels: the widgets placed on it.
    static QList<QWidget*> panelsOf(QStatusBar* bar);

    // Grid sizes, whether published by the grid or taken from its headers.
    static int titleRowHeight(const QTableView* grid);
    static void setTitleRowHeight(QTableView* grid, int h);
    static int defaultRowHeight(const QTableView* grid);
    static void setDefaultRowHeight(QTableView* grid, int h);
};
