/*
 * At construction, parses the configuration's channel I/O string into the list of allowed layouts
 * and records the largest input and output counts among them. LegalIO answers whether an exact
 * input/output pair is one of those layouts. The list does not change after construction.
 */
#include "iplug/IPlugProcessor.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace iplug {

namespace {

// "1-1 1-2 2-2": layouts separated by blanks, each "<inputs>-<outputs>".
// Malformed tokens are skipped; channel counts are limited to kMaxChannels.
std::vector<IOConfig> parseChannelIO(std::string_view text) {
    std::vector<IOConfig> configs;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        // Trailing blanks leave an empty token at the end. It has no dash, so it is skipped and
        // the loop ends.
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view token = text.substr(pos, end - pos);
        pos = end;
        const std::size_t dash = token.find('-');
        if (dash == std::string_view::npos)
            continue;
        IOConfig config;
        const auto in = std::from_chars(token.data(), token.data() + dash, config.nIn);
        const auto out = std::from_chars(token.data() + dash + 1, token.data() + token.size(), config.nOut);
        // Each number must fill its side of the dash exactly: "1-2x" fails on the output side, and
        // "-2" fails because nothing precedes the dash.
        if (in.ec != std::errc() || out.ec != std::errc() || in.ptr != token.data() + dash ||
            out.ptr != token.data() + token.size())
            continue;
        if (config.nIn < 0 || config.nOut < 0 || config.nIn > kMaxChannels || config.nOut > kMaxChannels)
            continue;
        configs.push_back(config);
    }
    return configs;
}

}  // namespace

IPlugProcessor::IPlugProcessor(const Config& config)
    : mLatency(config.latency), mIOConfigs(parseChannelIO(config.channelIOStr ? config.channelIOStr : "")) {
    // With no valid layout, both maxima stay 0.
    for (const IOConfig& io : mIOConfigs) {
        mMaxIn = std::max(mMaxIn, io.nIn);
        mMaxOut = std::max(mMaxOut, io.nOut);
    }
}

bool IPlugProcessor::LegalIO(int nIn, int nOut) const {
    // Only an exact pair matches: having 1-2 in the list does not make 1-1 legal.
    return std::any_of(mIOConfigs.begin(), mIOConfigs.end(),
                       [&](const IOConfig& io) { return io.nIn == nIn && io.nOut == nOut; });
}

}  // namespace iplug
