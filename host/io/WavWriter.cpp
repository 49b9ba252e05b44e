#include "host/io/WavWriter.h"

#ifndef _WIN32

#include <sndfile.h>

#include "host/core/HostError.h"

namespace Host {

WavWriter::WavWriter(const std::string& path, int channels, int sampleRate, SampleFormat format)
    : path_(path), channels_(channels) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format =
        SF_FORMAT_WAV | (format == SampleFormat::Float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24);
    if (!sf_format_check(&info))
        throw HostError("cannot write " + path + ": libsndfile refuses " +
                        std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
                        " Hz");
    file_ = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file_)
        throw HostError("cannot write " + path + ": " + sf_strerror(nullptr));
    // Integer output saturates at full scale instead of wrapping round.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

WavWriter::~WavWriter() {
    if (file_)
        sf_close(file_);
}

void WavWriter::write(const float* const* channels, int frames) {
    interleaved_.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels_));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels_; ++c)
            interleaved_[static_cast<std::size_t>(f * channels_ + c)] = channels[c][f];
    const sf_count_t written = sf_writef_float(file_, interleaved_.data(), frames);
    if (written != frames)
        throw HostError("cannot write " + path_ + ": " + sf_strerror(file_));
}

void WavWriter::close() {
    if (!file_)
        return;
    const int result = sf_close(file_);
    file_ = nullptr;
    if (result != 0)
        throw HostError("cannot write " + path_ + ": " + sf_error_number(result));
}

} // namespace Host

#endif
