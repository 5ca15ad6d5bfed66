#pragma once

// The small test printer the printing tests share: 96 dpi, so a page pixel is
// a screen pixel; a printable area of 600 x pageHeight at (10, 10) on a sheet
// 20 pixels larger each way.

#include "platform/graphics/printer.h"

inline TTestPrinterSpec SmallTestPrinter(int pageHeight = 480) {
    TTestPrinterSpec s;
    s.DpiX = s.DpiY = 96;
    s.PaperWidth = 620;
    s.PaperHeight = pageHeight + 20;
    s.OffsetX = s.OffsetY = 10;
    s.PageWidth = 600;
    s.PageHeight = pageHeight;
    return s;
}
