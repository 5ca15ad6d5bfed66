#include "images/jpeg_decoder.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/graphics/gdi_bitmap.h"

namespace {

// Progressive files may hold any number of scans; past this many a file is
// taken as hostile rather than decoded for ever.
constexpr int MaxScans = 300;

// pub must stay the first member: libjpeg holds only its address, as cinfo->err, and the handlers
// cast that back to the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The library's default error exit ends the process; ours unwinds to the
// decode's setjmp instead.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (corrupt data, a premature end) go nowhere: the picture is kept.
void OutputMessage(j_common_ptr) {}

// libjpeg calls this while it works, also while it reads a multi-scan file ahead, so scan 301 can
// end the decode before a single row is delivered.
void Progress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > MaxScans) {
        auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(errors->message, sizeof errors->message, "JPEG file has too many scans");
        std::longjmp(errors->jump, 1);
    }
}

// Everything that must survive a longjmp lives in the caller's frame or in
// libjpeg's pools; nothing with a destructor is made between setjmp and the
// end of the decode.
bool DecodeWithLibjpeg(jpeg_decompress_struct& cinfo, ErrorManager& errors, const uint8_t* data,
                       size_t size, const TJpegRequest& request, TJpegOutput& output,
                       TJpegRowTarget rows, void* context) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&cinfo);
    jpeg_progress_mgr progress{};
    progress.progress_monitor = Progress;
    // jpeg_create_decompress clears the struct except for err and client_data, so the monitor can
    // only be attached after it.
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);

    // The header is enough for this test; jpeg_start_decompress, which allocates the working
    // buffers, has not run yet.
    if (cinfo.image_width > static_cast<unsigned>(MaxBitmapSide) ||
        cinfo.image_height > static_cast<unsigned>(MaxBitmapSide) ||
        int64_t(cinfo.image_width) * cinfo.image_height > MaxBitmapPixels) {
        std::snprintf(errors.message, sizeof errors.message, "JPEG image too large");
        return false;
    }
    output.Grayscale = cinfo.num_components == 1;
    if (output.Grayscale) {
        cinfo.out_color_space = JCS_GRAYSCALE;
        output.BytesPerPixel = 1;
    } else if (request.EightBit) {
        cinfo.out_color_space = JCS_RGB;
        cinfo.quantize_colors = TRUE;
        cinfo.dither_mode = JDITHER_FS;
        const std::vector<PALETTEENTRY>* palette = request.Palette;
        if (palette && !palette->empty()) {
            const int n = static_cast<int>(palette->size() < 256 ? palette->size() : 256);
            // A colour map set before jpeg_start_decompress is used as given instead of one being
            // chosen. It comes from the image pool, so jpeg_destroy_decompress frees it even after
            // a longjmp. Indexes are one byte, hence at most 256 entries.
            cinfo.colormap = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                        JPOOL_IMAGE, static_cast<JDIMENSION>(n), 3);
            for (int i = 0; i < n; ++i) {
                cinfo.colormap[0][i] = (*palette)[static_cast<size_t>(i)].peRed;
                cinfo.colormap[1][i] = (*palette)[static_cast<size_t>(i)].peGreen;
                cinfo.colormap[2][i] = (*palette)[static_cast<size_t>(i)].peBlue;
            }
            cinfo.actual_number_of_colors = n;
        } else {
            cinfo.desired_number_of_colors = 256;
        }
        output.BytesPerPixel = 1;
    } else {
        cinfo.out_color_space = JCS_EXT_BGR;
        output.BytesPerPixel = 3;
    }
    jpeg_start_decompress(&cinfo);
    output.Width = static_cast<int>(cinfo.output_width);
    output.Height = static_cast<int>(cinfo.output_height);
    if (cinfo.quantize_colors && cinfo.colormap) {
        output.Colormap.resize(static_cast<size_t>(cinfo.actual_number_of_colors));
        for (int i = 0; i < cinfo.actual_number_of_colors; ++i)
            output.Colormap[static_cast<size_t>(i)] =
                PALETTEENTRY{cinfo.colormap[0][i], cinfo.colormap[1][i], cinfo.colormap[2][i], 0};
    }
    // A height of 40 is asked for as 16, 16 and 8 rows. jpeg_read_scanlines may deliver fewer than
    // asked; output_scanline then sets where the next batch starts, so the callback can be asked
    // for the same row again.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW batch[16];
        const JDIMENSION y = cinfo.output_scanline;
        JDIMENSION count = cinfo.output_height - y;
        if (count > 16) count = 16;
        for (JDIMENSION i = 0; i < count; ++i) {
            batch[i] = rows(context, output, static_cast<int>(y + i));
            if (!batch[i]) {
                std::snprintf(errors.message, sizeof errors.message,
                              "No memory for the JPEG picture");
                return false;
            }
        }
        jpeg_read_scanlines(&cinfo, batch, count);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, const TJpegRequest& request, TJpegOutput& output,
                TJpegRowTarget rows, void* context, std::string& error) {
    output = TJpegOutput{};
    if (!data || size < 2) {
        error = "Not a JPEG file";
        return false;
    }
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = ErrorExit;
    errors.pub.output_message = OutputMessage;
    const bool ok = DecodeWithLibjpeg(cinfo, errors, data, size, request, output, rows, context);
    // Works from any point of failure: cinfo starts zeroed, and the call skips a memory manager
    // not yet created.
    jpeg_destroy_decompress(&cinfo);
    if (!ok) error = errors.message;
    return ok;
}
