/*
 * Decodes sound files to interleaved float samples, writes such samples back through libsndfile,
 * and changes the channel count or rate of samples already in memory. Reading goes from checks on
 * the path, through the counts in the header, to a block loop that applies the length limits again
 * while it decodes. Mixing down and resampling keep no state between calls. Writing goes through
 * an object that owns the open file from its constructor until Close, and the one-shot function is
 * a short use of that object.
 */
#include "engine/audio/SoundFile.h"

#include <sndfile.h>
#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

namespace hush::engine {

namespace {

// Closes the file on each way out, the throws included. unique_ptr skips its deleter for null, so
// a failed sf_open is not closed.
struct CloseSndfile {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, CloseSndfile>;

struct DestroyResampler {
    void operator()(SpeexResamplerState* state) const { speex_resampler_destroy(state); }
};

// speexdsp's quality 0..10; 5 is its default for audio and far above what a linear ramp gives.
constexpr int ResamplerQuality = 5;

// libsndfile notes a WAV whose data chunk claims more than the file holds as "data : CLAIMED (should be REAL)".
std::string CutShortNote(SNDFILE* file) {
    // A log longer than the buffer is cut, so a note past that point goes unseen and no warning is
    // given.
    char log[8192] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // Both marks must be on one line: "data : 4000 (should be 1000)" matches, while the same
        // remark about another chunk does not.
        if (line.starts_with("data") && line.find("(should be") != std::string::npos) {
            return "its data chunk claims more than the file holds (" + line + "); what is there is played";
        }
    }
    return {};
}

}  // namespace

DecodedSound ReadSoundFile(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload reports a failed query in its result instead of throwing
    // filesystem_error, so the checks below can answer with SoundFileError.
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) throw SoundFileError("the file does not exist");
    if (std::filesystem::is_directory(status)) throw SoundFileError("it is a folder, not a file");
    // libsndfile wants the format field to be zero when it opens a file for reading, hence the
    // braces.
    SF_INFO info{};
    SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        // No handle exists after a failed open, so null asks for the error of the last open.
        throw SoundFileError(std::string("it is not a sound file libsndfile reads (WAV, FLAC, Ogg Vorbis): ") +
                             sf_strerror(nullptr));
    }
    // The channel count is a divisor and a factor below, so it must be at least 1 before the cast
    // to an unsigned type.
    if (info.channels < 1 || info.samplerate < 1 || info.samplerate > 1'000'000) {
        throw SoundFileError("it has " + std::to_string(info.channels) + " channels at " +
                             std::to_string(info.samplerate) + " Hz");
    }
    const auto channels = static_cast<std::size_t>(info.channels);
    const auto tooLong = [&] {
        return SoundFileError("it decodes to more than 10 minutes of 48 kHz audio (" +
                              std::to_string(LongestSoundFrames) + " frames of at most 2 channels)");
    };
    // The count libsndfile reports (from the file's real length for a WAV); Ogg and FLAC are checked while read.
    const bool knownLength = info.frames >= 0 && info.frames < SF_COUNT_MAX;
    // The frame test comes first, so the product cannot overflow. 28,800,000 stereo frames make
    // 57,600,000 samples and just pass; a six-channel file is held to 9,600,000 frames.
    if (knownLength && (static_cast<std::size_t>(info.frames) > LongestSoundFrames ||
                        static_cast<std::size_t>(info.frames) * channels > LargestSoundSamples)) {
        throw tooLong();
    }

    DecodedSound sound;
    sound.Frequency = info.samplerate;
    sound.Channels = info.channels;
    sound.Warning = CutShortNote(file.get());
    if (knownLength) sound.Samples.reserve(static_cast<std::size_t>(info.frames) * channels);
    constexpr sf_count_t blockFrames = 4096;
    std::vector<float> block(static_cast<std::size_t>(blockFrames) * channels);
    while (true) {
        // Counts here are frames, not samples: 4096 stereo frames fill 8192 floats. The last block
        // may be shorter, and zero ends the loop.
        const sf_count_t read = sf_readf_float(file.get(), block.data(), blockFrames);
        if (read <= 0) break;
        const std::size_t count = static_cast<std::size_t>(read) * channels;
        // Tested before the insert, so the limits hold even when the header gave no count or one
        // that was too small.
        if (sound.Samples.size() / channels + static_cast<std::size_t>(read) > LongestSoundFrames ||
            sound.Samples.size() + count > LargestSoundSamples) {
            throw tooLong();
        }
        sound.Samples.insert(sound.Samples.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(count));
    }
    // An error after some samples is tolerated and what was decoded is kept; it only throws when
    // nothing came out.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR && sound.Samples.empty()) {
        throw SoundFileError(std::string("it cannot be decoded: ") + sf_strerror(file.get()));
    }
    // NaN is tested first because clamp's comparisons are false for it and would hand it back.
    // Infinities become -1 or 1.
    for (float& sample : sound.Samples) sample = std::isnan(sample) ? 0.f : std::clamp(sample, -1.f, 1.f);
    return sound;
}

std::vector<float> MixDownToMono(std::span<const float> interleaved, int channels) {
    if (channels <= 1) return {interleaved.begin(), interleaved.end()};
    const auto width = static_cast<std::size_t>(channels);
    // The division drops an unfinished last frame: 7 samples in 2 channels give 3 frames.
    std::vector<float> mono(interleaved.size() / width);
    for (std::size_t frame = 0; frame < mono.size(); ++frame) {
        float sum = 0.f;
        for (std::size_t channel = 0; channel < width; ++channel) sum += interleaved[frame * width + channel];
        mono[frame] = sum / static_cast<float>(channels);
    }
    return mono;
}

std::vector<float> Resample(std::span<const float> interleaved, int channels, int fromFrequency, int toFrequency) {
    // Equal rates and unusable arguments return the input as a copy, which also keeps zero out of
    // the divisions below.
    if (interleaved.empty() || channels < 1 || fromFrequency < 1 || toFrequency < 1 || fromFrequency == toFrequency) {
        return {interleaved.begin(), interleaved.end()};
    }
    int error = 0;
    std::unique_ptr<SpeexResamplerState, DestroyResampler> state(
        speex_resampler_init(static_cast<spx_uint32_t>(channels), static_cast<spx_uint32_t>(fromFrequency),
                             static_cast<spx_uint32_t>(toFrequency), ResamplerQuality, &error));
    if (!state || error != RESAMPLER_ERR_SUCCESS) return {interleaved.begin(), interleaved.end()};
    // The filter's delay is skipped at the start and flushed with silence at the end, so output frame j lines
    // up with input time j / toFrequency.
    speex_resampler_skip_zeros(state.get());
    const auto width = static_cast<std::size_t>(channels);
    const std::size_t inFrames = interleaved.size() / width;
    // Half the divisor is added to round to the nearest frame: 5 frames from 48000 to 16000 Hz are
    // 1.67, and (80000 + 24000) / 48000 gives 2. The product is taken in 64 bits.
    const std::size_t outFrames = static_cast<std::size_t>(
        (static_cast<std::uint64_t>(inFrames) * static_cast<std::uint64_t>(toFrequency) + fromFrequency / 2) /
        static_cast<std::uint64_t>(fromFrequency));
    std::vector<float> out(outFrames * width, 0.f);
    const auto latency = static_cast<std::size_t>(speex_resampler_get_input_latency(state.get()));
    std::vector<float> input(interleaved.begin(), interleaved.begin() + static_cast<std::ptrdiff_t>(inFrames * width));
    // Silence as long as the filter's delay, plus one frame, pushes the last real frames out of
    // the filter.
    input.resize((inFrames + latency + 1) * width, 0.f);

    std::size_t consumed = 0;
    std::size_t produced = 0;
    while (produced < outFrames && consumed < input.size() / width) {
        auto inCount = static_cast<spx_uint32_t>(input.size() / width - consumed);
        auto outCount = static_cast<spx_uint32_t>(outFrames - produced);
        // Both counts go in as frames on offer and come back as frames used, so one call may do
        // only part of the work.
        speex_resampler_process_interleaved_float(state.get(), input.data() + consumed * width, &inCount,
                                                  out.data() + produced * width, &outCount);
        // Without this, a call that neither takes nor gives would repeat forever.
        if (inCount == 0 && outCount == 0) break;
        consumed += inCount;
        produced += outCount;
    }
    // The filter can overshoot beside steep edges, past the range of its input.
    for (float& sample : out) sample = std::clamp(sample, -1.f, 1.f);
    return out;
}

struct SoundFileWriter::File {
    SndfileHandle Handle;
};

SoundFileWriter::SoundFileWriter(const std::filesystem::path& path, int channels, int frequency)
    : _channels(std::max(channels, 1)) {
    // The comparison is exact, so ".WAV" is refused, and that happens before a file is created.
    const std::string extension = path.extension().string();
    SF_INFO info{};
    info.channels = _channels;
    info.samplerate = frequency;
    if (extension == ".wav") {
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    } else if (extension == ".flac") {
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    } else if (extension == ".ogg") {
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    } else {
        throw SoundFileError("'" + path.string() + "': the extension says no kind of sound file (.wav, .flac, .ogg)");
    }
    SndfileHandle handle(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!handle) throw SoundFileError("'" + path.string() + "' cannot be written: " + sf_strerror(nullptr));
    // Floats beyond -1..1 are clipped, not wrapped, on the way to 16 bits.
    sf_command(handle.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    _file = std::make_unique<File>(File{std::move(handle)});
}

SoundFileWriter::~SoundFileWriter() { Close(); }

bool SoundFileWriter::Write(std::span<const float> interleaved) {
    if (!_file) return false;
    const auto frames = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(_channels));
    const sf_count_t written = sf_writef_float(_file->Handle.get(), interleaved.data(), frames);
    // A short write still counts the frames that got through; max keeps a negative result from
    // turning into a huge unsigned number.
    _frames += static_cast<std::size_t>(std::max<sf_count_t>(written, 0));
    return written == frames;
}

// Destroying File closes the handle. A second call does nothing, so the destructor may follow an
// explicit Close, and a later Write returns false.
void SoundFileWriter::Close() { _file.reset(); }

void WriteSoundFile(const std::filesystem::path& path, std::span<const float> interleaved, int channels,
                    int frequency) {
    SoundFileWriter writer(path, channels, frequency);
    if (!writer.Write(interleaved)) throw SoundFileError("'" + path.string() + "' could not be written whole");
}

}  // namespace hush::engine
