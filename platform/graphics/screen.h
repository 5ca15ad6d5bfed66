#pragma once

// The virtual screen the program draws for. Its colour depth is 24 bits
// unless set otherwise: the environment variable LEXIKON_SCREEN_DEPTH (1, 4, 8,
// 16, 24 or 32) is read at first use, and SetScreenColorDepth changes it (tests
// run the monochrome and palette paths this way). GetDeviceCaps of a screen DC
// and of screen-compatible bitmaps answers it.
int ScreenColorDepth();
void SetScreenColorDepth(int bits);
// Back to the start value (the environment's, else 24).
void ResetScreenColorDepth();

// Screen size in pixels for HORZRES/VERTRES of a screen DC: the primary
// screen's when there is one, 1024 x 768 headless.
int ScreenWidth();
int ScreenHeight();

// Fonts, the clipboard and every drawing need a GUI application object. The
// program makes its own at start; this makes one (headless when there is no
// display) for tests and tools when none exists yet. Cheap after the first call.
void EnsureGuiApplication();

// The toolkit's application object, made once, able to hold windows (headless
// without a display). EnsureGuiApplication calls the maker the windowing layer
// sets when it starts (its start-up procedures run there too), else this.
void MakeToolkitApplication();
void SetGuiApplicationMaker(void (*maker)());
