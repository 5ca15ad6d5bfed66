#include "engine/text/font_runs.h"

#include "engine/document/section_list.h"
#include "engine/text/text_section.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/sysutils.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool PooledRuns = false;  // each run on its own, for the sanitizer to watch
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool PooledRuns = false;
#else
constexpr bool PooledRuns = true;
#endif
#else
constexpr bool PooledRuns = true;
#endif

// The runs' room: slabs of slots, the freed slots chained for reuse. The
// engine runs on one thread; every run is made and freed there.
class RunSlabs {
  public:
    void* Allocate() {
        ++live_;
        if (free_) {
            void* slot = free_;
            free_ = *static_cast<void**>(slot);
            return slot;
        }
        if (used_ == SlabSlots) {
            // A run is built in its slot, so the slab is not cleared first.
            slabs_.push_back(std::make_unique_for_overwrite<Slot[]>(SlabSlots));
            used_ = 0;
        }
        return &slabs_.back()[used_++];
    }
    void Release(void* slot) {
        *static_cast<void**>(slot) = free_;
        free_ = slot;
        // The last run gone, the slabs go too, but for the first one: the
        // next document's runs start in it without asking the heap again.
        if (--live_ == 0) {
            slabs_.resize(1);
            free_ = nullptr;
            used_ = 0;
        }
    }

  private:
    static constexpr size_t SlabSlots = 1024;
    struct alignas(TFontObj) Slot {
        std::byte bytes[sizeof(TFontObj)];
    };
    std::vector<std::unique_ptr<Slot[]>> slabs_;
    void* free_ = nullptr;
    size_t used_ = SlabSlots;
    size_t live_ = 0;
};

RunSlabs& Slabs() {
    static RunSlabs slabs;
    return slabs;
}

}  // namespace

void* TFontObj::operator new(size_t size) {
    if (!PooledRuns || size != sizeof(TFontObj)) return ::operator new(size);
    return Slabs().Allocate();
}

void TFontObj::operator delete(void* p, size_t size) {
    if (!p) return;
    if (!PooledRuns || size != sizeof(TFontObj))
        ::operator delete(p);
    else
        Slabs().Release(p);
}

TFontObj::TFontObj(TSection* section, int pos, std::unique_ptr<TMyFont> font)
    : Section(section), Pos(pos) {
    TheFont.Set(Document(), *font);
}

TFontObj::TFontObj(TSection* section, int pos, const TMyFont& font) : Section(section), Pos(pos) {
    TheFont.Set(Document(), font);
}

TFontObj::TFontObj(TSection* section, const TFontObj& source)
    : Section(section), SScript(source.SScript), Pos(source.Pos), TheFont(source.TheFont) {
    SetUrlTarget(source.UrlTarget.get());
}

TSectionList* TFontObj::Document() const {
    return Section ? Section->Owner : nullptr;
}

void TFontObj::SetUrlTarget(const TUrlTarget* link) {
    if (!link) {
        UrlTarget.reset();
        return;
    }
    if (!UrlTarget) UrlTarget = std::make_unique<TUrlTarget>();
    UrlTarget->Assign(link->Url, link->Target);
}

void TFontObj::SetFont(const TMyFont& font) {
    TFontHolder before = TheFont;
    TheFont.Set(Document(), font);
    FontChanged(std::move(before));
}

void TFontObj::FontChanged(TFontHolder before) {
    if (Section && TheFont.get() != before.get()) Section->RunFontChanged(*this, std::move(before));
}

TColor TFontObj::LinkColor(const TSectionList* document) const {
    if (Hover) return document->HoverColor;
    if (Visited) return document->VisitedColor;
    return document->HotSpotColor;
}

void TFontObj::ShowLinkState() {
    if (const TSectionList* document = Document()) {
        const TColor color = LinkColor(document) | PaletteRelativeFlag;
        EditFont([color](TMyFont& f) { f.SetColor(color); });
    }
}

void TFontObj::SetVisited(bool value) {
    if (Visited == value) return;
    Visited = value;
    ShowLinkState();
}

void TFontObj::SetHover(bool value) {
    if (Hover == value) return;
    Hover = value;
    ShowLinkState();
}

void TFontObj::RefreshFont() {
    const TSectionList* document = Document();
    if (!document) return;
    // A visited (or hovered) link keeps showing so after the defaults change.
    const TColor color = GetUrl().empty() ? document->FontColor : LinkColor(document);
    EditFont([document, color](TMyFont& f) { f.ApplyDocument(document, color); });
}

TFontList::TFontList(TSection* section, const TFontList& source, std::unique_ptr<Rest> rest)
    : rest_(std::move(rest)), first_(section, source.first_) {
    if (source.Count() == 1) return;
    if (!rest_) rest_ = std::make_unique<Rest>();
    Reserve(source.Count());
    for (int i = 1; i < source.Count(); ++i)
        rest_->Runs.push_back(std::make_unique<TFontObj>(section, *source.Run(i)));
}

void TFontList::IndexError(int index) {
    throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

int TFontList::Add(std::unique_ptr<TFontObj> run) {
    if (!rest_) rest_ = std::make_unique<Rest>();
    rest_->Runs.push_back(std::move(run));
    return Count() - 1;
}

void TFontList::Reserve(int count) {
    if (rest_ && count > 1) rest_->Runs.reserve(static_cast<size_t>(count - 1));
}

void TFontList::SetExtra(std::unique_ptr<Rest> rest) {
    // Later runs already made stay in the list's new room.
    if (rest_) rest->Runs = std::move(rest_->Runs);
    rest_ = std::move(rest);
}

void TFontList::RefreshFonts() {
    for (int i = 0; i < Count(); ++i) Run(i)->RefreshFont();
}

int TFontList::FirstAtOrAfter(int pos) const {
    // The runs are in ascending Pos order: a long block with many runs is
    // asked for every line and every piece of text.
    if (first_.Pos >= pos) return 0;
    if (!rest_) return 1;
    const std::vector<std::unique_ptr<TFontObj>>& runs = rest_->Runs;
    size_t lo = 0;
    size_t hi = runs.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (runs[mid]->Pos < pos)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 1 + static_cast<int>(lo);
}

TFontObj* TFontList::RunAt(int pos, int& index) const {
    const int n = Count();
    const int i = FirstAtOrAfter(pos);
    if (i < n) {
        index = (Run(i)->Pos > pos && i > 0) ? i - 1 : i;
        return Run(index);
    }
    index = n - 1;
    return Run(index);
}

const TMyFont* TFontList::FontAt(int pos, int& overhang) const {
    int index;
    TFontObj* run = RunAt(pos, index);
    overhang = run->Overhang();
    return run->TheFont.get();
}

int TFontList::CharsToNextRun(int pos, int leng) const {
    const int n = Count();
    const int i = FirstAtOrAfter(pos);
    if (i < n) {
        int next = i;
        if (Run(i)->Pos == pos) ++next;
        return next < n ? Run(next)->Pos - pos : leng - pos;
    }
    return leng - pos;
}
