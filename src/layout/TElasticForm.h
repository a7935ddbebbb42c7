#pragma once

#include "layout/ElasticMath.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class FormWindowHook;

// Where a window lies and how it shows, in the form the placement store keeps:
// the show state (0 hidden, 1 normal, 2 minimised, 3 maximised) and the bounds it
// returns to from maximised or minimised (right and bottom exclusive).
struct WindowPlacement {
    int length = 0;
    int flags = 0;
    int showCmd = 0;
    QPoint minPosition;
    QPoint maxPosition;
    QRect normalPosition;
};

// The form-resizing component (unit ElastFrm): a non-visual child of its form,
// named ElasticForm1, that keeps the form's controls, grid columns, row heights
// and fonts in proportion to the window size and to the ratio between the current
// screen and the screen the form was designed on.
//
// Controls are collected from the form's client area (a main window's central
// widget, else the form itself). Each pass scales from values recorded once per
// control (its TFrame), never from the control's current values, so that passes
// at different sizes and back leave no drift.
//
// The window hook (FormWindowHook) drives the passes from the form's life; the
// placement store (PlacementStore) keeps the form's place between runs when
// ElFrmIniFile names a store.
class TElasticForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ElasticHorizontal MEMBER ElasticHorizontal)
    Q_PROPERTY(bool ElasticVertical MEMBER ElasticVertical)
    Q_PROPERTY(bool ElasticFont MEMBER ElasticFont)
    Q_PROPERTY(int DesignScreenWidth MEMBER DesignScreenWidth)
    Q_PROPERTY(int DesignScreenHeight MEMBER DesignScreenHeight)
    Q_PROPERTY(int DesignPixelsPerInch MEMBER DesignPixelsPerInch)
    Q_PROPERTY(int MaximizedPosX MEMBER MaximizedPosX)
    Q_PROPERTY(int MaximizedPosY MEMBER MaximizedPosY)
    Q_PROPERTY(int MinimumTrackWidth MEMBER MinimumTrackWidth)
    Q_PROPERTY(int MinimumTrackHeight MEMBER MinimumTrackHeight)
    Q_PROPERTY(int MaximumTrackWidth MEMBER MaximumTrackWidth)
    Q_PROPERTY(int MaximumTrackHeight MEMBER MaximumTrackHeight)
    Q_PROPERTY(int DesignFormWidth MEMBER DesignFormWidth)
    Q_PROPERTY(int DesignFormHeight MEMBER DesignFormHeight)
    Q_PROPERTY(int DesignFormClientWidth MEMBER DesignFormClientWidth)
    Q_PROPERTY(int DesignFormClientHeight MEMBER DesignFormClientHeight)
    Q_PROPERTY(int DesignFormLeft MEMBER DesignFormLeft)
    Q_PROPERTY(int DesignFormTop MEMBER DesignFormTop)
    Q_PROPERTY(bool MaintainProportions MEMBER MaintainProportions)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(QWidget* BkGrndImage READ bkGrndImage WRITE setBkGrndImage)
    Q_PROPERTY(bool DBGridSelfResize MEMBER DBGridSelfResize)
    Q_PROPERTY(QString ElFrmIniFile MEMBER ElFrmIniFile)
    Q_PROPERTY(float Version READ version WRITE setVersion)
    Q_PROPERTY(bool GridColumnWidthResize MEMBER GridColumnWidthResize)
    Q_PROPERTY(bool GridRowHeightResize MEMBER GridRowHeightResize)
    Q_PROPERTY(bool GridFontResize MEMBER GridFontResize)
    Q_PROPERTY(bool FontWarning MEMBER FontWarning)
    Q_PROPERTY(bool LookForExtraFonts MEMBER LookForExtraFonts)
    Q_PROPERTY(bool ResolutionIndependence MEMBER ResolutionIndependence)
    Q_PROPERTY(QString EFActiveControl MEMBER EFActiveControl)
    Q_PROPERTY(bool Active MEMBER Active)
public:
    // One record per listed control: the reference values every pass scales from.
    struct TFrame {
        TElasticForm* Owner = nullptr;
        int RefLeft = 0, RefWidth = 0, RefTop = 0, RefHeight = 0;
        double HorzRatio = 1.0, VertRatio = 1.0;
        bool IsStatusBar = false;
        int RefTitleRowHeight = 0;
        QList<int> RefColWidths;
        int RefColCount = 0;
        QList<int> RefColFontSizes, RefColTitleFontSizes;
        bool ColumnsCustomised = false;
        bool DataSetActive = false;
        QList<int> RefPartWidths;
        int PartCount = 0;
        int RefFontSize = 0;
        int RefTitleFontSize = 0;
        int DesignFontSize = 0, DesignTitleFontSize = 0;
        int RefTabFontSize = 0;
        double TitleFontRatio = 0.0;
        int RefDefaultRowHeight = 0;
        int RefButtonHeight = 0, RefButtonWidth = 0;
        bool SavedVisible = false;
        // A further font of the control: the object holding it and the property's name.
        struct FontRef {
            QPointer<QObject> holder;
            QByteArray property;
        };
        QList<FontRef> ExtraFonts;
        QList<int> RefExtraFontSizes;
    };

    // Throws std::runtime_error when the owner is not a form (a top-level widget) or
    // already carries a component; the half-made component is then gone again.
    explicit TElasticForm(QObject* owner);
    ~TElasticForm() override;

    // What a window records of the screen and the form it was designed on, and the
    // font its controls were designed in ("Arial" at a pixel height).
    struct Design {
        QSize screen;
        int pixelsPerInch = 0;
        QSize form;
        QSize client;
        QPoint topLeft;
        int fontPixels = 0;
    };
    void setDesign(const Design& design);

    // Published settings; see the class comment for what the pass reads.
    bool ElasticHorizontal = true;
    bool ElasticVertical = true;
    bool ElasticFont = true;
    int DesignScreenWidth = 0;
    int DesignScreenHeight = 0;
    int DesignPixelsPerInch = 0;          // recorded only
    int MaximizedPosX = 0;
    int MaximizedPosY = 0;
    int MinimumTrackWidth = 0;
    int MinimumTrackHeight = 0;
    int MaximumTrackWidth = 0;
    int MaximumTrackHeight = 0;
    int DesignFormWidth = 0;
    int DesignFormHeight = 0;
    int DesignFormClientWidth = 0;
    int DesignFormClientHeight = 0;
    int DesignFormLeft = 0;
    int DesignFormTop = 0;
    bool MaintainProportions = false;
    bool DBGridSelfResize = false;
    QString ElFrmIniFile;
    bool GridColumnWidthResize = true;
    bool GridRowHeightResize = true;
    bool GridFontResize = true;
    bool FontWarning = true;
    bool LookForExtraFonts = true;
    bool ResolutionIndependence = true;
    QString EFActiveControl;
    bool Active = true;
    // Called with the component at the end of every pass that is not skipped.
    std::function<void(QObject* sender)> OnAfterResize;

    QFont font() const { return Font; }
    void setFont(const QFont& f);          // also becomes the form's font
    QWidget* bkGrndImage() const { return BkGrndImage; }
    void setBkGrndImage(QWidget* image);   // the image control itself is hidden
    float version() const { return 700.0f; }
    void setVersion(float) {}

    // Operations.
    void CollectControls(QWidget* parent);
    void SortControlsByAlign();
    void PrepareLayout();
    void SetUp();
    void ComputeProportionalMaximum();
    int MaximizedLeft() const;
    int MaximizedTop() const;
    void HideControls();
    void RestoreControls();
    void AddControl(QWidget* control);
    void RecaptureAll();
    QWidget* HandleOfNamedControl(const QString& name) const;
    void ResizeControls();
    void RebaseControl(QWidget* control);
    void SavePlacement();
    void LoadPlacement();

    // State, read by the pass and by tests.
    QWidget* form() const { return owner; }
    QWidget* clientArea() const;           // the widget whose coordinates the controls use
    const QList<QPointer<QWidget>>& controlList() const { return ControlList; }
    const QList<QPointer<QWidget>>& alignOrder() const { return AlignOrder; }
    const TFrame& frame(int index) const { return *Frames.at(static_cast<size_t>(index)); }
    int controlCount() const { return ControlCount; }
    QRect target() const { return {TargetLeft, TargetTop, TargetWidth, TargetHeight}; }
    double screenRatioH() const { return ScreenRatioH; }
    double screenRatioV() const { return ScreenRatioV; }
    double passFontRatio() const { return PassFontRatio; }
    int baseClientWidth() const { return BaseClientWidth; }
    int baseClientHeight() const { return BaseClientHeight; }
    int baseFontSize() const { return BaseFontSize; }
    int setUpFontSize() const { return SetUpFontSize; }
    bool controlsHidden() const { return ControlsHidden; }
    bool sizing() const { return Sizing; }
    void setSizing(bool on) { Sizing = on; }   // the user is dragging the frame
    bool isMaximized() const { return IsMaximized; }   // as the window hook has seen it

protected:
    virtual void DoAfterResize();

private:
    friend class FormWindowHook;
    friend class PlacementStore;

    void appendFrame(QWidget* control);
    bool borderless() const;   // the form has no border: its size is its client size
    QSize outerSize() const;

    QWidget* owner = nullptr;
    QFont Font;
    QPointer<QWidget> BkGrndImage;

    int BaseClientWidth = 0, BaseClientHeight = 0, BaseFontSize = 0;
    int SizeMoveStartWidth = 0, SizeMoveStartHeight = 0;
    int TargetWidth = 0, TargetHeight = 0, TargetLeft = 0, TargetTop = 0;
    int SetUpFontSize = 0;
    bool FirstPass = true;
    std::vector<std::unique_ptr<TFrame>> Frames;
    int MaxScreenWidth = 0, MaxScreenHeight = 0;
    double ScreenRatioH = 1.0, ScreenRatioV = 1.0, FontResolutionRatio = 1.0;
    double PassFontRatio = 1.0;
    double InitialRatioH = 1.0, InitialRatioV = 1.0, InitialFontRatio = 1.0;
    bool listsMade = false;
    QList<QPointer<QWidget>> ControlList;
    QList<QPointer<QWidget>> AlignOrder;
    int ControlCount = 0;
    int ProportionalMaxWidth = 0, ProportionalMaxHeight = 0;
    layout::FormPosition InitialPosition = layout::FormPosition::Designed;
    bool LayoutPending = true;
    bool FirstShowPending = true;
    bool Sizing = false;
    bool ControlsHidden = false;
    bool MaximizedRestorePending = false;
    bool FocusRestorePending = true;
    bool IsMaximized = false;
    // The fonts of a main window's own menu bar and its menus, which lie outside the client
    // area, and their sizes on this screen: they scale with the controls' fonts.
    QList<TFrame::FontRef> MenuFonts;
    QList<int> RefMenuFontSizes;
    QList<QPointer<QWidget>> StatusBarList;
    bool StatusBarsPending = false;
    bool SetUpDone = false;

    // The window hook's and the placement store's state.
    // PosChangeCount at which the form's placement counts as settled: from then
    // on, size changes the window system makes are the user's dragging. Activation
    // (and an MDI child's own placement) sets the count there at once.
    static constexpr int PlacementSettledCount = 10000;
    int PosChangeCount = 0;
    bool RestorePositionPending = false;
    double StoredLeft = 0.0, StoredTop = 0.0;
    bool RestoreSizePending = false;
    double StoredWidth = 0.0, StoredHeight = 0.0;
    bool PlacementSettled = false;
    bool SizedDuringMove = false;
    WindowPlacement Placement;
    bool PlacementLoaded = false;
    bool StoredMaximized = false;
    bool ShowPassSuppressed = false;
    int LastPassWidth = 0, LastPassHeight = 0;
    std::unique_ptr<FormWindowHook> hook;
};
