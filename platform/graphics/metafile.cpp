#include "platform/graphics/metafile.h"

#include "platform/graphics/qt_bridge_p.h"

namespace {

TRecordedState StateOf(const TDeviceContext& dc) {
    TRecordedState s;
    s.face = dc.face;
    s.penStyle = dc.penStyle;
    s.penWidth = dc.penWidth;
    s.penColor = dc.penColor;
    s.brushStyle = dc.brushStyle;
    s.brushColor = dc.brushColor;
    s.textColor = dc.textColor;
    s.bkColor = dc.bkColor;
    s.bkMode = dc.bkMode;
    s.textAlign = dc.textAlign;
    s.position = dc.position;
    s.hasClip = dc.hasClip;
    s.clip = dc.clip.Rects;
    s.mapMode = dc.mapMode;
    s.windowOrg = dc.windowOrg;
    s.viewportOrg = dc.viewportOrg;
    s.windowExt = dc.windowExt;
    s.viewportExt = dc.viewportExt;
    s.stretchMode = dc.stretchMode;
    return s;
}

void ApplyState(TDeviceContext& dc, const TRecordedState& s) {
    if (s.face) dc.face = s.face;
    dc.penStyle = s.penStyle;
    dc.penWidth = s.penWidth;
    dc.penColor = s.penColor;
    dc.brushStyle = s.brushStyle;
    dc.brushColor = s.brushColor;
    dc.textColor = s.textColor;
    dc.bkColor = s.bkColor;
    dc.bkMode = s.bkMode;
    dc.textAlign = s.textAlign;
    dc.position = s.position;
    dc.mapMode = s.mapMode;
    dc.windowOrg = s.windowOrg;
    dc.viewportOrg = s.viewportOrg;
    dc.windowExt = s.windowExt;
    dc.viewportExt = s.viewportExt;
    dc.stretchMode = s.stretchMode;
    dc.InvalidateClip();
}

// The pixels of a rectangle list moved by a scale and offset.
std::vector<TRect> MapRects(const std::vector<TRect>& rects, const QTransform& m) {
    std::vector<TRect> out;
    out.reserve(rects.size());
    for (const TRect& r : rects) {
        const QRectF f = m.mapRect(QRectF(r.Left, r.Top, r.Width(), r.Height()));
        TRect t{int(std::lround(f.left())), int(std::lround(f.top())), int(std::lround(f.right())),
                int(std::lround(f.bottom()))};
        if (!t.IsEmpty()) out.push_back(t);
    }
    return out;
}

std::vector<TRect> IntersectRects(const std::vector<TRect>& a, const std::vector<TRect>& b) {
    std::vector<TRect> out;
    for (const TRect& x : a)
        for (const TRect& y : b) {
            TRect r{std::max(x.Left, y.Left), std::max(x.Top, y.Top), std::min(x.Right, y.Right),
                    std::min(x.Bottom, y.Bottom)};
            if (!r.IsEmpty()) out.push_back(r);
        }
    return out;
}

}  // namespace

bool RecordCall(TDeviceContext& dc, std::function<void(HDC target)> replay) {
    dc.recording->calls.push_back({StateOf(dc), std::move(replay)});
    return true;
}

TMetafile::TMetafile() : recording_(std::make_shared<TMetafileRecording>()) {}
TMetafile::~TMetafile() = default;

int TMetafile::RecordCount() const {
    return static_cast<int>(recording_->calls.size());
}

TMetafileCanvas::TMetafileCanvas(TMetafile& metafile, HDC reference) {
    auto* dc = new TDeviceContext;
    if (reference != nullptr) {
        dc->width = reference->width;
        dc->height = reference->height;
        dc->logPixelsX = reference->logPixelsX;
        dc->logPixelsY = reference->logPixelsY;
        dc->physicalWidth = reference->physicalWidth;
        dc->physicalHeight = reference->physicalHeight;
        dc->physicalOffsetX = reference->physicalOffsetX;
        dc->physicalOffsetY = reference->physicalOffsetY;
        dc->depth = reference->depth;
        dc->technology = reference->technology;
    }
    metafile.recording_->calls.clear();
    metafile.Width = dc->width;
    metafile.Height = dc->height;
    dc->recording = metafile.recording_.get();
    recordingDc_ = dc;
    SetHandle(dc);
}

TMetafileCanvas::~TMetafileCanvas() {
    SetHandle(nullptr);
    delete recordingDc_;
}

void PlayMetafile(HDC dc, const TMetafile& metafile) {
    if (dc == nullptr || dc->recording != nullptr) return;
    // The target's own state, put back at the end.
    const TRecordedState saved = StateOf(*dc);
    const QTransform savedBase = dc->base;
    // The page's device pixels land where the target's mapping puts its
    // logical units; the page's own mapping comes on top of that.
    const QTransform outer = dc->Mapping() * dc->base;
    const QTransform ownMapping = dc->Mapping();
    const bool targetClip = dc->hasClip;
    std::vector<TRect> targetRects;
    if (targetClip) targetRects = MapRects(dc->clip.Rects, ownMapping.inverted());
    dc->base = outer;
    for (const TMetafileRecording::Call& call : metafile.recording_->calls) {
        ApplyState(*dc, call.state);
        if (call.state.hasClip && targetClip) {
            dc->hasClip = true;
            dc->clip.Rects = IntersectRects(call.state.clip, targetRects);
        } else if (call.state.hasClip) {
            dc->hasClip = true;
            dc->clip.Rects = call.state.clip;
        } else {
            dc->hasClip = targetClip;
            dc->clip.Rects = targetRects;
        }
        call.replay(dc);
    }
    dc->base = savedBase;
    ApplyState(*dc, saved);
    dc->hasClip = saved.hasClip;
    dc->clip.Rects = saved.clip;
    dc->InvalidateClip();
}
