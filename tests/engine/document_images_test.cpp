// The document's images by name: the order of the sources, images that
// arrive later, GIF kinds, shared cache entries, the background, and the
// cache uses every holder takes and gives back.

#include <cstdio>
#include <filesystem>

#include "image_fixture.h"
#include "images/gif_builder.h"
#include "test_temp.h"

using namespace docimg;
using DocumentImages = ImageFixture;

namespace {

// The events the case assigns on the document. With None both stay unset, and the fetch treats the
// name as a file path.
enum class Host { None, Bitmap, Image, Both };
// What the assigned event answers. Nothing, PictureWithColor, Delayed and File prepare no stream
// in the test's switch. The bitmap event builds its own picture, and Delayed uses a stream the
// display globals own.
enum class Answer {
    Picture,           // a bitmap from the bitmap event, BMP data from the image event
    PictureWithColor,  // a bitmap and its transparent colour
    Nothing,           // nil
    Delayed,           // the image-pending stream
    EmptyStream,
    OneFrameGif,  // a transparent single-frame GIF
    AnimatedGif,
    File  // no event: the name is a file
};
enum class Kind { None, Bitmap, Gif };

// One fetch: the fields down to `ask` set the scene, and the rest are the results expected. The
// rows initialise the fields by position, so a new field has to be added to each row at the same
// place.
struct FetchCase {
    const char* label;
    // True puts an entry without a mask under the name before the fetch, with no use counted.
    bool cached;
    Host host;
    Answer answer;
    std::string name;
    // Passed to FetchImage by reference. The same variable is compared with `out` afterwards,
    // since the fetch may change it: a GIF with a transparent colour turns trNone into trColor.
    TTransparency ask;
    // What the fetch delivers.
    Kind kind;
    bool fromCache;
    // Set only when the host answered with the image-pending stream. An empty or nil stream also
    // delivers no picture, but nothing is to be waited for.
    bool pending;
    int bitmapCalls;
    int imageCalls;
    TTransparency out;
    bool mask;
    // The cache entry's uses afterwards; -1 when nothing is cached.
    int uses;
};

// These paths must stay above the table. Objects at namespace scope are initialised in the order
// of their definition, and the table copies the strings into its `name` fields.
const std::string Bmp = TestImage("bmp/rgb24.bmp");
const std::string TransGif = TestImage("gif/sample_1_trans.gif");
const std::string FireGif = TestImage("gif/fire.gif");

const FetchCase FetchCases[] = {
    // A cached name asks nobody, whatever the host offers.
    {"HitAsksNoHost", true, Host::Both, Answer::Picture, "pic.bmp", trNone, Kind::Bitmap, true,
     false, 0, 0, trNone, false, 1},
    {"HitWithoutEvents", true, Host::None, Answer::File, "pic.bmp", trNone, Kind::Bitmap, true,
     false, 0, 0, trNone, false, 1},
    {"HitMakesTheCornerMaskAskedFor", true, Host::None, Answer::File, "pic.bmp", trCornerPixel,
     Kind::Bitmap, true, false, 0, 0, trCornerPixel, true, 1},
    // The bitmap event comes first and is the only one asked when assigned.
    {"BitmapEvent", false, Host::Bitmap, Answer::Picture, "pic.bmp", trNone, Kind::Bitmap, false,
     false, 1, 0, trNone, false, 1},
    {"BitmapEventWithColour", false, Host::Bitmap, Answer::PictureWithColor, "pic.bmp", trNone,
     Kind::Bitmap, false, false, 1, 0, trColor, true, 1},
    {"BitmapEventCornerMask", false, Host::Bitmap, Answer::Picture, "pic.bmp", trCornerPixel,
     Kind::Bitmap, false, false, 1, 0, trCornerPixel, true, 1},
    {"BitmapEventNothing", false, Host::Bitmap, Answer::Nothing, "pic.bmp", trNone, Kind::None,
     false, false, 1, 0, trNone, false, -1},
    {"BothEventsBitmapWins", false, Host::Both, Answer::Picture, "pic.bmp", trNone, Kind::Bitmap,
     false, false, 1, 0, trNone, false, 1},
    {"BothEventsNothingStops", false, Host::Both, Answer::Nothing, "pic.bmp", trNone, Kind::None,
     false, false, 1, 0, trNone, false, -1},
    // The image event.
    {"ImageEventData", false, Host::Image, Answer::Picture, "pic.bmp", trNone, Kind::Bitmap, false,
     false, 0, 1, trNone, false, 1},
    {"ImageEventDelayed", false, Host::Image, Answer::Delayed, "pic.bmp", trNone, Kind::None, false,
     true, 0, 1, trNone, false, -1},
    {"ImageEventEmptyStream", false, Host::Image, Answer::EmptyStream, "pic.bmp", trNone,
     Kind::None, false, false, 0, 1, trNone, false, -1},
    {"ImageEventNoStream", false, Host::Image, Answer::Nothing, "pic.bmp", trNone, Kind::None,
     false, false, 0, 1, trNone, false, -1},
    {"ImageEventOneFrameGifIsABitmap", false, Host::Image, Answer::OneFrameGif, "pic.gif", trNone,
     Kind::Bitmap, false, false, 0, 1, trColor, true, 1},
    {"ImageEventAnimatedGifStaysAGif", false, Host::Image, Answer::AnimatedGif, "pic.gif", trNone,
     Kind::Gif, false, false, 0, 1, trNone, false, 1},
    // No event: files.
    {"FileBmp", false, Host::None, Answer::File, Bmp, trNone, Kind::Bitmap, false, false, 0, 0,
     trNone, false, 1},
    {"FileOneFrameGif", false, Host::None, Answer::File, TransGif, trNone, Kind::Bitmap, false,
     false, 0, 0, trColor, true, 1},
    {"FileAnimatedGif", false, Host::None, Answer::File, FireGif, trNone, Kind::Gif, false, false,
     0, 0, trNone, false, 1},
    {"FileMissing", false, Host::None, Answer::File, "/nonexistent/pic.bmp", trNone, Kind::None,
     false, false, 0, 0, trNone, false, -1},
};

class DocumentFetch : public ImageFixture, public ::testing::WithParamInterface<FetchCase> {};

}  // namespace

// Prepares the cache and the stream, assigns the events the row names, fetches once and compares
// both the result and the traces left behind: the calls counted, the transparency written back and
// the uses of the cache entry.
TEST_P(DocumentFetch, FollowsTheOrderOfSources) {
    const FetchCase& c = GetParam();
    if (c.cached) {
        std::unique_ptr<TBitmapItem> item =
            std::make_unique<TBitmapItem>(SolidBitmap(8, 8, clLime), nullptr, trNone);
        ASSERT_GE(ImageCache().AddObject(ImageCacheKey(c.name), item), 0);
        // Adding an entry counts as one use. Taking it back leaves 0, so the 1 expected after a
        // hit is the use taken by the fetch itself.
        ImageCache().DecUsage(ImageCacheKey(c.name));
    }
    int bitmapCalls = 0, imageCalls = 0;
    // Declared outside the event because the event hands out a bare pointer. The test stays the
    // owner, and the data must live until FetchImage has returned.
    std::unique_ptr<TMemoryStream> stream;
    switch (c.answer) {
        case Answer::Picture:
            stream = StreamOf(FileBytes(Bmp));
            break;
        case Answer::EmptyStream:
            stream = StreamOf({});
            break;
        case Answer::OneFrameGif:
            stream = StreamOf(FileBytes(TransGif));
            break;
        case Answer::AnimatedGif:
            stream = StreamOf(FileBytes(FireGif));
            break;
        // The stream stays null here, which is the nil answer of the image event in the row
        // ImageEventNoStream.
        default:
            break;
    }
    if (c.host == Host::Bitmap || c.host == Host::Both)
        doc.OnBitmapRequest = [&](TObject* sender, const std::string& src, TBitmap*& bitmap,
                                  TColor& color) {
            EXPECT_EQ(sender, &viewer);
            EXPECT_EQ(src, c.name);
            ++bitmapCalls;
            // Returning without touching `bitmap` is how the event says it has no picture. The
            // fetch then ends: with both events assigned, the image event is still not asked.
            if (c.answer == Answer::Nothing) return;
            // The event gives the bitmap away: release leaves no owner on this side, so the
            // document has to free it or pass it on.
            bitmap = SolidBitmap(12, 6, clRed).release();
            // Naming a colour is enough to make the picture transparent: the row asks with trNone
            // and expects trColor and a mask.
            if (c.answer == Answer::PictureWithColor) color = clRed;
        };
    if (c.host == Host::Image || c.host == Host::Both)
        doc.OnImageRequest = [&](TObject* sender, const std::string& src, TMemoryStream*& s) {
            EXPECT_EQ(sender, &viewer);
            EXPECT_EQ(src, c.name);
            ++imageCalls;
            // The pending answer is the one stream object held by the display globals, not a copy
            // of it and not a stream with special contents.
            s = c.answer == Answer::Delayed ? DisplayGlobals().DelayedImageStream.get()
                                            : stream.get();
        };
    TTransparency transparency = c.ask;
    FetchedImage fetched = doc.FetchImage(c.name, transparency);
    // The class of the picture matters, not just its presence. A GIF with a single frame comes out
    // as a TBitmap, and only an animated one stays a TGIFImage.
    switch (c.kind) {
        case Kind::None:
            EXPECT_EQ(fetched.Image, nullptr);
            break;
        case Kind::Bitmap:
            EXPECT_NE(dynamic_cast<TBitmap*>(fetched.Image.get()), nullptr);
            break;
        case Kind::Gif:
            EXPECT_NE(dynamic_cast<TGIFImage*>(fetched.Image.get()), nullptr);
            break;
    }
    EXPECT_EQ(fetched.FromCache, c.fromCache);
    EXPECT_EQ(fetched.Pending, c.pending);
    EXPECT_EQ(bitmapCalls, c.bitmapCalls);
    EXPECT_EQ(imageCalls, c.imageCalls);
    EXPECT_EQ(transparency, c.out);
    EXPECT_EQ(fetched.Mask != nullptr, c.mask);
    EXPECT_EQ(CacheUses(c.name), c.uses);
    // `Counted` tells the caller whether it has a use to give back. With `uses` at -1 there is no
    // entry, so it has to be false.
    EXPECT_EQ(fetched.Counted, c.uses > 0);
}

// The label becomes the last part of the test's name, so labels must be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, DocumentFetch, ::testing::ValuesIn(FetchCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The host would answer with a 4 by 4 bitmap if it were asked, so the null picture and the empty
// request list show that the fetch stops at the name.
TEST_F(DocumentImages, AnEmptyNameFetchesNothingAndAsksNobody) {
    ServeBitmaps(4, 4);
    TTransparency transparency = trNone;
    EXPECT_EQ(doc.FetchImage("", transparency).Image, nullptr);
    EXPECT_TRUE(requested.empty());
}

// The same data under its own name gives trColor and a mask in the table's row FileOneFrameGif.
// Here trNone and no mask come back, so for files the extension picks the loader, not the first
// bytes.
TEST_F(DocumentImages, GifDataInAFileNamedBmpGoesToTheBitmapLoader) {
    // Through the GIF path the transparent colour would give a mask.
    const std::string path = UniqueTempPath("docimg_gif_as.bmp");
    std::filesystem::copy_file(TransGif, path, std::filesystem::copy_options::overwrite_existing);
    TTransparency transparency = trNone;
    FetchedImage fetched = doc.FetchImage(path, transparency);
    // The picture is decoded by now, so the temporary file can go before the checks.
    std::filesystem::remove(path);
    EXPECT_NE(dynamic_cast<TBitmap*>(fetched.Image.get()), nullptr);
    EXPECT_EQ(transparency, trNone);
    EXPECT_EQ(fetched.Mask, nullptr);
}

// Both names become the key PIC.GIF once the blanks are trimmed and the letters raised. The second
// fetch therefore gets the same bitmap without a request, and each of the two takes its own use.
TEST_F(DocumentImages, NamesDifferingInCaseOrBlanksShareOneCacheEntry) {
    ServeBitmaps(5, 5);
    TTransparency t1 = trNone, t2 = trNone;
    FetchedImage first = doc.FetchImage("pic.gif", t1);
    FetchedImage second = doc.FetchImage("  PIC.GIF \t", t2);
    EXPECT_EQ(requested.size(), 1u);
    EXPECT_EQ(ImageCache().Count(), 1);
    EXPECT_EQ(first.Image, second.Image);
    EXPECT_TRUE(second.FromCache);
    EXPECT_EQ(CacheUses("pic.gif"), 2);
}

// ---- Images that arrive later ---------------------------------------------------------

TEST_F(DocumentImages, ALateImageServesEveryWaiterAndReformatsOnlyForProvisionalSizes) {
    // Every request now ends as pending, so the images below get no picture from their first
    // FetchAndSize and join the waiting list.
    DelayImages();
    auto unsized = std::make_unique<TImageObj>(0, Attrs({{AttrSrc, 0, " late.bmp"}}).get());
    // With both width and height given, the space for this image is known before its data arrives.
    // The unsized one has to be laid out with a provisional size.
    auto sized = std::make_unique<TImageObj>(
        1,
        Attrs({{AttrSrc, 0, "LATE.BMP  "}, {AttrWidth, 40, "40"}, {AttrHeight, 30, "30"}}).get());
    auto run = Run();
    unsized->FetchAndSize(&doc, measure.Canvas(), run.get(), 500);
    sized->FetchAndSize(&doc, measure.Canvas(), run.get(), 500);
    // The second waiter finds the name waiting and asks the host no more.
    EXPECT_EQ(requested.size(), 1u);
    ASSERT_EQ(doc.MissingImages.Count(), 2);
    // Waiting names are kept as the cache key, so blanks and case do not
    // keep a waiter from being served.
    EXPECT_EQ(doc.MissingImages.Strings(0), "LATE.BMP");
    EXPECT_EQ(doc.MissingImages.Strings(1), "LATE.BMP");
    EXPECT_TRUE(unsized->IsPlaceholder());
    EXPECT_TRUE(sized->SizeFixed);

    // Nobody waits for this one: its data is not even decoded into the cache.
    bool reformat = true;
    auto other = StreamOf(FileBytes(Bmp));
    doc.InsertImage("other.bmp", other.get(), reformat);
    // The flag starts as true, so this also shows that InsertImage writes it on every path checked
    // here instead of only raising it.
    EXPECT_FALSE(reformat);
    EXPECT_EQ(ImageCache().Count(), 0);

    auto data = StreamOf(FileBytes(Bmp));
    // The third spelling of the name meets the same key. One call serves both waiters, and the
    // unsized one alone is the reason for a new layout.
    doc.InsertImage("Late.bmp", data.get(), reformat);
    EXPECT_TRUE(reformat);
    EXPECT_EQ(doc.MissingImages.Count(), 0);
    ASSERT_NE(dynamic_cast<TBitmap*>(unsized->Image()), nullptr);
    EXPECT_FALSE(unsized->IsPlaceholder());
    EXPECT_EQ(unsized->Image(), sized->Image());
    // One use for each waiter, none left over for the insertion itself.
    EXPECT_EQ(CacheUses("late.bmp"), 2);
    // The new layout calls this again. It finds the picture already there and replaces the
    // provisional size by the bitmap's own 127 by 64, while the sized image keeps its 40.
    unsized->FetchAndSize(&doc, measure.Canvas(), run.get(), 500);
    EXPECT_EQ(unsized->ImageWidth, 127);
    EXPECT_EQ(unsized->ImageHeight, 64);
    EXPECT_EQ(sized->ImageWidth, 40);
    // Each image gives back one use as it is freed, 2 to 1 to 0. The entry itself stays in the
    // cache, otherwise CacheUses would report -1.
    unsized.reset();
    sized.reset();
    EXPECT_EQ(CacheUses("late.bmp"), 0);
}

// The flag is passed in as true and has to come back false: the 40 by 30 box was settled before
// the data came, so only a repaint is due.
TEST_F(DocumentImages, ALateImageForFixedSizesOnlyNeedsNoNewLayout) {
    DelayImages();
    auto sized = std::make_unique<TImageObj>(
        0, Attrs({{AttrSrc, 0, "late.gif"}, {AttrWidth, 40, "40"}, {AttrHeight, 30, "30"}}).get());
    auto run = Run();
    sized->FetchAndSize(&doc, measure.Canvas(), run.get(), 500);
    bool reformat = true;
    auto data = StreamOf(FileBytes(FireGif));
    doc.InsertImage("late.gif", data.get(), reformat);
    EXPECT_FALSE(reformat);
    // An animated GIF arrives as a GIF and joins the animation.
    ASSERT_NE(sized->Gif(), nullptr);
    ASSERT_EQ(doc.GIFs.size(), 1u);
    // The list holds the same animation object the image reports, so the timer's steps reach the
    // picture being shown.
    EXPECT_EQ(doc.GIFs[0], sized->Animation());
    EXPECT_TRUE(sized->Gif()->Animate);
}

// Sixty-four letters are no picture in any format. The name stays on the waiting list, so a second
// delivery can still find its waiter.
TEST_F(DocumentImages, LateDataThatDoesNotDecodeLeavesTheWaitersWaiting) {
    DelayImages();
    auto image = std::make_unique<TImageObj>(0, Attrs({{AttrSrc, 0, "late.bmp"}}).get());
    auto run = Run();
    image->FetchAndSize(&doc, measure.Canvas(), run.get(), 500);
    bool reformat = true;
    auto junk = StreamOf(std::vector<uint8_t>(64, 'x'));
    doc.InsertImage("late.bmp", junk.get(), reformat);
    EXPECT_FALSE(reformat);
    EXPECT_EQ(doc.MissingImages.Count(), 1);
    EXPECT_TRUE(image->IsPlaceholder());
}

// The waiting list holds bare pointers to the image objects. An entry left behind by a freed image
// would be followed by the next InsertImage for that name.
TEST_F(DocumentImages, AWaiterFreedBeforeItsImageArrivesLeavesTheWaitingList) {
    DelayImages();
    auto image = std::make_unique<TImageObj>(0, Attrs({{AttrSrc, 0, "late.bmp"}}).get());
    auto run = Run();
    image->FetchAndSize(&doc, measure.Canvas(), run.get(), 500);
    image.reset();
    EXPECT_EQ(doc.MissingImages.Count(), 0);
}

// ---- Cache uses -----------------------------------------------------------------------

TEST_F(DocumentImages, AFailedImageDoesNotReleaseAnEntryAnotherDocumentDraws) {
    // An event that is assigned but sets no bitmap ends the fetch, so the image falls back to the
    // placeholder and takes no cache use.
    doc.OnBitmapRequest = [](TObject*, const std::string&, TBitmap*&, TColor&) {};
    auto failed = std::make_unique<TImageObj>(0, Attrs({{AttrSrc, 0, "shared.bmp"}}).get());
    auto run = Run();
    failed->FetchAndSize(&doc, measure.Canvas(), run.get(), 500);
    ASSERT_TRUE(failed->IsPlaceholder());
    EXPECT_FALSE(failed->HoldsCacheUse());

    // A second document draws from the same cache, which belongs to no single document. The uses
    // therefore have to balance across documents.
    TSectionList other(&viewer, nullptr);
    other.ShowImages = true;
    other.OnBitmapRequest = [](TObject*, const std::string&, TBitmap*& bitmap, TColor&) {
        bitmap = SolidBitmap(4, 4, clRed).release();
    };
    auto drawn = std::make_unique<TImageObj>(0, Attrs({{AttrSrc, 0, "shared.bmp"}}).get());
    drawn->FetchAndSize(&other, measure.Canvas(), run.get(), 500);
    ASSERT_EQ(CacheUses("shared.bmp"), 1);
    // The failed image never took a use, so freeing it must not give one back. If it did, the
    // count would fall from 1 to 0 and the purge below would drop an entry that is still drawn.
    failed.reset();
    EXPECT_EQ(CacheUses("shared.bmp"), 1);
    ImageCache().PurgeUnused();
    EXPECT_EQ(CacheUses("shared.bmp"), 1);
    drawn.reset();
    EXPECT_EQ(CacheUses("shared.bmp"), 0);
}

namespace {
// A bitmap that counts its own destruction in the caller's variable, which has to outlive it. A
// count of 2 would mean a double free, a count of 0 a leak.
struct CountedBitmap : TBitmap {
    CountedBitmap(int w, int h, int& freed) : TBitmap(w, h), freed_(freed) {}
    ~CountedBitmap() override { ++freed_; }
    int& freed_;
};
}  // namespace

TEST_F(DocumentImages, AnImageTheCacheRefusesIsFreedOnceAndReleasesNoUse) {
    // The host caches the name itself while it answers, so the document's
    // own add is refused.
    int freed = 0;
    doc.OnBitmapRequest = [&](TObject*, const std::string& src, TBitmap*& bitmap, TColor&) {
        auto item = std::make_unique<TBitmapItem>(SolidBitmap(2, 2, clLime), nullptr, trNone);
        ImageCache().AddObject(ImageCacheKey(src), item);
        bitmap = new CountedBitmap(6, 6, freed);
    };
    auto image = std::make_unique<TImageObj>(0, Attrs({{AttrSrc, 0, "race.bmp"}}).get());
    auto run = Run();
    image->FetchAndSize(&doc, measure.Canvas(), run.get(), 500);
    // The image shows the refused 6 by 6 bitmap, not the host's 2 by 2 one, so a refused add
    // leaves the picture usable by the one who fetched it.
    ASSERT_NE(dynamic_cast<CountedBitmap*>(image->Image()), nullptr);
    // Without a use of its own, the image must not lower the count of the host's entry when it is
    // freed.
    EXPECT_FALSE(image->HoldsCacheUse());
    EXPECT_EQ(image->ImageWidth, 6);
    EXPECT_EQ(freed, 0);
    image.reset();
    EXPECT_EQ(freed, 1);
    // The host's own entry keeps its use.
    EXPECT_EQ(CacheUses("race.bmp"), 1);
}

TEST_F(DocumentImages, APurgedEntryStaysDrawableForItsHolders) {
    ServeBitmaps(9, 9);
    auto image = std::make_unique<TImageObj>(0, Attrs({{AttrSrc, 0, "p.bmp"}}).get());
    auto run = Run();
    image->FetchAndSize(&doc, measure.Canvas(), run.get(), 500);
    // Emptying the cache drops its entry while the image still shows the bitmap. The picture has
    // to be owned jointly, or the read of its width below would touch freed memory.
    FreeImageCache();
    auto* bitmap = dynamic_cast<TBitmap*>(image->Image());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 9);
}

// ---- Background -----------------------------------------------------------------------

TEST_F(DocumentImages, TheBackgroundIsFetchedOnceAndReleasedByClear) {
    ServeBitmaps(16, 16, clYellow);
    // Setting the name asks nobody yet. The fetch happens in the first GetBackgroundBitmap, and
    // BackgroundLoaded keeps the second call from asking again.
    doc.SetBackgroundImageName("bg.bmp");
    TBitmap* bitmap = doc.GetBackgroundBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Pixel(0, 0), clYellow);
    EXPECT_TRUE(doc.BackgroundLoaded);
    EXPECT_EQ(doc.GetBackgroundBitmap(), bitmap);
    EXPECT_EQ(requested.size(), 1u);
    EXPECT_EQ(CacheUses("bg.bmp"), 1);
    doc.Clear();
    EXPECT_EQ(doc.BackgroundBitmap, nullptr);
    EXPECT_EQ(CacheUses("bg.bmp"), 0);
    // A second Clear has no use left to give back.
    ImageCache().IncUsage("BG.BMP");
    // The use added by hand stands for another holder. A Clear that gave back a use it no longer
    // has would take the count from 1 to 0.
    doc.Clear();
    EXPECT_EQ(CacheUses("bg.bmp"), 1);
}

TEST_F(DocumentImages, TheBackgroundNameIsExpandedByTheHostOrTheViewer) {
    doc.ExpandName = [](const std::string& name) { return TestImage("bmp/") + name; };
    doc.SetBackgroundImageName("rgb24.bmp");
    ASSERT_NE(doc.GetBackgroundBitmap(), nullptr);
    // The expanded path replaces the name that was set.
    EXPECT_EQ(doc.BackgroundName, Bmp);
    doc.Clear();

    ServeBitmaps(3, 3);
    // ExpandName was assigned above and is not unset by the test, yet the request carries the
    // host's result, so this event takes precedence.
    doc.OnExpandName = [](TObject*, const std::string& src, std::string& result) {
        result = "http://host/" + src;
    };
    doc.SetBackgroundImageName("b.bmp");
    ASSERT_NE(doc.GetBackgroundBitmap(), nullptr);
    ASSERT_EQ(requested.size(), 1u);
    EXPECT_EQ(requested[0], "http://host/b.bmp");
}

// A background has to be a TBitmap. The GIF stays cached with 0 uses because the fetch's use is
// given back at once, and the loaded flag keeps each paint from trying again.
TEST_F(DocumentImages, AnAnimatedGifGivesNoBackgroundAndHoldsNoUse) {
    doc.SetBackgroundImageName(FireGif);
    EXPECT_EQ(doc.GetBackgroundBitmap(), nullptr);
    EXPECT_TRUE(doc.BackgroundLoaded);
    EXPECT_EQ(CacheUses(FireGif), 0);
}

TEST_F(DocumentImages, ALateBackgroundIsFetchedAgainFromTheCache) {
    DelayImages();
    doc.SetBackgroundImageName(" bg.bmp");
    EXPECT_EQ(doc.GetBackgroundBitmap(), nullptr);
    ASSERT_EQ(doc.MissingImages.Count(), 1);
    // For a background the waiter is the document itself, where image objects put their own
    // pointer.
    EXPECT_EQ(doc.MissingImages.Objects(0), static_cast<TObject*>(&doc));
    bool reformat = true;
    auto data = StreamOf(FileBytes(Bmp));
    doc.InsertImage("BG.BMP", data.get(), reformat);
    EXPECT_FALSE(reformat);
    // InsertImage only clears the flag. The next GetBackgroundBitmap then fetches by name and
    // finds the decoded picture in the cache, so the request count stays at 1. No new layout is
    // needed, as a background takes up no room.
    EXPECT_FALSE(doc.BackgroundLoaded);
    TBitmap* bitmap = doc.GetBackgroundBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 127);
    EXPECT_EQ(requested.size(), 1u);
}

// With Printing set the flag stays true when the data arrives, so the later call returns null
// instead of fetching: a background missing at the first request stays missing for the whole
// print.
TEST_F(DocumentImages, APrintCopyDoesNotRefetchALateBackground) {
    DelayImages();
    doc.Printing = true;
    doc.SetBackgroundImageName("bg.bmp");
    doc.GetBackgroundBitmap();
    bool reformat = false;
    auto data = StreamOf(FileBytes(Bmp));
    doc.InsertImage("bg.bmp", data.get(), reformat);
    EXPECT_TRUE(doc.BackgroundLoaded);
    EXPECT_EQ(doc.GetBackgroundBitmap(), nullptr);
}

// On a file system that tells letter cases apart, opening PAL.BMP directly would fail. The picture
// comes back because the fetch also accepts a name that differs in case only.
TEST_F(DocumentImages, AFileNamedInAnotherLetterCaseIsFound) {
    const std::filesystem::path folder = UniqueTempPath("docimg_case");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(Bmp, folder / "pal.bmp",
                               std::filesystem::copy_options::overwrite_existing);
    TTransparency transparency = trNone;
    FetchedImage fetched = doc.FetchImage((folder / "PAL.BMP").string(), transparency);
    std::filesystem::remove_all(folder);
    EXPECT_NE(dynamic_cast<TBitmap*>(fetched.Image.get()), nullptr);
}
