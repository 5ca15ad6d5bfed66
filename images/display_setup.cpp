#include "display_setup.h"

#include "image_cache.h"
#include "platform/graphics/gdi.h"
#include "platform/system/resources.h"
#include "platform/windowing/application.h"
#include "platform/windowing/screen_cursors.h"

namespace {

std::unique_ptr<TDisplayGlobals>& State() {
    static std::unique_ptr<TDisplayGlobals> state;
    return state;
}

std::unique_ptr<TBitmap> BitmapResource(int id) {
    auto bitmap = std::make_unique<TBitmap>();
    // A missing resource leaves the bitmap empty, unreported.
    if (HBITMAP handle = LoadBitmap(HInstance, id)) bitmap->SetHandle(handle);
    return bitmap;
}

void RegisterCursor(int number, const TResourceName& name) {
    // A cursor that cannot be loaded leaves its number on the default cursor.
    if (Screen == nullptr) return;
    if (HCURSOR cursor = LoadCursor(HInstance, name)) Screen->SetCursors(number, cursor);
}

// The setup belongs to program start-up, before any window exists: the
// application object runs it when it is made, so the custom cursors are
// registered before the first viewer asks for them.
[[maybe_unused]] const bool setUpAtStartup =
    (TApplication::AddStartupProcedure(&InitDisplayGlobals), true);

}  // namespace

uint8_t DisplayDepthClass(int bitsTimesPlanes) {
    auto bits = static_cast<uint8_t>(bitsTimesPlanes);
    if (bits <= 4) return 4;
    if (bits <= 8) return 8;
    return 24;
}

std::unique_ptr<TPaletteHandle> BuildDisplayPalette(HDC dc) {
    // A palette of 256 entries, all from the system palette; 0..9 and
    // 246..255 keep the static colours.
    auto palette = std::make_unique<LOGPALETTE>();
    palette->palVersion = 0x300;
    palette->palNumEntries = 256;
    GetSystemPaletteEntries(dc, 0, 256, palette->palPalEntry);
    // The colour cube at 10..224, red fastest, white left out.
    static constexpr uint8_t Levels[6] = {55, 115, 165, 205, 235, 255};
    int index = 10;
    for (int b = 0; b < 6; ++b)
        for (int g = 0; g < 6; ++g)
            for (int r = 0; r < 6; ++r) {
                if (r == 5 && g == 5 && b == 5) continue;
                palette->palPalEntry[index++] = {Levels[r], Levels[g], Levels[b], 0};
            }
    // Greys at 225..245 that the cube's diagonal does not hold.
    for (int i = 1; i <= 24; ++i) {
        if (i == 7 || i == 15 || i == 21) continue;
        auto grey = static_cast<uint8_t>(5 * i + 130);
        palette->palPalEntry[index++] = {grey, grey, grey, 0};
    }
    return std::unique_ptr<TPaletteHandle>(CreatePalette(palette.get()));
}

std::unique_ptr<TPaletteHandle> ClonePalette(HPALETTE palette) {
    if (palette == nullptr) return nullptr;
    PALETTEENTRY entries[256];
    unsigned n = GetPaletteEntries(palette, 0, 256, entries);
    if (n == 0) return nullptr;
    return std::make_unique<TPaletteHandle>(std::vector<PALETTEENTRY>(entries, entries + n));
}

void InitDisplayGlobals() {
    FreeDisplayGlobals();
    auto state = std::make_unique<TDisplayGlobals>();
    // The screen's depth class and, on a palette screen, the palette;
    // the screen DC is released however those steps end.
    HDC dc = GetDC(nullptr);
    struct Release {
        HDC dc;
        ~Release() { ReleaseDC(nullptr, dc); }
    } release{dc};
    state->DisplayColorBits =
        DisplayDepthClass(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES));
    if (state->DisplayColorBits == 8) state->DisplayPalette = BuildDisplayPalette(dc);
    // The placeholder pictures.
    state->DefImageBitmap = BitmapResource(1002);
    state->ErrorImageBitmap = BitmapResource(1001);
    state->ErrorImageMask = BitmapResource(1005);
    // The link hand, the text beam and the three pan cursors.
    RegisterCursor(crLinkHand, 1003);
    RegisterCursor(crTextIBeam, 1006);
    RegisterCursor(crPanUpDown, "UPDOWNCURSOR");
    RegisterCursor(crPanUpOnly, "UPONLYCURSOR");
    RegisterCursor(crPanDownOnly, "DOWNONLYCURSOR");
    // The image cache exists from the start.
    ImageCache();
    // The stream a host answers to say that its picture comes later.
    state->DelayedImageStream = std::make_unique<TMemoryStream>();
    State() = std::move(state);
}

void FreeDisplayGlobals() {
    std::unique_ptr<TDisplayGlobals>& state = State();
    if (!state) return;
    state->DisplayPalette.reset();
    state->DefImageBitmap.reset();
    state->ErrorImageBitmap.reset();
    state->ErrorImageMask.reset();
    FreeImageCache();
    state->DelayedImageStream.reset();
    state.reset();
}

TDisplayGlobals& DisplayGlobals() {
    if (!State()) {
        // Before start-up (a tool that made no application object yet) the
        // first reader brings it about; after FreeDisplayGlobals (tests) the
        // setup runs again.
        TApplication::Initialize();
        if (!State()) InitDisplayGlobals();
    }
    return *State();
}

uint8_t DisplayColorBits() {
    return DisplayGlobals().DisplayColorBits;
}

HPALETTE DisplayPalette() {
    return DisplayGlobals().DisplayPalette.get();
}
