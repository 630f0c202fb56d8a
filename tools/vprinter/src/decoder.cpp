#include "vprinter/decoder.h"

#include <algorithm>

#include "command_parser.h"

namespace vprinter {
namespace {

// Text and ignored control bytes are merged with the event before them when contiguous,
// so that a run split across reads still makes one event.
bool Mergeable(Op op) { return op == Op::Text || op == Op::ControlBytes; }

void MergeLast(std::vector<Event>& events) {
    if (events.size() < 2) return;
    Event& last = events.back();
    Event& before = events[events.size() - 2];
    if (!Mergeable(last.op) || before.op != last.op || before.offset + before.length != last.offset) return;
    before.length += last.length;
    before.data.insert(before.data.end(), last.data.begin(), last.data.end());
    events.pop_back();
}

}  // namespace

void Event::addNote(const std::string& text) {
    if (text.empty()) return;
    if (!note.empty()) note += "; ";
    note += text;
}

Decoder::Decoder(StatusHandler onStatus) : onStatus_(std::move(onStatus)) {}

void Decoder::feed(const std::uint8_t* data, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
        if (pending_.empty()) {
            run(data + i, size - i);
            return;
        }
        const std::size_t take = std::min(need_ - pending_.size(), size - i);
        pending_.insert(pending_.end(), data + i, data + i + take);
        i += take;
        if (pending_.size() < need_) return;
        std::vector<std::uint8_t> command;
        command.swap(pending_);
        run(command.data(), command.size());
    }
}

void Decoder::run(const std::uint8_t* b, std::size_t n) {
    std::size_t pos = 0;
    while (pos < n) {
        if (skipLeft_ > 0) {
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(skipLeft_, n - pos));
            skipLeft_ -= take;
            pos += take;
            offset_ += take;
            if (skipLeft_ == 0) {
                skipEvent_.length = offset_ - skipEvent_.offset;
                events_.push_back(std::move(skipEvent_));
                skipEvent_ = Event{};
            }
            continue;
        }
        if (b[pos] >= 0x20) {
            std::size_t end = pos;
            while (end < n && b[end] >= 0x20) ++end;
            Event e;
            e.offset = offset_;
            e.length = end - pos;
            e.op = Op::Text;
            e.command = "text";
            e.data.assign(b + pos, b + end);
            events_.push_back(std::move(e));
            MergeLast(events_);
            offset_ += end - pos;
            pos = end;
            continue;
        }
        const std::size_t before = events_.size();
        const detail::Step step = detail::ParseCommand(b + pos, n - pos, offset_, events_, skipEvent_);
        if (step.kind == detail::Step::kNeed) {
            pending_.assign(b + pos, b + n);
            // A command always asks for more than it has; the bound keeps feed() moving.
            need_ = std::max(step.size, n - pos + 1);
            return;
        }
        pos += step.size;
        offset_ += step.size;
        if (step.kind == detail::Step::kSkip) {
            skipLeft_ = step.skip;
            continue;
        }
        if (events_.size() == before + 1) {
            if (events_.back().op == Op::StatusRequest && onStatus_) onStatus_(events_.back());
            MergeLast(events_);
        }
    }
}

void Decoder::finish() {
    if (skipLeft_ > 0) {
        skipEvent_.length = offset_ - skipEvent_.offset;
        skipEvent_.addNote("the stream ended " + std::to_string(skipLeft_) + " bytes before the end of the command");
        events_.push_back(std::move(skipEvent_));
        skipEvent_ = Event{};
        skipLeft_ = 0;
    }
    if (!pending_.empty()) {
        Event e;
        e.offset = offset_;
        e.length = pending_.size();
        e.op = Op::Dropped;
        e.command = detail::Mnemonic(pending_.data(), pending_.size());
        e.note = "truncated: the stream ended after " + std::to_string(pending_.size()) +
                 " bytes of a command that needs at least " + std::to_string(need_);
        offset_ += pending_.size();
        pending_.clear();
        need_ = 0;
        events_.push_back(std::move(e));
    }
}

std::vector<Event> Decoder::takeEvents(std::size_t count) {
    count = std::min(count, events_.size());
    std::vector<Event> taken(std::make_move_iterator(events_.begin()),
                             std::make_move_iterator(events_.begin() + static_cast<std::ptrdiff_t>(count)));
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(count));
    return taken;
}

std::vector<Event> Decode(const std::uint8_t* data, std::size_t size) {
    Decoder decoder;
    decoder.feed(data, size);
    decoder.finish();
    return std::move(decoder.events());
}

const char* OpName(Op op) {
    switch (op) {
    case Op::Text: return "text";
    case Op::LineFeed: return "line_feed";
    case Op::CarriageReturn: return "carriage_return";
    case Op::FormFeed: return "form_feed";
    case Op::Tab: return "tab";
    case Op::ControlBytes: return "control_bytes";
    case Op::Initialize: return "initialize";
    case Op::CodeTable: return "code_table";
    case Op::Bold: return "bold";
    case Op::DoubleStrike: return "double_strike";
    case Op::Underline: return "underline";
    case Op::Font: return "font";
    case Op::PrintMode: return "print_mode";
    case Op::Align: return "align";
    case Op::LineSpacing: return "line_spacing";
    case Op::DefaultLineSpacing: return "default_line_spacing";
    case Op::FeedDots: return "feed_dots";
    case Op::FeedLines: return "feed_lines";
    case Op::TabStops: return "tab_stops";
    case Op::DrawerPulse: return "drawer_pulse";
    case Op::Reverse: return "reverse";
    case Op::CharSize: return "char_size";
    case Op::Cut: return "cut";
    case Op::BarcodeHeight: return "barcode_height";
    case Op::BarcodeWidth: return "barcode_width";
    case Op::HriPosition: return "hri_position";
    case Op::HriFont: return "hri_font";
    case Op::Barcode: return "barcode";
    case Op::QrModel: return "qr_model";
    case Op::QrModuleSize: return "qr_module_size";
    case Op::QrErrorLevel: return "qr_error_level";
    case Op::QrStore: return "qr_store";
    case Op::QrPrint: return "qr_print";
    case Op::Pdf417Columns: return "pdf417_columns";
    case Op::Pdf417Rows: return "pdf417_rows";
    case Op::Pdf417ModuleWidth: return "pdf417_module_width";
    case Op::Pdf417RowHeight: return "pdf417_row_height";
    case Op::Pdf417ErrorLevel: return "pdf417_error_level";
    case Op::Pdf417Options: return "pdf417_options";
    case Op::Pdf417Store: return "pdf417_store";
    case Op::Pdf417Print: return "pdf417_print";
    case Op::GraphicsStore: return "graphics_store";
    case Op::GraphicsPrint: return "graphics_print";
    case Op::StoredImagePrint: return "stored_image_print";
    case Op::RasterImage: return "raster_image";
    case Op::BitImage: return "bit_image";
    case Op::DownloadImageStore: return "download_image_store";
    case Op::DownloadImagePrint: return "download_image_print";
    case Op::StatusRequest: return "status_request";
    case Op::RealTime: return "real_time";
    case Op::Ignored: return "ignored";
    case Op::Unknown: return "unknown";
    case Op::Dropped: return "dropped";
    }
    return "?";
}

}  // namespace vprinter
