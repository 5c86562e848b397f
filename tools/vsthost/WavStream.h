#pragma once
// What the command-line hosts share: strict parsing of option values, and
// audio streamed through libsndfile a chunk at a time (an input file or the
// built-in phrase in, a stereo float WAV out), with levels and progress.
#include "tools/vsthost/GuitarPhrase.h"

#ifdef _WIN32
#include "core/Utf8.h"
#endif

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vsthost {

// The sample rates a host accepts.
constexpr long long kMinRate = 8000, kMaxRate = 768000;
// A WAV file's sizes are 32-bit: stereo float frames that fit with room
// for the header.
constexpr long long kMaxWavFrames = (0xFFFFFFFFll - 4096) / 8;
// Frames read, rendered and written per round trip through libsndfile.
constexpr size_t kChunkFrames = 16384;

inline bool Fail(std::string* error, const std::string& message)
{
    *error = message;
    return false;
}

// A whole decimal number, the whole text, no sign of overflow.
inline bool ParseInteger(const std::string& text, long long* out)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE || *end != 0)
        return false;
    *out = v;
    return true;
}

// A finite real number, the whole text. An overflow reads as infinite and
// is refused; an underflow rounds towards 0 as any tiny value does.
inline bool ParseReal(const std::string& text, double* out)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != 0 || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// Opens a sound file by its UTF-8 path. Windows reads a narrow path in the
// ANSI code page, which cannot spell every name: there it goes as UTF-16.
inline SNDFILE* OpenSound(const std::string& path, int mode, SF_INFO* info)
{
#ifdef _WIN32
    try {
        const UTF16String wide = utf8util::UTF8ToUTF16(path);
        return sf_wchar_open(reinterpret_cast<const wchar_t*>(wide.c_str()), mode, info);
    } catch (const utf8util::utf8_conversion_error&) {
        return nullptr;
    }
#else
    return sf_open(path.c_str(), mode, info);
#endif
}

inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
// Whether two paths (UTF-8) name one file, through links too. Windows has
// no inode numbers: the file system library compares its file ids there.
inline bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::u8path(a), std::filesystem::u8path(b), error);
}

// Where the frames come from: an input file read a chunk at a time, or the
// built-in phrase generated as it is needed.
class Source {
public:
    bool OpenFile(const std::string& path, std::string* error)
    {
        SF_INFO info{};
        file = OpenSound(path, SFM_READ, &info);
        if (!file)
            return Fail(error, "cannot read " + path + ": " + sf_strerror(nullptr));
        channels = info.channels;
        rate = info.samplerate;
        frames = info.frames;
        if (channels < 1)
            return Fail(error, path + " holds no channel");
        if (rate < kMinRate || rate > kMaxRate)
            return Fail(error, path + " has a sample rate of " + std::to_string(rate) + " Hz, outside " +
                                   std::to_string(kMinRate) + ".." + std::to_string(kMaxRate));
        if (frames <= 0)
            return Fail(error, path + " holds no audio");
        return true;
    }
    void OpenPhrase(long long sampleRate, double seconds)
    {
        rate = sampleRate;
        frames = sf_count_t(seconds * double(sampleRate));
        phrase = std::make_unique<vsthost::PhraseGenerator>(double(sampleRate));
    }
    ~Source()
    {
        if (file)
            sf_close(file);
    }

    // Fills up to `count` frames; returns how many, 0 at the end.
    size_t Read(float* left, float* right, size_t count)
    {
        count = size_t(std::min<sf_count_t>(sf_count_t(count), frames - done));
        if (phrase) {
            phrase->Generate(left, count);
            std::copy_n(left, count, right);
        } else {
            interleaved.resize(std::max(interleaved.size(), count * size_t(channels)));
            count = size_t(sf_readf_float(file, interleaved.data(), sf_count_t(count)));
            // Mono feeds both channels; channels beyond two are left out.
            for (size_t n = 0; n < count; ++n) {
                const float* frame = &interleaved[n * size_t(channels)];
                left[n] = frame[0];
                right[n] = channels > 1 ? frame[1] : frame[0];
            }
        }
        done += sf_count_t(count);
        return count;
    }

    long long rate = 0;
    sf_count_t frames = 0;   // what the source announces

private:
    SNDFILE* file = nullptr;
    int channels = 1;
    std::vector<float> interleaved;
    std::unique_ptr<vsthost::PhraseGenerator> phrase;
    sf_count_t done = 0;
};

// Peak and RMS of both channels, gathered block by block.
struct Levels {
    double peak = 0, sum = 0;
    size_t count = 0;

    void Add(const float* samples, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            peak = std::max(peak, double(std::fabs(samples[i])));
            sum += double(samples[i]) * double(samples[i]);
        }
        count += n;
    }
    void Print(const char* what, double seconds) const
    {
        const double rms = count ? std::sqrt(sum / double(count)) : 0;
        auto db = [](double x) { return x > 0 ? 20 * std::log10(x) : -INFINITY; };
        std::printf("%s: %.2f s, peak %.4f (%.1f dBFS), RMS %.4f (%.1f dBFS)\n", what, seconds, peak,
                    db(peak), rms, db(rms));
    }
};

// The output file; removed again when the render does not complete.
class Sink {
public:
    bool Open(const std::string& path, long long rate, std::string* error)
    {
        SF_INFO info{};
        info.samplerate = int(rate);
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        file = OpenSound(path, SFM_WRITE, &info);
        if (!file)
            return Fail(error, "cannot write " + path + ": " + sf_strerror(nullptr));
        this->path = path;
        return true;
    }
    bool Write(const float* left, const float* right, size_t count, std::string* error)
    {
        interleaved.resize(std::max(interleaved.size(), 2 * count));
        for (size_t n = 0; n < count; ++n) {
            interleaved[2 * n] = left[n];
            interleaved[2 * n + 1] = right[n];
        }
        if (sf_writef_float(file, interleaved.data(), sf_count_t(count)) != sf_count_t(count))
            return Fail(error, "cannot write " + path + ": " + sf_strerror(file));
        return true;
    }
    bool Close(std::string* error)
    {
        const int closed = sf_close(file);
        file = nullptr;
        if (closed != 0)
            return Fail(error, "cannot finish " + path + ": " + sf_error_number(closed));
        path.clear();
        return true;
    }
    ~Sink()
    {
        if (file)
            sf_close(file);
        // Only a plain file is ours to take back: never a device or a link.
        if (path.empty())
            return;
        std::error_code error;
        const std::filesystem::path file = std::filesystem::u8path(path);
        if (std::filesystem::symlink_status(file, error).type() == std::filesystem::file_type::regular)
            std::filesystem::remove(file, error);
    }

private:
    SNDFILE* file = nullptr;
    std::string path;
    std::vector<float> interleaved;
};

// A percentage line on a terminal, redrawn in place whenever it changes.
class Progress {
public:
    Progress(sf_count_t total, double rate) : total(total), rate(rate), shown(isatty(fileno(stderr)) ? -1 : 100) {}
    void Update(sf_count_t done)
    {
        if (shown == 100 || total <= 0)
            return;
        const int percent = int(100.0 * double(done) / double(total));
        if (percent == shown)
            return;
        shown = percent;
        std::fprintf(stderr, "\rrendering %7.1f s of %7.1f s (%3d%%)", double(done) / rate,
                     double(total) / rate, percent);
        if (percent == 100)
            std::fprintf(stderr, "\n");
        std::fflush(stderr);
    }

private:
    const sf_count_t total;
    const double rate;
    int shown;
};

} // namespace vsthost
