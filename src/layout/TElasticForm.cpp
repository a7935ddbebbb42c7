/*
 * Keeps a form's controls and fonts in proportion to the window size and to the ratio between the
 * current screen and the design screen. The first setup collects the named controls of the client
 * area once, orders them by alignment and gives each a TFrame at the same index. PrepareLayout
 * derives the screen ratios and the target window bounds, and SetUp adds hiding the controls.
 * ResizeControls calls SetUp on its first run, records reference values on its first pass, and
 * then scales every control from its frame. AddControl and RecaptureAll adopt later controls and
 * re-record every reference at the form's current state.
 */
#include "layout/TElasticForm.h"

#include "layout/ControlAccess.h"
#include "layout/ControlScaler.h"
#include "layout/FormWindowHook.h"
#include "layout/PlacementStore.h"
#include "platform/ScreenMetrics.h"

#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <stdexcept>

using namespace layout;

namespace {

QString stringSetting(const QObject* form, const char* name) { return readProperty(form, name).toString(); }

} // namespace

TElasticForm::TElasticForm(QObject* ownerObject) : QObject(ownerObject)
{
    setObjectName(QStringLiteral("ElasticForm1"));
    auto* form = qobject_cast<QWidget*>(ownerObject);
    // The check runs after the QObject base has already made this a child of the owner, so a throw
    // here leaves the base destructor to detach it again.
    if (!form || !form->isWindow()) throw std::runtime_error("Owner of TElasticForm component must be a form");
    // The component is already among the form's children, so the loop must skip itself and reject
    // only a second TElasticForm.
    for (QObject* sibling : form->children())
        if (sibling != this && qobject_cast<TElasticForm*>(sibling))
            throw std::runtime_error(
                ("A TElasticForm component already exists in " + form->objectName()).toStdString());
    owner = form;

    // A form that sizes itself to its contents would fight every pass.
    const QMetaProperty autoSize = publishedProperty(form, "Autosize");
    if (autoSize.isValid() && autoSize.metaType().id() == QMetaType::Bool && autoSize.read(form).toBool())
        autoSize.write(form, false);
    Font = form->font();
    // Only the name is kept; RestoreControls and ResizeControls later look the control up by it to
    // give it focus again.
    if (QWidget* focus = form->focusWidget()) EFActiveControl = focus->objectName();

    const platform::ScreenMetrics m = platform::screenMetrics();
    MaxScreenWidth = m.maximized.width();
    MaxScreenHeight = m.maximized.height();
    InitialPosition = formPositionFromName(stringSetting(form, "Position"));
    IsMaximized = form->windowState() & Qt::WindowMaximized;
    // Created last, once every field above is set, because the hook is built around this
    // component.
    hook = std::make_unique<FormWindowHook>(*this);
}

TElasticForm::~TElasticForm() = default;

void TElasticForm::setDesign(const Design& design)
{
    DesignScreenWidth = design.screen.width();
    DesignScreenHeight = design.screen.height();
    DesignPixelsPerInch = design.pixelsPerInch;
    DesignFormWidth = design.form.width();
    DesignFormHeight = design.form.height();
    DesignFormClientWidth = design.client.width();
    DesignFormClientHeight = design.client.height();
    DesignFormLeft = design.topLeft.x();
    DesignFormTop = design.topLeft.y();
    // The design font is always Arial at the recorded pixel height; through setFont it also
    // becomes the form's font.
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(design.fontPixels);
    setFont(arial);
}

QWidget* TElasticForm::clientArea() const
{
    if (auto* main = qobject_cast<QMainWindow*>(owner); main && main->centralWidget()) return main->centralWidget();
    return owner;
}

// A hidden form's frame geometry is not used; its plain widget size is returned instead.
QSize TElasticForm::outerSize() const { return owner->isVisible() ? owner->frameGeometry().size() : owner->size(); }

void TElasticForm::setFont(const QFont& f)
{
    Font = f;
    // Guards calls made while no owner has been set yet.
    if (owner) {
        owner->setFont(Font);
        owner->update();
    }
}

void TElasticForm::setBkGrndImage(QWidget* image)
{
    BkGrndImage = image;
    if (image) image->setVisible(false);
}

void TElasticForm::DoAfterResize()
{
    if (OnAfterResize) OnAfterResize(this);
}

void TElasticForm::SavePlacement() { PlacementStore::save(*this); }

void TElasticForm::LoadPlacement() { PlacementStore::load(*this); }

// ---------------------------------------------------------------- collection

void TElasticForm::CollectControls(QWidget* parent)
{
    for (QObject* child : parent->children()) {
        auto* c = qobject_cast<QWidget*>(child);
        // Recursion stops at top-level widgets, so nothing owned by a dialog is listed.
        if (!c || c->isWindow()) continue;   // dialogs and pop-ups owned by the form are forms of their own
        // A status bar is recognised by its class name and kept in StatusBarList, never in
        // ControlList.
        const bool statusBar = qstrcmp(c->metaObject()->className(), "QStatusBar") == 0;
        if (statusBar) {
            StatusBarList << c;
            StatusBarsPending = true;
        }
        // A page is not moved itself, everything on it is; a control a Qt layout
        // places belongs to that layout.
        if (!controlName(c).isEmpty() && !isPage(c) && !qobject_cast<QToolBar*>(parent) && !statusBar &&
            !managedByLayout(c))
            ControlList << c;
        // Containers are searched even when they are not listed themselves, such as pages, so the
        // controls on them are still collected.
        if (holdsPlacedControls(c)) CollectControls(c);
    }
}

void TElasticForm::SortControlsByAlign()
{
    // Groups in order: Top, Bottom, Left, Right, Client, then every other alignment in collection
    // order.
    QList<QWidget*> groups[6];
    for (const QPointer<QWidget>& c : ControlList) {
        if (!c) continue;
        switch (alignOf(c)) {
        case Align::Top: groups[0] << c; break;
        case Align::Bottom: groups[1] << c; break;
        case Align::Left: groups[2] << c; break;
        case Align::Right: groups[3] << c; break;
        case Align::Client: groups[4] << c; break;
        default: groups[5] << c; break;
        }
    }
    // Selection keeps the later control on equal keys, so among equals the one
    // listed last comes first.
    auto drain = [this](QList<QWidget*>& group, auto key, bool ascending) {
        while (!group.isEmpty()) {
            int best = 0;
            for (int i = 1; i < group.size(); ++i)
                if (ascending ? key(group[i]) <= key(group[best]) : key(group[i]) >= key(group[best])) best = i;
            AlignOrder << group.takeAt(best);
        }
    };
    // Top and Bottom groups sort on y, the others on x. Bottom and Right sort descending, so the
    // control nearest that edge comes first.
    auto top = [](QWidget* w) { return w->y(); };
    auto left = [](QWidget* w) { return w->x(); };
    drain(groups[0], top, true);
    drain(groups[1], top, false);
    drain(groups[2], left, true);
    drain(groups[3], left, false);
    drain(groups[4], left, true);
    for (QWidget* w : groups[5]) AlignOrder << w;
    // Every non-null control is in AlignOrder, so the rebuilt list is AlignOrder followed only by
    // entries whose controls are gone. An index therefore names the same control in both lists,
    // and RestoreControls and the Frames built afterwards rely on that.
    QList<QPointer<QWidget>> rebuilt = AlignOrder;
    for (const QPointer<QWidget>& c : ControlList)
        if (!AlignOrder.contains(c)) rebuilt << c;
    ControlList = rebuilt;
}

void TElasticForm::appendFrame(QWidget* control)
{
    auto r = std::make_unique<TFrame>();
    ControlScaler::InitBounds(*r, control);
    r->Owner = this;
    Frames.push_back(std::move(r));
}

// ---------------------------------------------------------------- set-up

bool TElasticForm::borderless() const
{
    // A form counts as borderless either through a published BorderStyle of "bsNone" or through
    // the frameless window flag.
    return stringSetting(owner, "BorderStyle") == QLatin1String("bsNone") ||
           (owner->windowFlags() & Qt::FramelessWindowHint);
}

int TElasticForm::MaximizedLeft() const { return maximizedOffset(MaximizedPosX, DesignScreenWidth); }

int TElasticForm::MaximizedTop() const { return maximizedOffset(MaximizedPosY, DesignScreenHeight); }

void TElasticForm::ComputeProportionalMaximum()
{
    // Does nothing unless MaintainProportions is set. Otherwise the result replaces the maximum
    // track size and is also kept as the proportional maximum.
    if (!MaintainProportions) return;
    const QSize max = proportionalMaximum({DesignFormWidth, DesignFormHeight}, {MaxScreenWidth, MaxScreenHeight});
    MaximumTrackWidth = max.width();
    MaximumTrackHeight = max.height();
    ProportionalMaxWidth = MaximumTrackWidth;
    ProportionalMaxHeight = MaximumTrackHeight;
}

void TElasticForm::PrepareLayout()
{
    const platform::ScreenMetrics m = platform::screenMetrics();
    // Without resolution independence the design screen becomes the current screen, so both screen
    // ratios come out as 1.
    if (!ResolutionIndependence) {
        DesignScreenWidth = m.maximized.width();
        DesignScreenHeight = m.maximized.height();
    }
    // The lists and frames are built only on the first call. LoadPlacement runs once the frames
    // exist, and the saved visibility is taken afterwards.
    if (!listsMade) {
        listsMade = true;
        ControlList.clear();
        AlignOrder.clear();
        CollectControls(clientArea());
        ControlCount = ControlList.size();
        SortControlsByAlign();
        Frames.clear();
        for (const QPointer<QWidget>& c : ControlList) appendFrame(c);
        LoadPlacement();
        for (int i = 0; i < ControlCount; ++i) Frames[i]->SavedVisible = ControlList[i] && visibleFlag(ControlList[i]);
    }
    // A maximised form replaces its design rectangle with the maximised offset and either the
    // proportional maximum or the whole design screen.
    if (owner->windowState() & Qt::WindowMaximized) {
        DesignFormTop = MaximizedTop();
        DesignFormLeft = MaximizedLeft();
        if (MaintainProportions) {
            ComputeProportionalMaximum();
            DesignFormWidth = MaximumTrackWidth;
            DesignFormHeight = MaximumTrackHeight;
        } else {
            DesignFormWidth = DesignScreenWidth;
            DesignFormHeight = DesignScreenHeight;
        }
    }
    MaxScreenWidth = m.maximized.width();
    MaxScreenHeight = m.maximized.height();
    // A component never given a design screen has nothing to scale from; it keeps
    // ratios of 1 and ResizeControls starts no pass.
    ScreenRatioH = DesignScreenWidth > 0 ? double(MaxScreenWidth) / DesignScreenWidth : 1.0;
    ScreenRatioV = DesignScreenHeight > 0 ? double(MaxScreenHeight) / DesignScreenHeight : 1.0;
    InitialRatioH = ScreenRatioH;
    // Font scaling follows the vertical ratio only.
    InitialRatioV = FontResolutionRatio = InitialFontRatio = ScreenRatioV;
    LayoutPending = false;
    SetUpFontSize = elasticRound(fontSize(owner->font()) * FontResolutionRatio);

    PlacementInput in;
    // A borderless form's outer size is its client size, so the design client size is what gets
    // placed.
    in.designForm = borderless() ? QRect(DesignFormLeft, DesignFormTop, DesignFormClientWidth, DesignFormClientHeight)
                               : QRect(DesignFormLeft, DesignFormTop, DesignFormWidth, DesignFormHeight);
    in.ratioH = ScreenRatioH;
    in.ratioV = ScreenRatioV;
    in.maxScreen = {MaxScreenWidth, MaxScreenHeight};
    in.position = InitialPosition;
    // The form that opened this one stands for the main form.
    if (QWidget* opener = owner->parentWidget()) in.mainForm = opener->window()->frameGeometry();
    const QRect t = targetBounds(in);
    TargetLeft = t.left();
    TargetTop = t.top();
    TargetWidth = t.width();
    TargetHeight = t.height();
    // Restarting the count makes the window hook treat the coming size changes as placement again.
    PosChangeCount = 0;
}

void TElasticForm::SetUp()
{
    PrepareLayout();
    SizeMoveStartWidth = TargetWidth;
    SizeMoveStartHeight = TargetHeight;
    // Set before the pass below, because ResizeControls calls SetUp whenever SetUpDone is false
    // and would otherwise recurse.
    SetUpDone = true;
    if (MaintainProportions) ComputeProportionalMaximum();
    HideControls();
    // A non-maximised MDI child gets its target size at its current position, is scaled at once,
    // and is marked settled. The size is applied again after the pass.
    if (stringSetting(owner, "FormStyle") == QLatin1String("fsMDIChild") &&
        !(owner->windowState() & Qt::WindowMaximized)) {
        const QRect at(FormWindowHook::bounds(owner).topLeft(), QSize(TargetWidth, TargetHeight));
        FormWindowHook::setBounds(owner, at);
        ResizeControls();
        PosChangeCount = PlacementSettledCount;
        FormWindowHook::setBounds(owner, at);
    }
}

void TElasticForm::HideControls()
{
    // Runs once until RestoreControls clears the flag, so the visibility saved first is not
    // overwritten by the hidden state.
    if (ControlsHidden) return;
    ControlsHidden = true;
    for (int i = 0; i < ControlCount && i < int(Frames.size()); ++i)
        if (ControlList[i]) Frames[i]->SavedVisible = visibleFlag(ControlList[i]);
    // Hidden controls are not repainted at every step of the pass.
    const QWidget* client = clientArea();
    for (int i = AlignOrder.size() - 1; i >= 0; --i) {
        QWidget* c = AlignOrder[i];
        // A control that lies deeper than the client area and has no alignment is left visible.
        if (!c || (c->parentWidget() != client && alignOf(c) == Align::None)) continue;
        // A published AllowHiding that is false is switched on before the control is hidden.
        if (publishes(c, "AllowHiding") && !boolProperty(c, "AllowHiding")) writeProperty(c, "AllowHiding", true);
        c->setVisible(false);
    }
}

void TElasticForm::RestoreControls()
{
    const QWidget* client = clientArea();
    for (int i = 0; i < ControlCount && i < AlignOrder.size() && i < int(Frames.size()); ++i) {
        QWidget* a = AlignOrder[i];
        if (!a || (a->parentWidget() != client && alignOf(a) == Align::None)) continue;
        // By the shared index, AlignOrder[i] and ControlList[i] name the same control here.
        if (ControlList[i]) ControlList[i]->setVisible(Frames[i]->SavedVisible);
    }
    ControlsHidden = false;
    // Focus is restored only when the form has no focused widget. If it still has none afterwards,
    // the pending flag makes ResizeControls try again.
    if (!EFActiveControl.isEmpty() && !owner->focusWidget()) {
        if (QWidget* named = HandleOfNamedControl(EFActiveControl)) named->setFocus();
        FocusRestorePending = owner->focusWidget() == nullptr;
    }
}

QWidget* TElasticForm::HandleOfNamedControl(const QString& name) const
{
    // The search runs from the end, so the last listed control with the name wins. Returns null
    // when no control has the name.
    for (int i = ControlList.size() - 1; i >= 0; --i)
        if (ControlList[i] && ControlList[i]->objectName() == name) return ControlList[i];
    return nullptr;
}

// ---------------------------------------------------------------- adoption

void TElasticForm::AddControl(QWidget* control)
{
    ++ControlCount;
    // The ratios reset to 1 and stay there, so this and every later capture record controls as
    // they are now, not rescaled from the design screen.
    ScreenRatioH = ScreenRatioV = FontResolutionRatio = 1.0;
    const bool onForm = control->parentWidget() == clientArea();
    auto r = std::make_unique<TFrame>();
    ControlScaler::InitBounds(*r, control);
    r->Owner = this;
    ControlScaler::CaptureControl(*r, control, ScreenRatioH, ScreenRatioV, FontResolutionRatio);
    r->SavedVisible = visibleFlag(control);
    if (onForm) {
        // A control placed directly on the client area goes right after the AlignOrder entries,
        // which keeps the indices shared.
        const int at = qMin(int(AlignOrder.size()), int(ControlList.size()));
        ControlList.insert(at, control);
        Frames.insert(Frames.begin() + at, std::move(r));
        if (alignOf(control) != Align::None) {
            // The records follow their controls into the new order.
            QHash<QWidget*, TFrame*> frameOf;
            std::vector<std::unique_ptr<TFrame>> old = std::move(Frames);
            // The old frames are still index-aligned with ControlList, which now includes the new
            // control, so each frame can be keyed by its control.
            for (int i = 0; i < ControlList.size(); ++i) frameOf.insert(ControlList[i], old[size_t(i)].get());
            AlignOrder.clear();
            SortControlsByAlign();
            Frames.reserve(old.size());
            for (const QPointer<QWidget>& c : ControlList) {
                for (auto& f : old)
                    if (f && f.get() == frameOf.value(c)) Frames.push_back(std::move(f));
            }
        } else {
            AlignOrder << control;
        }
    } else {
        // A control that lies deeper than the client area goes after everything and is kept out of
        // AlignOrder.
        ControlList << control;
        Frames.push_back(std::move(r));
    }
    RecaptureAll();
}

void TElasticForm::RecaptureAll()
{
    const QWidget* client = clientArea();
    const QSize outer = outerSize();
    // The form's current sizes become the design sizes, and the bases below are taken from the
    // current client area and font. The next pass therefore scales relative to the form as it
    // stands.
    DesignFormClientHeight = client->height();
    DesignFormClientWidth = client->width();
    DesignFormHeight = outer.height();
    DesignFormWidth = outer.width();
    for (int i = 0; i < ControlList.size() && i < int(Frames.size()); ++i) {
        if (!ControlList[i]) continue;
        ControlScaler::InitBounds(*Frames[i], ControlList[i]);
        ControlScaler::CaptureControl(*Frames[i], ControlList[i], ScreenRatioH, ScreenRatioV, FontResolutionRatio);
    }
    BaseClientWidth = client->width();
    BaseClientHeight = client->height();
    BaseFontSize = fontSize(owner->font());
}

// ---------------------------------------------------------------- the pass

void TElasticForm::ResizeControls()
{
    // Zero bases would divide by zero: such a component starts no pass at all.
    if (FirstPass) {
        // On the first pass the base sizes do not exist yet, so the design screen and design
        // client sizes are checked in their place.
        const QSize screen = ResolutionIndependence ? QSize(DesignScreenWidth, DesignScreenHeight)
                                                    : platform::screenMetrics().maximized;
        if (screen.isEmpty() || DesignFormClientWidth <= 0 || DesignFormClientHeight <= 0) return;
    } else if (BaseClientWidth <= 0 || BaseClientHeight <= 0 || BaseFontSize <= 0) {
        return;
    }
    if (!SetUpDone) SetUp();
    // No pass runs while the user is dragging the frame.
    if (Sizing) return;
    if (!EFActiveControl.isEmpty() && FocusRestorePending) {
        if (QWidget* named = HandleOfNamedControl(EFActiveControl)) named->setFocus();
        FocusRestorePending = owner->focusWidget() == nullptr;
    }
    // The reference values are captured only here, once. Every later pass scales from them, never
    // from the controls' current values.
    if (FirstPass) {
        for (int i = 0; i < ControlList.size() && i < int(Frames.size()); ++i)
            if (ControlList[i])
                ControlScaler::CaptureControl(*Frames[i], ControlList[i], ScreenRatioH, ScreenRatioV,
                                              FontResolutionRatio);
        if (auto* main = qobject_cast<QMainWindow*>(owner); main && main->menuWidget()) {
            QList<QWidget*> menus{main->menuWidget()};
            for (QMenu* menu : main->menuWidget()->findChildren<QMenu*>()) menus << menu;
            for (QWidget* menu : menus) {
                MenuFonts.append({menu, "font"});
                // Menu font sizes are stored already scaled to this screen, e.g. 8 × 1.40625 =
                // 11.25, truncated.
                RefMenuFontSizes << truncToZero(fontSizeOf(menu, "font") * FontResolutionRatio);
            }
        }
        if (SetUpFontSize != 0) layout::setFontSize(Font, SetUpFontSize);
        // Example: a design client width of 784 at ratio 1.875 gives 1470.
        BaseClientWidth = roundEven(DesignFormClientWidth * ScreenRatioH);
        BaseClientHeight = roundEven(DesignFormClientHeight * ScreenRatioV);
        BaseFontSize = fontSize(Font);
        FirstPass = false;
        // A base that rounds to zero ends the pass here, and every later call returns at the check
        // above.
        if (BaseClientWidth <= 0 || BaseClientHeight <= 0 || BaseFontSize <= 0) return;
    }
    const QSize outer = outerSize();
    const double s = passFontScale(outer, {BaseClientWidth, BaseClientHeight}, BaseFontSize);
    if (ElasticFont) layout::setFontSize(Font, roundEven(s));
    // Example: a base size of 11 and a pass scale of 13.2 give 1.2, so a menu whose reference size
    // is 10 is set to about 12.
    PassFontRatio = s / BaseFontSize;
    for (int i = 0; i < ControlList.size() && i < int(Frames.size()); ++i)
        if (ControlList[i]) ControlScaler::ScaleControl(*Frames[i], ControlList[i]);
    if (ElasticFont)
        for (int i = 0; i < MenuFonts.size(); ++i)
            if (MenuFonts[i].holder)
                setFontSizeOf(MenuFonts[i].holder, MenuFonts[i].property, elasticRound(RefMenuFontSizes[i] * PassFontRatio));
    // The controls hidden by SetUp come back after the first pass that completes, unless a
    // maximised restore is still pending.
    if (FirstShowPending && !MaximizedRestorePending) {
        RestoreControls();
        FirstShowPending = false;
    }
    DoAfterResize();
}

void TElasticForm::RebaseControl(QWidget* control)
{
    const int i = ControlList.indexOf(control);
    // A control that is not listed, or has no frame, is ignored.
    if (i < 0 || i >= int(Frames.size())) return;
    ControlScaler::RebaseControl(*Frames[size_t(i)], control);
}
