#include "platform/imageio/Jpeg.h"

// clang-format off: jpeglib.h needs <cstdio> first.
#include <jpeglib.h>

#include <cstdio>
// clang-format on

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csetjmp>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/cores/Cores.h"
#include "platform/imageio/Log.h"
#include "platform/imageio/OrientedResampler.h"

namespace qv::imageio::jpeg {

namespace {

// A progressive file may repeat scans without end, each a full pass over the
// coefficients; real encoders write about ten.
constexpr int kMaxScans = 500;
// Rows handed from the decoder to the resampling threads at a time, and the
// bands in flight.
constexpr int kBandRows = 16;
constexpr int kBands = 16;
// An idle resampling thread looks for new bands this often. The decoder wakes
// no one: on a busy machine the woken thread would often take its core.
constexpr std::chrono::microseconds kIdlePoll{500};
// Below this many decoded pixels threads cost more than they save.
constexpr int64_t kThreadedPixels = int64_t(1) << 20;

struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings (extraneous bytes, a premature end filled with grey) keep
// decoding, as every viewer does; nothing is printed.
void ignoreMessage(j_common_ptr, int) {}

void limitScans(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) errorExit(info);
}

// One libjpeg decompressor over bytes in memory. libjpeg reports errors by
// longjmp, so every call into it is made from a member whose frame holds
// nothing that needs destroying.
class Decompressor {
public:
    explicit Decompressor(const QByteArray& bytes) {
        info_.err = jpeg_std_error(&errors_.manager);
        errors_.manager.error_exit = errorExit;
        errors_.manager.emit_message = ignoreMessage;
        progress_.progress_monitor = limitScans;
        if (setjmp(errors_.jump)) return;
        jpeg_create_decompress(&info_);
        created_ = true;
        info_.progress = &progress_;
        jpeg_mem_src(&info_, reinterpret_cast<const unsigned char*>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
        jpeg_save_markers(&info_, JPEG_APP0 + 2, 0xFFFF);  // ICC profile chunks
        jpeg_read_header(&info_, TRUE);
        open_ = true;
    }
    ~Decompressor() {
        if (created_) jpeg_destroy_decompress(&info_);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    bool isOpen() const { return open_; }
    PixelSize frame() const { return {info_.image_width, info_.image_height}; }
    bool isGrey() const { return info_.jpeg_color_space == JCS_GRAYSCALE; }
    bool isCmyk() const {
        return info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
    }

    // The decoded size at 1/denominator, before decoding starts.
    std::optional<PixelSize> scaledSize(unsigned denominator) {
        if (setjmp(errors_.jump)) return std::nullopt;
        info_.scale_num = 1;
        info_.scale_denom = denominator;
        jpeg_calc_output_dimensions(&info_);
        return PixelSize{info_.output_width, info_.output_height};
    }

    // Starts decoding at the scale last asked, to RGBA (CMYK files to CMYK).
    bool start() {
        if (setjmp(errors_.jump)) return false;
        info_.out_color_space = isCmyk() ? JCS_CMYK : JCS_EXT_RGBA;
        jpeg_start_decompress(&info_);
        return info_.output_components == 4;
    }
    PixelSize output() const { return {info_.output_width, info_.output_height}; }

    // Fills `count` rows of 4 bytes a pixel; false on damaged data.
    bool read(uint8_t** rows, int count) {
        if (setjmp(errors_.jump)) return false;
        for (int done = 0; done < count;) {
            const JDIMENSION got =
                jpeg_read_scanlines(&info_, rows + done, JDIMENSION(count - done));
            if (got == 0) return false;
            done += int(got);
        }
        return true;
    }

    QColorSpace colorSpace() {
        JOCTET* icc = nullptr;
        unsigned int length = 0;
        if (!readIcc(&icc, &length)) return {};
        QColorSpace space = QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char*>(icc), qsizetype(length)));
        std::free(icc);
        return space;
    }

private:
    bool readIcc(JOCTET** icc, unsigned int* length) {
        if (setjmp(errors_.jump)) return false;
        return jpeg_read_icc_profile(&info_, icc, length);
    }

    jpeg_decompress_struct info_{};
    ErrorManager errors_{};
    jpeg_progress_mgr progress_{};
    bool created_ = false;
    bool open_ = false;
};

// Inverted CMYK, as Adobe writes it, to RGBA in place.
void cmykToRgba(uint8_t* pixels, int64_t count) {
    for (int64_t i = 0; i < count; ++i, pixels += 4) {
        const int k = pixels[3];
        pixels[0] = uint8_t(k * pixels[0] / 255);
        pixels[1] = uint8_t(k * pixels[1] / 255);
        pixels[2] = uint8_t(k * pixels[2] / 255);
        pixels[3] = 255;
    }
}

// Decodes straight into the rows of `image`, which has the output's size.
bool decodeInto(Decompressor& d, QImage& image) {
    const int64_t width = image.width();
    std::vector<uint8_t*> rows(kBandRows);
    for (int y = 0; y < image.height(); y += kBandRows) {
        const int count = std::min(kBandRows, image.height() - y);
        for (int i = 0; i < count; ++i) rows[size_t(i)] = image.scanLine(y + i);
        if (!d.read(rows.data(), count)) return false;
        if (d.isCmyk())
            for (int i = 0; i < count; ++i) cmykToRgba(rows[size_t(i)], width);
    }
    return true;
}

// Bands of decoded rows in a ring, filled by the decoding thread and
// resampled strip by strip. Each strip takes its bands in order, one thread at
// a time, but any thread may take it: a strip whose thread lost its core is
// taken on by another, and the decoder resamples only the strips that hold up
// a slot it must fill again, so on a busy machine it is not left waiting for
// a thread that is not running.
class BandRing {
public:
    BandRing(int64_t width, int strips, int64_t bands)
        : rowBytes_(4 * width),
          bands_(bands),
          pixels_(size_t(kBands * kBandRows * rowBytes_)),
          next_(size_t(strips), 0),
          busy_(size_t(strips), false) {}

    uint8_t* row(int64_t band, int i) {
        return pixels_.data() + ((band % kBands) * kBandRows + i) * rowBytes_;
    }

    // The decoder, before filling `band`: the strips still short of the band
    // that used the slot before are resampled here or by their threads.
    template <class Resample>
    void awaitFree(int64_t band, Resample& resample) {
        const int64_t needed = band - kBands + 1;
        std::unique_lock lock(mutex_);
        while (slowest() < needed) {
            if (step(lock, needed, resample)) continue;
            decoderWaits_ = true;
            freed_.wait(lock);
            decoderWaits_ = false;
        }
    }
    void publish(int64_t band) {
        const std::lock_guard lock(mutex_);
        published_ = band + 1;
    }
    void close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        work_.notify_all();
        freed_.notify_all();
    }

    // Resamples published bands until every strip has had all of them or the
    // ring is closed. A thread that finds nothing to take looks again after
    // kIdlePoll; one finishing a band takes the next itself.
    template <class Resample>
    void work(Resample& resample) {
        std::unique_lock lock(mutex_);
        while (!closed_ && slowest() < bands_) {
            if (step(lock, published_, resample)) continue;
            work_.wait_for(lock, kIdlePoll);
        }
    }

private:
    int64_t slowest() const { return *std::min_element(next_.begin(), next_.end()); }

    // Resamples the next band of the strip furthest behind that no thread
    // holds and whose next band is below `limit`; false when there is none.
    template <class Resample>
    bool step(std::unique_lock<std::mutex>& lock, int64_t limit, Resample& resample) {
        int strip = -1;
        for (size_t s = 0; s < next_.size(); ++s)
            if (!busy_[s] && next_[s] < limit && (strip < 0 || next_[s] < next_[size_t(strip)]))
                strip = int(s);
        if (strip < 0) return false;
        const int64_t band = next_[size_t(strip)];
        busy_[size_t(strip)] = true;
        lock.unlock();
        resample(strip, band);
        lock.lock();
        busy_[size_t(strip)] = false;
        ++next_[size_t(strip)];
        if (decoderWaits_) freed_.notify_one();
        if (slowest() == bands_) work_.notify_all();
        return true;
    }

    int64_t rowBytes_;
    int64_t bands_;
    std::vector<uint8_t> pixels_;
    std::mutex mutex_;
    // Idle resampling threads wait for bands, the decoder for a free slot.
    std::condition_variable work_, freed_;
    bool decoderWaits_ = false;
    int64_t published_ = 0;
    // Per strip: the next band it resamples, and whether a thread holds it.
    std::vector<int64_t> next_;
    std::vector<bool> busy_;
    bool closed_ = false;
};

// Decodes band by band while `workers` more threads resample strips of output
// columns into `upright`; this thread helps with the strips when the ring is
// full and once every band is decoded.
bool decodeResampled(Decompressor& d, const OrientedResampler::Plan& plan, uint8_t* upright,
                     int workers) {
    const int64_t height = plan.source.height;
    const int64_t bands = (height + kBandRows - 1) / kBandRows;
    auto bandRows = [&](int64_t band) {
        return int(std::min<int64_t>(kBandRows, height - band * kBandRows));
    };
    const int strips = workers + 1;
    BandRing ring(plan.source.width, strips, bands);
    std::vector<OrientedResampler> resamplers;
    resamplers.reserve(size_t(strips));
    for (int s = 0; s < strips; ++s)
        resamplers.emplace_back(plan, plan.target.width * s / strips,
                                plan.target.width * (s + 1) / strips, upright);
    auto resample = [&](int strip, int64_t band) {
        for (int i = 0; i < bandRows(band); ++i)
            resamplers[size_t(strip)].addRow(band * kBandRows + i, ring.row(band, i));
    };

    std::vector<std::jthread> threads;
    // Closing first lets every thread leave, whatever ends this call.
    struct Closer {
        BandRing& ring;
        ~Closer() { ring.close(); }
    };
    try {
        for (int s = 0; s < workers; ++s) threads.emplace_back([&] { ring.work(resample); });
    } catch (const std::system_error& error) {
        qCDebug(qvImageio, "the JPEG's resampling threads could not start: %s", error.what());
        ring.close();
        return false;
    }
    const Closer closer{ring};

    std::vector<uint8_t*> rows(kBandRows);
    for (int64_t band = 0; band < bands; ++band) {
        ring.awaitFree(band, resample);
        const int count = bandRows(band);
        for (int i = 0; i < count; ++i) rows[size_t(i)] = ring.row(band, i);
        if (!d.read(rows.data(), count)) return false;
        if (d.isCmyk())
            for (int i = 0; i < count; ++i) cmykToRgba(rows[size_t(i)], plan.source.width);
        ring.publish(band);
    }
    ring.work(resample);
    return true;
}

}  // namespace

std::optional<PixelSize> headerSize(const QByteArray& bytes) {
    Decompressor d(bytes);
    if (!d.isOpen()) return std::nullopt;
    return d.frame();
}

std::optional<gfx::Image> decode(const QByteArray& bytes, PixelSize stored, PixelSize target,
                                 int orientation) {
    if (target.width <= 0 || target.height <= 0 || target.width > stored.width ||
        target.height > stored.height)
        return std::nullopt;
    Decompressor d(bytes);
    if (!d.isOpen() || d.frame() != stored) return std::nullopt;

    // The smallest DCT scale that still covers the target.
    unsigned denominator = 1;
    for (const unsigned candidate : {8u, 4u, 2u}) {
        const auto size = d.scaledSize(candidate);
        if (size && size->width >= target.width && size->height >= target.height) {
            denominator = candidate;
            break;
        }
    }
    const auto scaled = d.scaledSize(denominator);
    if (!scaled || !d.start() || d.output() != *scaled) return std::nullopt;

    const bool swap = orientation >= 5;
    QImage upright(int(swap ? target.height : target.width),
                   int(swap ? target.width : target.height), QImage::Format_RGBA8888_Premultiplied);
    if (upright.isNull()) return std::nullopt;
    bool decoded = false;
    if (*scaled == target && orientation == 1) {
        decoded = decodeInto(d, upright);
    } else {
        const OrientedResampler::Plan plan(*scaled, target, orientation);
        // The cores this process may use, not the machine's: threads beyond them only take the
        // decoding thread's turns.
        const int workers = scaled->width * scaled->height < kThreadedPixels
                                ? 0
                                : std::clamp(cores::usableCores() - 1, 0, 4);
        decoded = decodeResampled(d, plan, upright.bits(), workers);
    }
    if (!decoded) return std::nullopt;

    // Opaque pixels are their own premultiplied form; the reference image
    // carries what the file was: no alpha, grey or colour, its profile.
    QImage kind(1, 1, d.isGrey() ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    kind.setColorSpace(d.colorSpace());
    const auto reference = gfx::Image::fromQImage(kind);
    const auto image = gfx::Image::fromQImage(upright);
    if (!reference || !image) return std::nullopt;
    return image->describedAs(*reference);
}

}  // namespace qv::imageio::jpeg
