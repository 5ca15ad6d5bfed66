// Images in running text: attributes, fetching and sizing, painting on
// screen and on paper, hover animation and late pictures.

#include "engine/objects/image_obj.h"

#include <algorithm>
#include <cstdlib>

#include "engine/blocks/cell.h"
#include "engine/document/section_list.h"
#include "engine/parse/attributes.h"
#include "engine/parse/html_symbols.h"
#include "engine/parse/string_utils.h"
#include "engine/support/drawing_functions.h"
#include "engine/support/pixel_limits.h"
#include "engine/text/font_runs.h"
#include "images/dib_conversion.h"
#include "images/display_setup.h"
#include "images/gif_image.h"
#include "images/image_loading.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/gdi_bitmap.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/timer.h"

namespace {

constexpr int MaxHSpace = 40;
// The placeholder box: the 16 x 16 picture at PlaceholderInset from its
// corner and the ALT text from AltTextLeft on.
constexpr int PlaceholderInset = 4;
constexpr int AltTextLeft = 24;
constexpr int MinPlaceholderBox = 24;

// The placeholder's font, pens and brushes live in a canvas of their own on
// the caller's DC: the caller's canvas tools, whose handles the text
// painting has saved to select again, are never changed or freed. The DC's
// previous tools and text alignment come back at the end.
class PlaceholderCanvas {
  public:
    explicit PlaceholderCanvas(HDC dc)
        : canvas_(dc), align_(GetTextAlign(dc)), textColor_(GetTextColor(dc)), dc_(dc) {
        canvas_.Font().SetName("Arial");
        canvas_.Font().SetSize(8);
        font_ = SelectObject(dc, canvas_.Font().Handle());
        pen_ = SelectObject(dc, canvas_.Pen().Handle());
        brush_ = SelectObject(dc, canvas_.Brush().Handle());
    }
    ~PlaceholderCanvas() {
        SelectObject(dc_, font_);
        SelectObject(dc_, pen_);
        SelectObject(dc_, brush_);
        SetTextAlign(dc_, align_);
        SetTextColor(dc_, textColor_);
    }
    TCanvas& operator*() { return canvas_; }

  private:
    TCanvas canvas_;
    HFONT font_ = nullptr;
    HPEN pen_ = nullptr;
    HBRUSH brush_ = nullptr;
    unsigned align_;
    TColor textColor_;
    HDC dc_;
};

TBitmap* DefImage() {
    return DisplayGlobals().DefImageBitmap.get();
}
TBitmap* ErrorImage() {
    return DisplayGlobals().ErrorImageBitmap.get();
}
TBitmap* ErrorMask() {
    return DisplayGlobals().ErrorImageMask.get();
}

// A screen bitmap of bitmap with every pixel the mask marks transparent
// made white, the colour of paper.
std::unique_ptr<TBitmap> CopyBitmapToDisplay(TBitmap& bitmap, TBitmap& mask) {
    auto copy = std::make_unique<TBitmap>(bitmap.Width(), bitmap.Height());
    HPALETTE palette = DisplayPalette();
    HPALETTE previous = nullptr;
    if (palette) {
        previous = SelectPalette(copy->DC(), palette, false);
        RealizePalette(copy->DC());
    }
    BitBlt(copy->DC(), 0, 0, bitmap.Width(), bitmap.Height(), bitmap.DC(), 0, 0, SRCCOPY);
    BitBlt(copy->DC(), 0, 0, bitmap.Width(), bitmap.Height(), mask.DC(), 0, 0, SRCPAINT);
    if (palette) SelectPalette(copy->DC(), previous, false);
    return copy;
}

}  // namespace

// ---- Animation adapter ------------------------------------------------------------

void TGIFAnimation::RestartAnimation(bool animate) {
    if (!Gif) return;
    Gif->SetAnimate(false);
    Gif->SetCurrentFrame(1);
    if (animate) Gif->SetAnimate(true);
}

void TGIFAnimation::StepAnimation(const std::function<void(const TRect&)>& invalidate) {
    if (Gif) Gif->StepAnimation(invalidate);
}

// ---- Creation -----------------------------------------------------------------------

TImageObj::TImageObj(int pos, const TAttributeList* attributes) {
    Pos = pos;
    ObjAlign = AlignBottom;
    HSpace = 5;
    animation_.Holder = this;
    for (int i = 0; attributes && i < attributes->Count(); ++i) {
        const TAttribute* a = attributes->Items(i);
        switch (a->Symbol) {
            case AttrSrc:
                Source = a->Text;
                break;
            case AttrAlt:
                Alt = a->Text;
                break;
            case AttrAlign:
                ObjAlign = ObjAlignFromText(a->Text);
                break;
            case AttrBorder:
                NoBorder = a->Value == 0;
                break;
            case AttrWidth:
                if (a->Text.find('%') != std::string::npos) {
                    if (a->Value >= 1 && a->Value <= 100) {
                        WidthAttr = a->Value;
                        WidthIsPercent = true;
                    }
                } else {
                    // A negative width means nothing; the picture's own counts.
                    WidthAttr = std::max(0, ClampPixels(a->Value));
                    WidthIsPercent = false;
                }
                break;
            case AttrHeight:
                HeightAttr = a->Value < 0 ? 0 : std::max(1, ClampPixels(a->Value));
                break;
            case AttrHSpace:
                HSpace = std::min(MaxHSpace, std::abs(ClampPixels(a->Value)));
                break;
            case AttrTransp:
                Transparent = 1;
                break;
            case AttrIsMap:
                IsMap = true;
                break;
            case AttrActive:
                HoverOnly = true;
                break;
            case AttrUseMap:
                UseMap = true;
                MapName = TrimBlanks(UpperCase(a->Text));
                if (MapName.size() > 1 && MapName[0] == '#') MapName.erase(0, 1);
                break;
            default:
                break;
        }
    }
}

TImageObj::TImageObj(CloneTag, TSectionList* document, const TImageObj& source) {
    CopyFloatingFields(source);
    SizeFixed = source.SizeFixed;
    ImageHeight = source.ImageHeight;
    ImageWidth = source.ImageWidth;
    HeightAttr = source.HeightAttr;
    WidthAttr = source.WidthAttr;
    WidthIsPercent = source.WidthIsPercent;
    NoBorder = source.NoBorder;
    Source = source.Source;
    Alt = source.Alt;
    IsMap = source.IsMap;
    Transparent = source.Transparent;
    Document = document;
    animation_.Holder = this;
    // The copy holds a use of its own, released by its own destructor.
    holdsUse_ = source.holdsUse_;
    cacheKey_ = source.cacheKey_;
    if (holdsUse_) ImageCache().IncUsage(cacheKey_);
    if (TGIFImage* gif = source.Gif()) {
        gifCopy_ = TGIFImage::CreateClone(*gif);
        image_ = gifCopy_.get();
    } else {
        image_ = source.image_;
        imageRef_ = source.imageRef_;
        mask_ = source.mask_;
        maskRef_ = source.maskRef_;
    }
}

std::unique_ptr<TFloatingObj> TImageObj::CreateClone(TSectionList* document) const {
    return std::unique_ptr<TFloatingObj>(new TImageObj(CloneTag{}, document, *this));
}

TImageObj::~TImageObj() {
    if (Document) {
        LeaveAnimation();
        Document->MissingImages.RemoveWaiter(static_cast<TObject*>(this));
    }
    ReleasePicture();
}

void TImageObj::ReleasePicture() {
    // Only a use this object counted goes back: a failed image must not
    // release an entry another document still draws.
    if (holdsUse_) ImageCache().DecUsage(cacheKey_);
    holdsUse_ = false;
    image_ = nullptr;
    mask_ = nullptr;
    imageRef_.reset();
    maskRef_.reset();
    gifCopy_.reset();
}

// ---- Queries ------------------------------------------------------------------------

TGIFImage* TImageObj::Gif() const {
    return dynamic_cast<TGIFImage*>(image_);
}

bool TImageObj::IsPlaceholder() const {
    return image_ && (image_ == DefImage() || image_ == ErrorImage());
}

bool ImageHit(const TImageObj& image, int x, int y, int& ix, int& iy) {
    const int frame = image.BorderShown ? 2 : 0;
    const int w = image.ObjWidth - frame;
    const int h = image.ObjHeight - frame;
    ix = x - image.DrawX;
    iy = y - image.DrawY;
    return ix >= 0 && ix < w && iy >= 0 && iy < h;
}

// ---- Fetching and sizing ------------------------------------------------------------

void TImageObj::JoinAnimation() {
    TGIFImage* gif = Gif();
    if (!gif || !Document) return;
    animation_.Gif = gif;
    if (animation_.Listed) return;
    Document->GIFs.push_back(&animation_);
    animation_.Listed = true;
}

void TImageObj::LeaveAnimation() {
    if (!Document || !animation_.Listed) return;
    auto& gifs = Document->GIFs;
    gifs.erase(std::remove(gifs.begin(), gifs.end(), &animation_), gifs.end());
    animation_.Listed = false;
}

void TImageObj::TakePicture(std::shared_ptr<TObject> picture, std::shared_ptr<TBitmap> mask,
                            bool fromCache, bool counted, const std::string& key) {
    holdsUse_ = counted;
    cacheKey_ = key;
    if (auto* gif = dynamic_cast<TGIFImage*>(picture.get())) {
        if (fromCache) {
            // The cache's GIF animates for the object that decoded it; every
            // other object animates a copy of its own.
            gifCopy_ = TGIFImage::CreateClone(*gif);
            image_ = gifCopy_.get();
        } else {
            imageRef_ = std::move(picture);
            image_ = gif;
        }
        animation_.Gif = Gif();
        return;
    }
    imageRef_ = std::move(picture);
    image_ = imageRef_.get();
    maskRef_ = std::move(mask);
    mask_ = maskRef_.get();
}

void TImageObj::FetchAndSize(TSectionList* document, TCanvas& canvas, const TFontObj* run,
                             int availWidth) {
    Document = document;
    const bool show = document && document->ShowImages;
    // The picture is fetched once: from the cache, the host or the file; a picture still on its
    // way shows the placeholder meanwhile, a missing one the error picture.
    if (show && !image_) {
        bool pending = false;
        FetchedImage fetched;
        std::string key;
        if (!Source.empty()) {
            if (!document->OnBitmapRequest && !document->OnImageRequest) {
                if (document->ExpandName) Source = document->ExpandName(Source);
            } else if (document->OnExpandName) {
                std::string result = Source;
                document->OnExpandName(document->TheOwner, Source, result);
                Source = result;
            }
            key = ImageCacheKey(Source);
            if (document->MissingImages.Waits(key)) {
                pending = true;
            } else {
                auto transparency = static_cast<TTransparency>(Transparent);
                fetched = document->FetchImage(Source, transparency);
                Transparent = transparency;
                pending = fetched.Pending;
            }
        }
        if (fetched.Image) {
            TakePicture(std::move(fetched.Image), std::move(fetched.Mask), fetched.FromCache,
                        fetched.Counted, fetched.Key);
            if (TGIFImage* gif = Gif()) {
                if (HoverOnly)
                    gif->SetAnimate(false);
                else
                    JoinAnimation();
            }
        } else if (pending) {
            image_ = DefImage();
            // Waiting under the cache key, so that InsertImage finds the
            // name however its blanks and letters were written.
            document->MissingImages.AddObject(key, static_cast<TObject*>(this));
        } else {
            image_ = ErrorImage();
            mask_ = ErrorMask();
            Transparent = 1;
        }
    }
    // The picture's own size; the placeholder's when images are off.
    TObject* picture = show ? image_ : DefImage();
    int nw = 0, nh = 0;
    if (auto* gif = dynamic_cast<TGIFImage*>(picture)) {
        nw = gif->Width;
        nh = gif->Height;
    } else if (auto* bitmap = dynamic_cast<TBitmap*>(picture)) {
        nw = bitmap->Width();
        nh = bitmap->Height();
    }
    const bool placeholder = !show || !picture || picture == DefImage() || picture == ErrorImage();
    // The shown size: both attributes as given, one of them with the picture's proportions,
    // none the picture's own size. A percentage width follows the room at every layout.
    if (!SizeFixed) {
        if (WidthIsPercent) {
            // Follows the available width at every layout.
            ImageWidth = MulDiv(availWidth, WidthAttr, 100);
            ImageHeight = HeightAttr != 0 ? HeightAttr : nh;
        } else if (placeholder) {
            if (HeightAttr != 0 && WidthAttr != 0) {
                ImageWidth = WidthAttr;
                ImageHeight = HeightAttr;
                SizeFixed = true;
            } else {
                ImageWidth = nw;
                ImageHeight = nh;
            }
        } else {
            if (HeightAttr != 0 && WidthAttr != 0) {
                ImageWidth = WidthAttr;
                ImageHeight = HeightAttr;
            } else if (HeightAttr != 0) {
                ImageHeight = HeightAttr;
                ImageWidth = MulDiv(HeightAttr, nw, nh);
            } else if (WidthAttr != 0) {
                ImageWidth = WidthAttr;
                ImageHeight = MulDiv(WidthAttr, nh, nw);
            } else {
                ImageWidth = nw;
                ImageHeight = nh;
            }
            SizeFixed = true;
        }
        // The box holds the small picture and the ALT text beside it.
        if (placeholder && !SizeFixed) {
            PlaceholderCanvas box(canvas.Handle());
            const int t = Alt.empty() ? 0 : (*box).TextWidth(Alt) + 2;
            const int a = Alt.empty() ? 0 : (*box).TextHeight(Alt);
            ImageWidth = std::max(ImageWidth, t + AltTextLeft);
            ImageHeight = std::max(ImageHeight, std::max(MinPlaceholderBox, a));
        }
    }
    // A size worked out from the picture's proportions stays under the
    // ceiling the attributes are held to.
    ImageWidth = std::clamp(ImageWidth, 0, MaxPixels);
    ImageHeight = std::clamp(ImageHeight, 0, MaxPixels);
    // A link's border adds a pixel on every side.
    ObjHeight = ImageHeight;
    ObjWidth = ImageWidth;
    BorderShown = run && !run->GetUrl().empty() && !NoBorder;
    if (BorderShown) {
        ObjHeight += 2;
        ObjWidth += 2;
    }
}

// ---- Painting -----------------------------------------------------------------------

void TImageObj::Draw(TCanvas& canvas, int x, int topY, int baselineY, const TFontObj* run) {
    if (!Document) return;
    const int yOffset = Document->YOffset;
    topY -= yOffset;
    baselineY -= yOffset;
    // The placeholder stands in when images are off, missing or still on their way.
    TObject* picture = Document->ShowImages ? image_ : DefImage();
    const bool placeholder =
        !Document->ShowImages || !picture || picture == DefImage() || picture == ErrorImage();
    const int inset = placeholder ? PlaceholderInset : 0;
    // The block goes on drawing its text with the DC as it was.
    PlaceholderCanvas box(canvas.Handle());
    TCanvas& text = *box;
    text.Brush().SetStyle(bsClear);
    const TColor savedColor = GetTextColor(canvas.Handle());
    text.Font().SetColor(clBlack);
    // The top, by the vertical alignment against the line's text.
    int t = topY;
    if (ObjAlign == AlignMiddle) {
        const int descent = run ? run->Descent() : 0;
        const int textHeight = run ? run->TextHeight() : 0;
        t = baselineY + descent - textHeight / 2 - ObjHeight / 2;
    } else if (ObjAlign == AlignBottom) {
        t = baselineY - ObjHeight;
    }
    // Inside the link border, when there is one.
    DrawX = x;
    DrawY = t;
    if (BorderShown) {
        ++DrawX;
        ++DrawY;
    }
    // A box too small for the small picture shows only its frame.
    if (!(placeholder && (ImageWidth < MinPlaceholderBox || ImageHeight < MinPlaceholderBox)))
        DrawImage(canvas, DrawX + inset, DrawY + inset);
    DrawY += yOffset;
    // The ALT text is written from its top left.
    SetTextAlign(canvas.Handle(), TA_TOP | TA_LEFT);
    // The picture's drawing may have chosen other tools meanwhile.
    text.SetHandle(canvas.Handle());
    // The ALT text goes inside the box; a placeholder without a border gets a sunken frame.
    const int boxTop = ObjAlign == AlignBottom ? baselineY - ImageHeight : t;
    auto drawAlt = [&] {
        if (!Alt.empty())
            WrapTextInRect(text, x + AltTextLeft, boxTop + inset, x + ImageWidth - 2,
                           boxTop + ImageHeight - 1, Alt);
    };
    if (placeholder && !BorderShown) {
        text.Font().SetColor(savedColor);
        drawAlt();
        DrawBorder3D(*Document, text, x, boxTop, x + ImageWidth - 1, boxTop + ImageHeight - 1,
                     false);
    }
    // A link's border and its ALT text in the link's colour.
    if (BorderShown) {
        const TColor color = run && run->TheFont ? run->TheFont->Color() : clBlack;
        text.Pen().SetColor(color);
        text.Font().SetColor(color);
        if (placeholder) drawAlt();
        text.Brush().SetStyle(bsClear);
        text.Rectangle(x, t, x + ObjWidth, t + ObjHeight);
    }
}

void TImageObj::DrawImage(TCanvas& canvas, int x, int y) {
    if (!Document) return;
    TObject* picture = Document->ShowImages ? image_ : DefImage();
    if (!picture) return;
    // The document's timer steps only GIFs drawn since its last step.
    auto* gif = dynamic_cast<TGIFImage*>(picture);
    if (gif && !Document->Printing) {
        gif->Drawn = true;
        animation_.Drawn = true;
        gif->SetVisible(true);
        TGIFPageBackground background;
        background.Color = Document->Background;
        background.Image = Document->BackgroundBitmap;
        background.Mask = Document->BackgroundMask;
        background.ScrollY = Document->YOffset;
        if (Cell && Cell->HasBackground) {
            background.CellHasColor = true;
            background.CellColor = Cell->BackgroundColor;
        }
        gif->Draw(canvas, background, x, y, ImageWidth, ImageHeight);
        return;
    }
    TBitmap* mask = picture == ErrorImage() ? ErrorMask() : (picture == image_ ? mask_ : nullptr);
    // A picture that fails to paint is simply not shown.
    try {
        if (Document->Printing) {
            DrawPrinted(canvas, picture, mask, x, y);
            return;
        }
        auto* bitmap = dynamic_cast<TBitmap*>(picture);
        if (!bitmap) return;
        HDC dc = canvas.Handle();
        const bool placeholder = picture == DefImage() || picture == ErrorImage();
        if ((Transparent != 0 || picture == ErrorImage()) && mask) {
            const bool own = picture == ErrorImage();
            StretchDrawMasked(dc, *bitmap, *mask, x, y, own ? bitmap->Width() : ImageWidth,
                              own ? bitmap->Height() : ImageHeight);
        } else if (placeholder) {
            BitBlt(dc, x, y, bitmap->Width(), bitmap->Height(), bitmap->DC(), 0, 0, SRCCOPY);
        } else {
            const int previous = SetStretchBltMode(dc, COLORONCOLOR);
            StretchBlt(dc, x, y, ImageWidth, ImageHeight, bitmap->DC(), 0, 0, bitmap->Width(),
                       bitmap->Height(), SRCCOPY);
            SetStretchBltMode(dc, previous);
        }
    } catch (...) {
    }
}

// On paper the picture goes as a device-independent copy on the display
// palette, so that a printer draws it as the screen shows it.
void TImageObj::DrawPrinted(TCanvas& canvas, TObject* picture, TBitmap* mask, int x, int y) {
    TBitmap* bitmap = nullptr;
    if (auto* gif = dynamic_cast<TGIFImage*>(picture)) {
        bitmap = gif->GetFirstFrameBitmap();
        mask = gif->GetFirstFrameMask();
        if (mask) Transparent = 2;
    } else {
        bitmap = dynamic_cast<TBitmap*>(picture);
    }
    if (!bitmap || bitmap->Empty()) return;
    const bool placeholder = picture == DefImage() || picture == ErrorImage();
    const int w = placeholder ? bitmap->Width() : ImageWidth;
    const int h = placeholder ? bitmap->Height() : ImageHeight;
    std::unique_ptr<TBitmap> whitened;
    TBitmap* source = bitmap;
    if ((Transparent != 0 || picture == ErrorImage()) && mask && !mask->Empty()) {
        whitened = CopyBitmapToDisplay(*bitmap, *mask);
        source = whitened.get();
    }
    TDib dib(nullptr, *source);
    HDC dc = canvas.Handle();
    HPALETTE palette = DisplayPalette();
    HPALETTE previous = nullptr;
    if (palette) {
        previous = SelectPalette(dc, palette, false);
        RealizePalette(dc);
    }
    dib.DrawDIB(dc, x, y, w, h, SRCCOPY);
    if (palette) SelectPalette(dc, previous, false);
}

TBitmap* TImageObj::GetBitmap() {
    if (!image_ || image_ == ErrorImage()) return nullptr;
    if (TGIFImage* gif = Gif()) return gif->GetComposedBitmap();
    auto* bitmap = dynamic_cast<TBitmap*>(image_);
    if (!bitmap) return nullptr;
    if (!bitmapCopy_) {
        bitmapCopy_ = std::make_unique<TBitmap>();
        bitmapCopy_->Assign(*bitmap);
        if (HPALETTE palette = DisplayPalette()) bitmapCopy_->SetPalette(ClonePalette(palette));
    }
    return bitmapCopy_.get();
}

// ---- Hover and late pictures ---------------------------------------------------------

void TImageObj::SetHover(bool hover) {
    TGIFImage* gif = Gif();
    if (hover == Hover || !HoverOnly || !gif) return;
    if (hover) {
        // Two frames are a picture and its highlighted form.
        if (gif->FrameCount == 2) {
            gif->SetCurrentFrame(2);
        } else {
            gif->SetAnimate(true);
            JoinAnimation();
        }
    } else {
        gif->SetAnimate(false);
        gif->SetCurrentFrame(1);
        LeaveAnimation();
    }
    Hover = hover;
}

bool TImageObj::InsertImage(const std::string& name, bool& reformat) {
    // Only an image still showing the placeholder takes a late picture.
    reformat = false;
    if (!image_ || image_ != DefImage() || !Document) return false;
    // The cache already holds it; a name it does not know leaves the placeholder.
    auto transparency = static_cast<TTransparency>(Transparent);
    FetchedImage fetched = Document->FetchImage(name, transparency);
    if (!fetched.Image) return true;
    Transparent = transparency;
    image_ = nullptr;
    // The picture joins the image; a GIF joins the animation unless it animates only on hover.
    TakePicture(std::move(fetched.Image), std::move(fetched.Mask), fetched.FromCache,
                fetched.Counted, fetched.Key);
    if (TGIFImage* gif = Gif()) {
        if (HoverOnly) {
            gif->SetAnimate(false);
        } else {
            JoinAnimation();
            gif->SetAnimate(true);
            if (Document->AnimationTimer) Document->AnimationTimer->SetEnabled(true);
        }
    }
    // The size came from the placeholder.
    if (!SizeFixed) reformat = true;
    return true;
}
