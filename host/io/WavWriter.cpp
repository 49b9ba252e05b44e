/*
 * Writes blocks of per-channel floats to a WAV file through one libsndfile handle, open from
 * construction until close() or the destructor. Each write interleaves its block into a reused
 * buffer first. A caller that needs to know the file is complete calls close(), since only that
 * reports a failure to finish it.
 */
#include "host/io/WavWriter.h"

#ifndef _WIN32

#include <sndfile.h>

#include "host/core/HostError.h"

namespace Host {

WavWriter::WavWriter(const std::string& path, int channels, int sampleRate, SampleFormat format)
    : filePath(path), channelCount(channels) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format =
        SF_FORMAT_WAV | (format == SampleFormat::Float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24);
    if (!sf_format_check(&info)) {
        throw HostError("cannot write " + path + ": libsndfile refuses " +
                        std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
                        " Hz");
    }
    stream = sf_open(path.c_str(), SFM_WRITE, &info);
    // No handle exists after a failed open, so the error text is asked for with a null one.
    if (!stream) {
        throw HostError("cannot write " + path + ": " + sf_strerror(nullptr));
    }
    // Integer output saturates at full scale instead of wrapping round.
    sf_command(stream, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

WavWriter::~WavWriter() {
    if (stream) {
        sf_close(stream);
    }
}

void WavWriter::write(const float* const* channels, int frames) {
    // Two channels become L0 R0 L1 R1 and so on. The stream must still be open, so no write may
    // follow close().
    interleaved.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channelCount));
    std::size_t at = 0;
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channelCount; ++c) {
            interleaved[at++] = channels[c][f];
        }
    }
    const sf_count_t written = sf_writef_float(stream, interleaved.data(), frames);
    if (written != frames) {
        throw HostError("cannot write " + filePath + ": " + sf_strerror(stream));
    }
}

void WavWriter::close() {
    if (!stream) {
        return;
    }
    const int result = sf_close(stream);
    // Cleared before the throw, so the destructor does not close the handle a second time. The
    // handle is gone by then, and the message comes from the result code.
    stream = nullptr;
    if (result != 0) {
        throw HostError("cannot write " + filePath + ": " + sf_error_number(result));
    }
}

} // namespace Host

#endif
